#include "FileItemWgt.h"
#include "FileListWgt.h"
#include "GetKeyboardDataProgress.h"
#include "GlobalState.h"
#include "IAPFirmwareWindow.h"
#include "KeyChooseWgt.h"
#include "KeyConfigWgt.h"
#include "KeyboardAction.h"
#include "KeyboardBaseWgt.h"
#include "KeyboardBtn.h"
#include "MainWindow.h"
#include "PickerTestKit.h"
#include "ProfileFile.h"
#include "ProfileManager.h"
#include "ResetEachCase.h"
#include "SignalObject.h"
#include "SimKbdControl.h"
#include "SystemConfig.h"
#include "TestWaits.h"
#include "WindowDrag.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolTip>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

const QString kModelKey = QStringLiteral("Kestrov/keyboardModel");
// QSettings drops comments when it writes the file, so a surviving marker
// means the file was left alone.
const QByteArray kUntouchedMarker = "; untouched\n";

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString sysConfigPath() { return QDir::current().filePath(QStringLiteral("sysConfig.ini")); }

void storeSettings(const QByteArray &kestrovLines)
{
    writeFile(sysConfigPath(), kUntouchedMarker + "[Kestrov]\n" + kestrovLines);
}

QVariant storedValue(const QString &key) { return SystemConfig().value(key); }

// Counts the drags a widget starts: each drag is a QDrag made its child.
class DragCounter : public QObject
{
public:
    int drags = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded && !static_cast<QChildEvent *>(event)->child()->isWidgetType())
            ++drags;
        return false;
    }
};

// The pointer moved through the window onto the middle of a widget, as a
// desktop reports it: a move with whatever button is held.
QPoint pointTo(QWidget *widget)
{
    const QPoint at = widget->mapTo(widget->window(), widget->rect().center());
    QTest::mouseMove(widget->window()->windowHandle(), at);
    return at;
}

void writeProfile(const QString &name, int rgbMode)
{
    QDir().mkpath(ProfileManager::profileFolder());
    QString error;
    QVERIFY2(ProfileFile::write(ProfileManager::profileFolder() + name,
                                {{"KeyboardRGB", QJsonObject{{"rgb-mode", rgbMode}}}}, error),
             qPrintable(error));
}

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedModelIsShown_data();
    void storedModelIsShown();
    void updateKeyboardLayoutSwitchesModels();
    void constructionLeavesTheStartState();
    void firstStartListsNothing();
    void firstConnectDoesNotHoldTheWindow();
    void fullProfileListSaysSoOnce();
    void textsFollowTheLanguage();
    void leavingSavesTheCurrentProfile_data();
    void leavingSavesTheCurrentProfile();
    void dragBand_data();
    void dragBand();
    void windowHasNoSeeThroughStrip();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();
    void windowFollowsItsScreen();
    void popupsOpenOverTheWindow();
    void pickerTakesEveryClick_data();
    void pickerTakesEveryClick();

private:
    MainWindow *makeWindow();
    QStackedWidget *stack() const { return m_window->findChild<QStackedWidget *>("keyboardStack"); }
    QList<KeyboardBaseWgt *> stackViews() const;
    QList<QToolButton *> buttons(const QString &objectName) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldCurrent;
    std::unique_ptr<SignalObject> m_hub;
    std::unique_ptr<ProfileManager> m_profiles;
    std::unique_ptr<MainWindow> m_window;
};

void tst_MainWindow::initTestCase()
{
    // The window's first connect finds nothing unless a test plugs in.
    QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
    m_oldCurrent = QDir::currentPath();
    // The panels get their backgrounds from the application's sheet.
    QFile sheet(QStringLiteral(":/Resource/style.qss"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromLatin1(sheet.readAll()));
}

void tst_MainWindow::init()
{
    SimKbdControl::reset();
    SimKbdControl::unplug();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QDir::setCurrent(m_dir->path());
    m_hub = std::make_unique<SignalObject>();
    m_profiles = std::make_unique<ProfileManager>();
}

void tst_MainWindow::cleanup()
{
    m_window.reset();
    m_profiles.reset();
    m_hub.reset();
    QDir::setCurrent(m_oldCurrent);
    m_dir.reset();
}

MainWindow *tst_MainWindow::makeWindow()
{
    m_window =
        std::make_unique<MainWindow>(nullptr, KeyboardAction::instance(), m_profiles.get(), m_hub.get());
    return m_window.get();
}

QList<KeyboardBaseWgt *> tst_MainWindow::stackViews() const
{
    QList<KeyboardBaseWgt *> views;
    for (int i = 0; i < stack()->count(); ++i)
        views.append(qobject_cast<KeyboardBaseWgt *>(stack()->widget(i)));
    return views;
}

QList<QToolButton *> tst_MainWindow::buttons(const QString &objectName) const
{
    return m_window->findChildren<QToolButton *>(objectName);
}

void tst_MainWindow::storedModelIsShown_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("model");
    QTest::newRow("no setting") << QByteArray() << 0;
    QTest::newRow("7 has no layout") << QByteArray("keyboardModel=7\n") << 0;
    QTest::newRow("24 has no layout") << QByteArray("keyboardModel=24\n") << 0;
    QTest::newRow("26 is past the last") << QByteArray("keyboardModel=26\n") << 0;
    QTest::newRow("not a number") << QByteArray("keyboardModel=x\n") << 0;
    QTest::newRow("negative") << QByteArray("keyboardModel=-3\n") << 0;
    QTest::newRow("99-key") << QByteArray("keyboardModel=3\n") << 3;
    QTest::newRow("last model") << QByteArray("keyboardModel=25\n") << 25;
}

void tst_MainWindow::storedModelIsShown()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, model);
    storeSettings(settings);
    makeWindow();

    QCOMPARE(g_currentKeyboardModel, model);
    QCOMPARE(m_window->shownKeyboardModel(), model);
    const QList<KeyboardBaseWgt *> views = stackViews();
    QCOMPARE(views.size(), 4);
    for (int layer = 0; layer < 4; ++layer) {
        QCOMPARE(views[layer]->keyboardModel(), model);
        QCOMPARE(views[layer]->layerType(), layer);
        QVERIFY(views[layer]->isConnected());
    }
    QCOMPARE(stack()->currentIndex(), 0);
}

void tst_MainWindow::updateKeyboardLayoutSwitchesModels()
{
    storeSettings("keyboardModel=0\n");
    makeWindow();
    const QList<KeyboardBaseWgt *> model0 = stackViews();

    // A new model: its four views replace the old ones, which stop
    // listening; the setting follows.
    m_window->updateKeyboardLayout(int(3u << 24 | 0x000001));
    QCOMPARE(g_currentKeyboardModel, 3);
    const QList<KeyboardBaseWgt *> model3 = stackViews();
    QCOMPARE(model3.size(), 4);
    for (KeyboardBaseWgt *view : model3)
        QVERIFY(view->keyboardModel() == 3 && view->isConnected());
    for (KeyboardBaseWgt *view : model0)
        QVERIFY(!view->isConnected());
    QCOMPARE(storedValue(kModelKey).toInt(), 3);

    // The shown model again, a model without a layout, a top byte above
    // 127: nothing changes and the settings file is not written.
    writeFile(sysConfigPath(), kUntouchedMarker + fileBytes(sysConfigPath()));
    // A model without a layout shows no picture, and says so.
    auto *unknown = m_window->findChild<QLabel *>(QStringLiteral("unknownModelLabel"));
    for (quint32 boardId : {3u << 24 | 0x12345u, 24u << 24, 7u << 24, 0x30u << 24, 0xFFu << 24, 3u << 24}) {
        m_window->updateKeyboardLayout(int(boardId));
        QCOMPARE(stackViews(), model3);
        QCOMPARE(g_currentKeyboardModel, 3);
        const bool known = boardId >> 24 == 3;
        QCOMPARE(stack()->isHidden(), !known);
        QCOMPARE(unknown->isHidden(), known);
        if (!known)
            QVERIFY(unknown->text().contains(QString::number(boardId >> 24)));
    }
    QVERIFY(fileBytes(sysConfigPath()).startsWith(kUntouchedMarker));

    // A switch while Fn2 is chosen shows layer 2 of the other model: the
    // layer shown is the one chosen, which takes the picks.
    QList<QToolButton *> fn = buttons("fnMenuBtn");
    fn[2]->setChecked(true);
    g_currentLayer = 2;
    stack()->setCurrentIndex(2);
    // Back to model 0, which the settings file already names (written by
    // hand): its kept views return and the file is not written.
    storeSettings("keyboardModel=0\n");
    m_window->updateKeyboardLayout(0);
    QCOMPARE(stackViews(), model0);
    for (KeyboardBaseWgt *view : model0)
        QVERIFY(view->isConnected());
    for (KeyboardBaseWgt *view : model3)
        QVERIFY(!view->isConnected());
    QCOMPARE(stack()->currentIndex(), 2);
    QVERIFY(fn[2]->isChecked());
    QCOMPARE(g_currentLayer, 2);
    QVERIFY(fileBytes(sysConfigPath()).startsWith(kUntouchedMarker));
}

void tst_MainWindow::constructionLeavesTheStartState()
{
    storeSettings("language=Klingon\n");
    writeProfile("b.kb", 2);
    writeProfile("A.kb", 1);
    writeProfile("c.kb", 3);
    writeFile(ProfileManager::profileFolder() + "broken.kb", "not a profile");
    makeWindow();

    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tandry"));
    QVERIFY(!m_window->windowIcon().pixmap(32, 32).isNull());
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_window->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(m_window->findChild<QLabel *>("boldTitleLabel")->text(), QStringLiteral("未连接"));
    QVERIFY(QFileInfo(QDir::current().filePath("cache")).isDir());
    QVERIFY(QFileInfo(QDir::current().filePath("LocalProfile")).isDir());

    // Settings: an unknown language becomes English; Update's entries.
    QCOMPARE(storedValue("Kestrov/language").toString(), QStringLiteral("English"));
    QCOMPARE(storedValue("Kestrov/softwareName").toString(), QStringLiteral("Tandry"));
    QCOMPARE(storedValue("Kestrov/softwareVersion").toString(), QStringLiteral("1.1.1.21"));

    // The readable profiles are listed by name, case ignored, the last one
    // current in the list, while no profile is selected.
    auto *list = m_window->findChild<FileListWgt *>();
    QStringList listed;
    for (int row = 0; row < list->count(); ++row)
        listed << QFileInfo(m_profiles->profilePath(list->rowWidget(row)->id())).fileName();
    QCOMPARE(listed, QStringList({"A.kb", "b.kb", "c.kb"}));
    QCOMPARE(list->currentRow(), 2);
    QCOMPARE(m_profiles->currentId(), 0);
    QVERIFY(m_profiles->currentProfile().isEmpty());

    // The controls as they start.
    QVERIFY(m_window->findChild<QWidget *>("fnWidget")->isHidden());
    QList<QToolButton *> pages = buttons("menuBtn");
    QCOMPARE(pages.size(), 4);
    QVERIFY(pages[0]->isChecked());
    QVERIFY(buttons("fnMenuBtn")[0]->isChecked());

    // The page menu asks the hub for the page.
    QSignalSpy pageSpy(m_hub.get(), &SignalObject::sigChangePage);
    pages[3]->click();
    QCOMPARE(pageSpy.size(), 1);
    QCOMPARE(pageSpy[0][0].toInt(), 3);
}

void tst_MainWindow::firstStartListsNothing()
{
    // The folder is created after the listing, so nothing is listed and
    // nothing goes wrong on a first start.
    makeWindow();
    QCOMPARE(m_window->findChild<FileListWgt *>()->count(), 0);
    QVERIFY(QFileInfo(QDir::current().filePath("LocalProfile")).isDir());
    QCOMPARE(storedValue("Kestrov/language").toString(), QStringLiteral("English"));
}

// More profiles stored than the list shows: one message at start, not one
// per profile left out.
void tst_MainWindow::fullProfileListSaysSoOnce()
{
    for (int i = 0; i < FileListWgt::kMaxRows + 3; ++i)
        writeProfile(QStringLiteral("p%1.kb").arg(i, 3, 10, QLatin1Char('0')), 1);
    QSignalSpy toasts(m_hub.get(), &SignalObject::sigShowToastTip);
    makeWindow();
    QCOMPARE(m_window->findChild<FileListWgt *>()->count(), FileListWgt::kMaxRows);
    QStringList full;
    for (const QList<QVariant> &toast : qAsConst(toasts)) {
        if (toast.at(2).toString().contains(QStringLiteral("99")))
            full << toast.at(2).toString();
    }
    QCOMPARE(full.size(), 1);
}

void tst_MainWindow::firstConnectDoesNotHoldTheWindow()
{
    SimKbdControl::plug();
    KeyboardAction *worker = KeyboardAction::instance();
    // The connect is the worker's: its result comes from the worker thread,
    // never from the constructor on the GUI thread.
    QThread *const gui = QThread::currentThread();
    std::atomic<int> reports{0};
    std::atomic<int> result{-99};
    std::atomic<bool> fromGui{false};
    QMetaObject::Connection watch = connect(
        worker, &KeyboardAction::sigDeviceConnected, this,
        [&](int r) {
            fromGui = QThread::currentThread() == gui;
            result = r;
            ++reports;
        },
        Qt::DirectConnection);
    makeWindow();
    QTRY_COMPARE_WITH_TIMEOUT(reports.load(), 1, kWaitMs);
    disconnect(watch);
    QCOMPARE(result.load(), 0);
    QVERIFY(!fromGui);
    QVERIFY(worker->isDeviceOpen());

    // The keyboard's name goes to the status label.
    emit worker->sigKB2KeyboardName(QStringLiteral("Sim KB2 Keyboard"));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->findChild<QLabel *>("boldTitleLabel")->text(),
                              QStringLiteral("Sim KB2 Keyboard"), kWaitMs);
    worker->closeDevice();
}

void tst_MainWindow::textsFollowTheLanguage()
{
    storeSettings("language=English\n");
    makeWindow();
    auto *status = m_window->findChild<QLabel *>("boldTitleLabel");
    auto *title = m_window->findChild<QLabel *>("titleLabel");
    QToolButton *settings = m_window->findChild<QToolButton *>("SettingButtonCN");
    QVERIFY(settings);

    QTranslator english;
    QVERIFY(english.load(QStringLiteral("en_US.qm"), QStringLiteral(TANDRY_LANG_DIR)));
    QCoreApplication::installTranslator(&english);
    QCoreApplication::processEvents();
    QCOMPARE(status->text(), QStringLiteral("Not connected"));
    QCOMPARE(title->text(), QStringLiteral("Profiles"));
    QCOMPARE(buttons("menuBtn")[1]->text(), QStringLiteral("Performance"));
    QCOMPARE(settings->text(), QStringLiteral("Settings"));
    QCOMPARE(settings->objectName(), QStringLiteral("SettingButtonEN"));
    // No keyboard is open: the title stays.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tandry"));

    // A keyboard's name stays through a change of language.
    SimKbdControl::plug();
    QTRY_COMPARE_WITH_TIMEOUT(status->text(), QStringLiteral("Sim KB2 Keyboard"), kWaitMs);
    QCoreApplication::removeTranslator(&english);
    QCoreApplication::processEvents();
    QCOMPARE(status->text(), QStringLiteral("Sim KB2 Keyboard"));
    KeyboardAction::instance()->closeDevice();
    QCOMPARE(title->text(), QStringLiteral("配置文件列表"));

    // The settings button's look follows the stored language.
    storeSettings("language=Chinese\n");
    QCoreApplication::installTranslator(&english);
    QCoreApplication::processEvents();
    QCOMPARE(settings->objectName(), QStringLiteral("SettingButtonCN"));
    QCoreApplication::removeTranslator(&english);
}

void tst_MainWindow::leavingSavesTheCurrentProfile_data()
{
    QTest::addColumn<bool>("closeButton");
    QTest::newRow("window closed") << false;
    QTest::newRow("own close button") << true;
}

void tst_MainWindow::leavingSavesTheCurrentProfile()
{
    QFETCH(bool, closeButton);
    writeProfile("game.kb", 1);
    makeWindow();
    const int id = m_profiles->ProfileIdForFile("game.kb");
    QVERIFY(id > 0);
    m_window->changeProfileSlot(id);
    QCOMPARE(m_profiles->currentId(), id);
    m_profiles->UpdateKeyboardRGBValue(QStringLiteral("rgb-mode"), 7);

    if (closeButton) {
        // quit() ends no loop here; the save is what counts.
        const QList<QToolButton *> top = buttons("minBtn");
        QCOMPARE(top.size(), 2);
        top[1]->click();
    } else {
        m_window->show();
        QVERIFY(m_window->close());
    }
    QJsonObject stored;
    QString error;
    QVERIFY(ProfileFile::read(ProfileManager::profileFolder() + "game.kb", stored, error));
    QCOMPARE(stored["KeyboardRGB"].toObject()["rgb-mode"].toInt(), 7);
}

void tst_MainWindow::dragBand_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("moveY");
    QTest::addColumn<bool>("moves");
    QTest::newRow("35 px below the top") << 35 << 35 << true;
    QTest::newRow("top edge") << 0 << 10 << true;
    QTest::newRow("36 px below the top") << 36 << 36 << false;
    QTest::newRow("leaves the band") << 10 << 40 << false;
    // A press below the band never drags, even when the pointer then
    // passes through the band.
    QTest::newRow("pressed below the band") << 200 << 20 << false;
}

void tst_MainWindow::dragBand()
{
    QFETCH(int, pressY);
    QFETCH(int, moveY);
    QFETCH(bool, moves);
    makeWindow()->move(100, 100);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    const QPoint moved = dragBy(m_window.get(), 400, pressY, moveY);
    QCOMPARE(moved, moves ? QPoint(20, moveY - pressY) : QPoint());
}

void tst_MainWindow::windowHasNoSeeThroughStrip()
{
    makeWindow()->resize(1390, 850);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    // The window is as large as its parts: opaque up to every edge but for
    // the rounded corners.
    const QImage image = m_window->grab().toImage();
    const int w = image.width() - 1;
    const int h = image.height() - 1;
    QCOMPARE(qAlpha(image.pixel(w, h / 2)), 255);
    QCOMPARE(qAlpha(image.pixel(w / 2, h)), 255);
    QCOMPARE(qAlpha(image.pixel(0, h / 2)), 255);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(w, 0)), 0);
    QCOMPARE(m_window->width(), 210 + 1150);
}

void tst_MainWindow::windowFitsTheScreen_data()
{
    QTest::addColumn<QRect>("available");
    QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1040);
    QTest::newRow("1366 x 768, panel at the top") << QRect(0, 27, 1366, 741);
    QTest::newRow("1920 x 1080 at 125 %") << QRect(0, 0, 1536, 834);
    QTest::newRow("1280 x 720 right of another screen") << QRect(1920, 0, 1280, 720);
}

void tst_MainWindow::windowFitsTheScreen()
{
    QFETCH(QRect, available);
    makeWindow()->fitToScreen(available);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    const QSize fitted = m_window->size();
    const QSize natural = m_window->naturalSize();
    QVERIFY(available.contains(m_window->frameGeometry()));
    const bool roomy = available.width() >= natural.width() && available.height() >= natural.height();
    if (roomy)
        QCOMPARE(fitted, natural);

    auto *scroll = m_window->findChild<QScrollArea *>(QStringLiteral("bodyScroll"));
    QVERIFY(scroll);
    const QSize body = scroll->widget()->size();
    auto *pages = m_window->findChild<KeyConfigWgt *>();
    const QList<QToolButton *> pageButtons = buttons(QStringLiteral("menuBtn"));
    QCOMPARE(pageButtons.size(), 4);
    for (int round = 0; round < 2; ++round) {
        for (QToolButton *pageButton : pageButtons) {
            QTest::mouseClick(pageButton, Qt::LeftButton);
            for (int pass = 0; pass < 4; ++pass)
                QCoreApplication::sendPostedEvents();
            QCOMPARE(m_window->size(), fitted);
            QCOMPARE(scroll->widget()->size(), body);
            if (roomy) // nothing to scroll
                QVERIFY(!scroll->verticalScrollBar()->isVisible() && !scroll->horizontalScrollBar()->isVisible());
            // The window's buttons on the screen, the page's bottom reachable.
            for (QToolButton *windowButton : buttons(QStringLiteral("minBtn")))
                QVERIFY(available.contains(
                    QRect(windowButton->mapToGlobal(QPoint()), windowButton->size())));
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum());
            const QRect shown = scroll->viewport()->rect();
            const QRect page(pages->mapTo(scroll->viewport(), QPoint()), pages->size());
            QVERIFY2(shown.contains(page.bottomRight()),
                     qPrintable(QStringLiteral("page ends at %1, %2").arg(page.right()).arg(page.bottom())));
        }
    }
}

// The window fitted on a large screen, then its screen's work area shrinks
// to 1280 x 720, the window moves to another screen (the offscreen
// platform's 800 x 600 one), is dragged while its screen changes, and its
// screen grows again: it fits each one by the rule it started with. The
// test plays the signals the platform sends.
void tst_MainWindow::windowFollowsItsScreen()
{
    const QRect large(0, 0, 1920, 1040);
    makeWindow()->fitToScreen(large);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    const QSize natural = m_window->naturalSize();
    QCOMPARE(m_window->size(), natural);
    QWindow *handle = m_window->windowHandle();
    QScreen *screen = handle->screen();
    const auto fits = [this](const QRect &available) {
        QVERIFY2(available.contains(m_window->frameGeometry()),
                 qPrintable(QStringLiteral("%1, %2 %3 x %4")
                                .arg(m_window->x())
                                .arg(m_window->y())
                                .arg(m_window->width())
                                .arg(m_window->height())));
        for (QToolButton *windowButton : buttons(QStringLiteral("minBtn")))
            QVERIFY(available.contains(QRect(windowButton->mapToGlobal(QPoint()), windowButton->size())));
    };

    const QRect small(0, 0, 1280, 720);
    emit screen->availableGeometryChanged(small);
    QCOMPARE(m_window->size(), small.size());
    fits(small);

    emit handle->screenChanged(screen);
    fits(screen->availableGeometry());

    // Grabbed by its band and carried 300 px right, partly off the screen,
    // while the screen under it changes: the pointer keeps it; let go, it
    // is moved onto the screen.
    const QPoint band(m_window->width() / 2, 10);
    QTest::mousePress(handle, Qt::LeftButton, {}, band);
    QTest::mouseMove(handle, band + QPoint(300, 0));
    const QPoint carried = m_window->pos();
    QCOMPARE(carried.x(), 300);
    emit screen->availableGeometryChanged(small);
    QCOMPARE(m_window->size(), small.size());
    QCOMPARE(m_window->pos(), carried);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, band);
    emit screen->availableGeometryChanged(small);
    fits(small);

    emit screen->availableGeometryChanged(large);
    QCOMPARE(m_window->size(), natural);
    fits(large);
}

void tst_MainWindow::popupsOpenOverTheWindow()
{
    // Inside the offscreen platform's 800 x 600 screen, off its centre, so
    // that a popup centred on the screen or left at its corner shows.
    makeWindow()->fitToScreen(QRect(0, 0, 700, 500));
    m_window->move(100, 80);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));

    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showReading", Q_ARG(bool, true)));
    GetKeyboardDataProgress *reading = GetKeyboardDataProgress::instance();
    QVERIFY(reading->isVisible());
    const QPoint offset = reading->frameGeometry().center() - m_window->frameGeometry().center();
    reading->stopProgress();
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("%1, %2").arg(offset.x()).arg(offset.y())));

    // Larger than that screen: fitted to it, its rows scroll.
    m_window->presentSettingWindow(IAPFirmwareWindow::FromSettings);
    IAPFirmwareWindow *settings = m_window->settingWindow();
    const QRect available = m_window->screen()->availableGeometry();
    const QRect shown = settings->frameGeometry();
    settings->close();
    QVERIFY2(available.contains(shown), qPrintable(QStringLiteral("%1, %2 %3 x %4")
                                                       .arg(shown.x())
                                                       .arg(shown.y())
                                                       .arg(shown.width())
                                                       .arg(shown.height())));
}

void tst_MainWindow::pickerTakesEveryClick_data()
{
    QTest::addColumn<int>("slip");      // pixels the press moves before its release
    QTest::addColumn<bool>("dragFirst"); // a key dragged out of the picker before the picks
    QTest::newRow("clicks") << 0 << false;
    QTest::newRow("presses that slip 2 px") << 2 << false;
    QTest::newRow("after a drag") << 0 << true;
}

// Key after key as a user remaps them: a key of the keyboard clicked (the
// "开始绑定" tip shows), the pointer brought down to the picker, a key
// picked, all through the window. The picker's keys follow the pointer
// even with no button held; were a move without a press taken for a drag,
// on a desktop that drag would take the pointer and swallow the next click.
void tst_MainWindow::pickerTakesEveryClick()
{
    QFETCH(int, slip);
    QFETCH(bool, dragFirst);
    QApplication::setStartDragDistance(kDragDistance);
    makeWindow()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kWaitMs));
    QWindow *window = m_window->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, pointTo(buttons(QStringLiteral("menuBtn")).at(2)));
    auto *picker = m_window->findChild<KeyChooseWgt *>();
    QVERIFY(picker && picker->isVisible());
    auto *view = qobject_cast<KeyboardBaseWgt *>(stack()->currentWidget());
    QVERIFY(view);
    DragCounter counter;
    picker->installEventFilter(&counter);

    if (dragFirst) {
        const QPoint from = pointTo(keyButton(*picker, KeyChooseWgt::BasicPage, QStringLiteral("Esc")));
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        QTest::mouseMove(window, from + QPoint(0, -3 * kDragDistance));
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, -3 * kDragDistance));
        QCOMPARE(counter.drags, 1);
        counter.drags = 0;
    }
    const QList<QPair<const char *, const char *>> picks{{"Q", "F1"}, {"W", "F2"}, {"E", "F3"}, {"R", "F4"}};
    for (const auto &pick : picks) {
        KeyboardBtn *target = view->keyButton(getKeyType(QLatin1String(pick.first)));
        QVERIFY(target);
        QTest::mouseClick(window, Qt::LeftButton, {}, pointTo(target));
        QVERIFY(target->getKeyText().isEmpty());
        QCOMPARE(QToolTip::text(), QStringLiteral("开始绑定"));
        // Down to the picker, over its first key, to the key to pick.
        pointTo(keyButton(*picker, KeyChooseWgt::BasicPage, QStringLiteral("Esc")));
        const QPoint at = pointTo(keyButton(*picker, KeyChooseWgt::BasicPage, QLatin1String(pick.second)));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseMove(window, at + QPoint(slip, 0));
        QTest::mouseRelease(window, Qt::LeftButton, {}, at + QPoint(slip, 0));
        QCOMPARE(counter.drags, 0);
        QCOMPARE(target->getKeyText(), QLatin1String(pick.second));
    }
}

TANDRY_TEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
