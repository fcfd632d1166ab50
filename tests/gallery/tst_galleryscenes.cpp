// Every scene of the gallery (every window, page, popup and set window, built
// as the program builds them) in Chinese and in English, at the screen scale
// the test runs with: CTest runs it at 100 % and at 200 %. The texts must
// fit their widgets, the English interface must show no Chinese, and a
// language switch in the settings window must leave none behind.

#include "Gallery.h"
#include "WidgetTexts.h"

#include "IAPFirmwareWindow.h"
#include "LanguageManager.h"
#include "MainWindow.h"
#include "PopWindow.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "ProgramStart.h"
#include "ResetEachCase.h"
#include "TestWaits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <map>

namespace {

using WidgetTexts::Finding;

// Scenes left out of this run: TANDRY_GALLERY_SKIP="connect,profiles" (the runs at
// the in-between scales leave out the slow ones that read the simulated
// keyboard out; the runs at 100 % and 200 % take every scene).
bool skipped(const std::string &scene)
{
    const QStringList skip =
        qEnvironmentVariable("TANDRY_GALLERY_SKIP").split(QLatin1Char(','), Qt::SkipEmptyParts);
    return skip.contains(QString::fromStdString(scene));
}

struct Shot {
    QString name;
    QList<Finding> clipped;
    QList<Finding> chinese;
};

// Each scene runs once per language; both tests read its shots.
const QList<Shot> &shotsOf(const std::string &scene, const QString &language)
{
    static std::map<std::pair<std::string, QString>, QList<Shot>> taken;
    const auto key = std::make_pair(scene, language);
    const auto found = taken.find(key);
    if (found != taken.end())
        return found->second;
    QList<Shot> shots;
    const gallery::Sink look = [&shots, &language](QWidget *widget, const QString &name) {
        shots.append({name, WidgetTexts::clipped(widget),
                      language == QLatin1String("en") ? WidgetTexts::chinese(widget, gallery::userTexts())
                                                      : QList<Finding>()});
    };
    gallery::runScene(scene, language, look);
    return taken[key] = shots;
}

QString report(const QList<Shot> &shots, QList<Finding> Shot::*which)
{
    QStringList lines;
    for (const Shot &shot : shots) {
        if (!(shot.*which).isEmpty())
            lines << shot.name + QLatin1Char(':') << WidgetTexts::describe(shot.*which);
    }
    return lines.join(QLatin1Char('\n'));
}

// The pixels of the widget's picture inside `card` (less its rounded corners)
// that are not opaque: where the desktop would show through a see-through
// window.
int seeThrough(QWidget *widget, const QRect &card, int radius)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal ratio = image.devicePixelRatio();
    const QRectF inner = QRectF(card).adjusted(radius, radius, -radius, -radius);
    const QRect pixels(QPoint(qCeil(inner.left() * ratio), qCeil(inner.top() * ratio)),
                       QPoint(qFloor(inner.right() * ratio) - 1, qFloor(inner.bottom() * ratio) - 1));
    int count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += qAlpha(image.pixel(x, y)) < 255 ? 1 : 0;
    }
    return count;
}

QToolButton *buttonWithText(QWidget *root, const QString &text)
{
    for (QToolButton *button : root->findChildren<QToolButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

class tst_GalleryScenes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textsFit_data();
    void textsFit();
    void englishShowsNoChinese_data();
    void englishShowsNoChinese();
    void languageSwitchedWhileShown();
    void windowsShowNoSeams();
};

void tst_GalleryScenes::initTestCase()
{
    // The tests look at texts and sizes, not at animations.
    gallery::setSettleScale(0.2);
    qInfo("screen scale %.2f", qApp->devicePixelRatio());
}

void tst_GalleryScenes::textsFit_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("scene");
    for (const gallery::SceneInfo &scene : gallery::scenes()) {
        if (skipped(scene.name))
            continue;
        const QString name = QString::fromStdString(scene.name);
        QTest::newRow(qPrintable(name + QStringLiteral("-zh"))) << QStringLiteral("zh") << name;
        if (scene.pass == gallery::Pass::EachLanguage)
            QTest::newRow(qPrintable(name + QStringLiteral("-en"))) << QStringLiteral("en") << name;
    }
}

void tst_GalleryScenes::textsFit()
{
    QFETCH(QString, language);
    QFETCH(QString, scene);
    const QList<Shot> &shots = shotsOf(scene.toStdString(), language);
    QVERIFY2(!shots.isEmpty(), "the scene saved nothing");
    const QString clipped = report(shots, &Shot::clipped);
    QVERIFY2(clipped.isEmpty(), qPrintable(QStringLiteral("texts that do not fit:\n") + clipped));
}

void tst_GalleryScenes::englishShowsNoChinese_data()
{
    QTest::addColumn<QString>("scene");
    for (const gallery::SceneInfo &scene : gallery::scenes()) {
        if (scene.pass == gallery::Pass::EachLanguage && !skipped(scene.name))
            QTest::newRow(scene.name.c_str()) << QString::fromStdString(scene.name);
    }
}

void tst_GalleryScenes::englishShowsNoChinese()
{
    QFETCH(QString, scene);
    const QString chinese = report(shotsOf(scene.toStdString(), QStringLiteral("en")), &Shot::chinese);
    QVERIFY2(chinese.isEmpty(), qPrintable(QStringLiteral("Chinese in the English interface:\n") + chinese));
}

// The main window built in Chinese, with every page visited and the settings
// window open, is switched to English there: every text follows.
void tst_GalleryScenes::languageSwitchedWhileShown()
{
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(work.path());
    LanguageManager::instance()->setLanguage(QStringLiteral("Chinese"));
    QDir().mkpath(ProfileManager::profileFolder());
    QString error;
    QVERIFY(ProfileFile::write(ProfileManager::profileFolder() + QStringLiteral("Office.kb"),
                               ProfileManager::CreateDefaultProfile(), error));
    {
        ProfileManager profiles;
        MainWindow window(nullptr, nullptr, &profiles);
        window.show();
        const QList<QToolButton *> pages = window.findChildren<QToolButton *>(QStringLiteral("menuBtn"));
        QCOMPARE(pages.size(), 4);
        for (QToolButton *page : pages)
            page->click();
        pages.first()->click();
        QToolButton *settings = buttonWithText(&window, QStringLiteral("设置"));
        QVERIFY(settings);
        settings->click();
        IAPFirmwareWindow *settingsWindow = window.settingWindow();
        QVERIFY(settingsWindow);
        QTRY_VERIFY_WITH_TIMEOUT(settingsWindow->isVisible(), kWaitMs);

        QToolButton *english = buttonWithText(settingsWindow, QStringLiteral("英文"));
        QVERIFY(english);
        english->click();
        QTRY_COMPARE_WITH_TIMEOUT(english->text(), QStringLiteral("English"), kWaitMs);

        QList<Finding> left = WidgetTexts::chinese(settingsWindow, {});
        for (QToolButton *page : pages) {
            page->click();
            left += WidgetTexts::chinese(&window, {});
        }
        QVERIFY2(left.isEmpty(),
                 qPrintable(QStringLiteral("left in Chinese:\n") + WidgetTexts::describe(left)));
        // Once the windows have laid their texts out again.
        QList<Finding> clipped;
        QTRY_VERIFY2_WITH_TIMEOUT(
            (clipped = WidgetTexts::clipped(settingsWindow) + WidgetTexts::clipped(&window)).isEmpty(),
            qPrintable(QStringLiteral("texts that do not fit:\n") + WidgetTexts::describe(clipped)), kWaitMs);
        settingsWindow->close();
        window.close();
    }
    LanguageManager::instance()->resetForTests();
    QDir::setCurrent(oldCurrent);
}

// See-through windows made of several panels: at a scale that puts the
// panels' edges between device pixels, no pixel inside stays see-through.
void tst_GalleryScenes::windowsShowNoSeams()
{
    QTemporaryDir work;
    const QString oldCurrent = QDir::currentPath();
    QDir::setCurrent(work.path());
    {
        ProfileManager profiles;
        MainWindow window(nullptr, nullptr, &profiles);
        window.show();
        for (QToolButton *page : window.findChildren<QToolButton *>(QStringLiteral("menuBtn"))) {
            page->click();
            QTRY_COMPARE_WITH_TIMEOUT(seeThrough(&window, window.rect(), 8), 0, kWaitMs);
        }
        window.close();
    }
    PopWindow popup;
    popup.setFixedSize(350, 200);
    popup.show();
    QTRY_COMPARE_WITH_TIMEOUT(
        seeThrough(&popup, popup.contentWgt->geometry().united(popup.btnWgt->geometry()), 8), 0, kWaitMs);
    LanguageManager::instance()->resetForTests();
    QDir::setCurrent(oldCurrent);
}

int main(int argc, char *argv[])
{
    ProgramStart::enableHighDpiScaling();
    QApplication app(argc, argv);
    gallery::installProgramLook();
    ResetEachCase<tst_GalleryScenes> test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_galleryscenes.moc"
