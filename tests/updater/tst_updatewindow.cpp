// How Update's window looks: where it opens, which language it speaks, and
// that every text of every state fits its place.

#include "ResetEachCase.h"
#include "TestWaits.h"
#include "UpdateStart.h"
#include "UpdateStates.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// True as soon as one UTF-16 unit lies in 0x3000 to 0x9FFF or 0xFF00 to 0xFFEF. The second range
// holds the full-width forms, so a "：" left over in an English text is found even with no
// ideograph beside it.
bool hasChinese(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if ((u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF00 && u <= 0xFFEF))
            return true;
    }
    return false;
}

// What is wrong with a shown text: Chinese in English, or more text than room.
QString fault(const QWidget *widget, const QString &text, bool wraps, bool english)
{
    // The language comes first and the first fault found is returned, so a text has at most one
    // fault listed per state; an empty string means none.
    if (english && hasChinese(text))
        return QStringLiteral("Chinese in English");
    const QRect room = widget->contentsRect();
    // A wrapping text grows downwards, so the height it needs at its present width is compared
    // with the widget's height. A text on one line grows sideways, so its advance in the widget's
    // own font is compared with the width inside the margins.
    if (wraps) {
        if (widget->heightForWidth(widget->width()) > widget->height())
            return QStringLiteral("needs %1 px of height, has %2")
                .arg(widget->heightForWidth(widget->width()))
                .arg(widget->height());
    } else if (widget->fontMetrics().horizontalAdvance(text) > room.width()) {
        return QStringLiteral("needs %1 px, has %2")
            .arg(widget->fontMetrics().horizontalAdvance(text))
            .arg(room.width());
    }
    // A widget can have room for its text and still hang over the window's edge. Its rectangle is
    // moved into window coordinates and must lie there whole.
    if (!widget->window()->rect().contains(QRect(widget->mapTo(widget->window(), QPoint()), widget->size())))
        return QStringLiteral("outside the window");
    return QString();
}

} // namespace

// Qt Test runs a slot named like a test plus "_data" first, then the test once per row of that
// table. With Q_OBJECT in a .cpp file, the moc output has to be included after the class.
class tst_UpdateWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensCentred();
    void languageSetting_data();
    void languageSetting();
    void everyTextFits_data();
    void everyTextFits();

private:
    // The working directory while the tests run; its files go when the object is destroyed.
    QTemporaryDir m_folder;
    QString m_startDir;
};

void tst_UpdateWindow::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_startDir = QDir::currentPath();
    // The settings file is opened by a relative name, here and in languageSetting(), so the
    // directory has to change first. Otherwise the tests would write a sysConfig.ini into the
    // folder they were started from.
    QVERIFY(QDir::setCurrent(m_folder.path()));
    QSettings settings(QStringLiteral("sysConfig.ini"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Kestrov/softwareName"), QStringLiteral("Tandry"));
    settings.setValue(QStringLiteral("Kestrov/softwareVersion"), QStringLiteral("1.1.1.21"));
    // Style sheet and font are set before a window exists, because everyTextFits() measures with
    // them: another font would give other widths.
    qApp->setStyleSheet(UpdateStart::styleSheet());
    QApplication::setFont(UpdateStart::font());
}

// Leaves the temporary folder before m_folder deletes it, since some systems refuse to remove a
// current directory.
void tst_UpdateWindow::cleanupTestCase() { QDir::setCurrent(m_startDir); }

void tst_UpdateWindow::opensCentred()
{
    UpdateOptions options;
    // With an empty function as quit, a call to it does nothing and the test run goes on.
    options.quit = [] {};
    Update window(options);
    UpdateStart::placeWindow(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    const QRect available = window.screen()->availableGeometry();
    const QPoint offset = window.frameGeometry().center() - available.center();
    // Centres are whole pixels, so rounding may shift one axis by one: an offset of (1, 0) has
    // length 1 and passes, (1, 1) has length 2 and fails.
    QVERIFY2(offset.manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));
}

void tst_UpdateWindow::languageSetting_data()
{
    QTest::addColumn<QString>("stored"); // "-" for none
    QTest::addColumn<bool>("chinese");

    QTest::newRow("Chinese") << "Chinese" << true;
    QTest::newRow("English") << "English" << false;
    QTest::newRow("none, as before Tandry's first start") << "-" << false;
    QTest::newRow("something else") << "Klingon" << false;
}

void tst_UpdateWindow::languageSetting()
{
    QFETCH(QString, stored);
    QFETCH(bool, chinese);

    {
        // The inner block destroys this object before the language is read back, and its
        // destructor writes pending changes to the file.
        QSettings settings(QStringLiteral("sysConfig.ini"), QSettings::IniFormat);
        // The key is removed, not just left alone, because an earlier row may have stored a
        // language in the same file.
        if (stored == QLatin1String("-"))
            settings.remove(QStringLiteral("Kestrov/language"));
        else
            settings.setValue(QStringLiteral("Kestrov/language"), stored);
    }
    QCOMPARE(UpdateStart::storedLanguageIsChinese(), chinese);
}

void tst_UpdateWindow::everyTextFits_data()
{
    QTest::addColumn<bool>("english");
    QTest::newRow("Chinese") << false;
    QTest::newRow("English") << true;
}

void tst_UpdateWindow::everyTextFits()
{
    QFETCH(bool, english);

    // Declared before the window, so it is destroyed after it. QTranslator's destructor takes the
    // translation out of the application, which keeps English from leaking into whatever runs
    // next.
    std::unique_ptr<QTranslator> translation;
    if (english) {
        // Installed before the window is built, so that texts set during construction are
        // translated too.
        translation.reset(UpdateStart::installEnglish(QStringLiteral(TANDRY_LANG_DIR)));
        QVERIFY(translation);
    }
    UpdateOptions options;
    options.quit = [] {};
    UpdateStates window(options);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kWaitMs));
    QStringList faults;
    // A set, so a text that stays the same through several states counts once.
    QSet<QString> texts;
    // Each entry pairs a name, used in the fault messages, with a function that brings the window
    // into that state. One window goes through them all in turn.
    for (const auto &state : window.states()) {
        state.second();
        // Let the layouts settle to the new texts.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        for (QLabel *label : window.findChildren<QLabel *>()) {
            // isVisible() is also false when a parent is hidden, so labels on parts not shown in
            // this state are skipped. It needs the window itself shown, hence show() before the
            // walk.
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            texts << label->text();
            const QString why = fault(label, label->text(), label->wordWrap(), english);
            if (!why.isEmpty())
                faults << QStringLiteral("%1: \"%2\": %3").arg(state.first, label->text(), why);
        }
        for (QToolButton *button : window.findChildren<QToolButton *>()) {
            if (!button->isVisible() || button->text().isEmpty())
                continue;
            texts << button->text();
            const QString why = fault(button, button->text(), false, english);
            if (!why.isEmpty())
                faults << QStringLiteral("%1: \"%2\": %3").arg(state.first, button->text(), why);
        }
    }
    // Faults are gathered over all states and reported together, one per line, so a single run
    // lists every text that does not fit.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // Without this, a walk that met no texts would leave the fault list empty and pass. It takes
    // at least 16 different ones.
    QVERIFY(texts.size() > 15); // the walk saw the states
    // The version line keeps the server's version in both languages.
    QVERIFY(texts.contains(english ? QStringLiteral("Current version: V1.1.1.21    Latest version: V1.1.1.22")
                                   : QStringLiteral("当前版本：V1.1.1.21    最新版本：V1.1.1.22")));
}

TANDRY_TEST_MAIN(tst_UpdateWindow)
#include "tst_updatewindow.moc"
