// The real main window against the simulated keyboard: connect, read-out,
// what the views show afterwards, removal and arrival, the bootloader
// question, read-outs that fail, the Win/Mac modes, the newer-firmware
// notice and the toasts for what the keyboard did not answer.

#include "IAPFirmwareWindow.h"
#include "LoopbackHttpServer.h"
#include "MainWindowTestKit.h"
#include "PagesTestSteps.h"
#include "QueuedSignalSpy.h"
#include "ResetEachCase.h"
#include "SystemConfig.h"
#include "TestKeyIds.h"
#include "TestWaits.h"
#include "TravelUnits.h"

#include <QComboBox>
#include <QProgressBar>
#include <QToolButton>
#include <QtTest>

#include <functional>

namespace {

constexpr int kGlobalTravelUm = 2000; // the simulated keyboard's gdBi
constexpr int kDefaultDistanceUm = 300;

const QString kSimSerial = QStringLiteral("SIM0KB2000000001");
const QString kSimName = QStringLiteral("Sim KB2 Keyboard");
const QString kReadOutFailed = QStringLiteral("读取键盘数据失败，请重新插拔键盘。");

// What the keyboard holds for one key, as a view should show it.
struct KeyPicture {
    int firstType = KeyNone;
    int keyType = KeyNone;
    QString text;
    int bindType = BindNone;
    // Layer 0 only: travel, rapid-trigger press and release (um).
    int travel = 0;
    int press = 0;
    int release = 0;
    bool own = false;
    bool rapid = false;

    bool operator==(const KeyPicture &o) const
    {
        return firstType == o.firstType && keyType == o.keyType && text == o.text && bindType == o.bindType
               && travel == o.travel && press == o.press && release == o.release && own == o.own
               && rapid == o.rapid;
    }
    bool operator!=(const KeyPicture &o) const { return !(*this == o); }
};

using Picture = QVector<QVector<KeyPicture>>; // [layer][key]

KeyPicture pictureOf(const KeyboardBtn &key, int layer)
{
    const KeyInfo info = key.getKeyInfo();
    KeyPicture p{info.firstType, info.keyType, key.getKeyText(), info.bindType};
    if (layer == 0) {
        p.travel = mmToUm(info.keyTouchDis);
        p.press = mmToUm(info.quickTouchPressDis);
        p.release = mmToUm(info.quickTouchUpDis);
        p.own = info.isTouchDisSet;
        p.rapid = info.isQuickTouch;
    }
    return p;
}

Picture pictureOf(const QList<KeyboardBaseWgt *> &views)
{
    Picture picture;
    for (int layer = 0; layer < views.size(); ++layer) {
        QVector<KeyPicture> keys;
        for (const KeyboardBtn *key : views[layer]->keyButtons())
            keys << pictureOf(*key, layer);
        picture << keys;
    }
    return picture;
}

// The state written into the simulated keyboard for a model, and what each
// key of its views must show once it is read out. Every ordinary key gets
// another key of the picture on each of layers 1-3 (a rotation), every
// fourth one a travel of its own, every fourth one rapid trigger; Q is
// bound as MT, E as TGL, A and D as an SOCD pair.
class KeyboardPlan
{
public:
    explicit KeyboardPlan(int model)
        : m_picture(KeyboardViewFactory::createView(model))
    {
        for (const KeyboardBtn *key : m_picture->keyButtons()) {
            const int type = key->firstType();
            if (type != kFn && type != kMenu && kb2DefaultKeyValueMap().contains(type))
                m_ordinary << type;
        }
        m_bindings = {{kQ, BindMT}, {kE, BindTGL}, {kA, BindSOCD}, {kD, BindSOCD}};
        const int n = m_ordinary.size();
        for (int i = 0; i < n; ++i) {
            const int type = m_ordinary[i];
            for (int layer = 1; layer < 4; ++layer)
                m_layers[layer].insert(type, m_ordinary[(i + 7 * layer) % n]);
            if (m_bindings.contains(type))
                continue;
            if (i % 4 == 1)
                m_touch.insert(type,
                               {150 + (i * 530) % 3800, kDefaultDistanceUm, kDefaultDistanceUm, true, false});
            else if (i % 4 == 2)
                m_touch.insert(
                    type, {300 + (i * 290) % 3000, 100 + (i * 70) % 500, 100 + (i * 110) % 600, true, true});
        }
        for (Touch &t : m_touch) {
            if (t.travel == kGlobalTravelUm)
                t.travel += 10;
        }
    }

    bool write(SimKeyboardWriter &writer) const
    {
        std::vector<SimKeyboardWriter::KeyEntry> entries;
        for (int layer = 1; layer < 4; ++layer) {
            for (auto it = m_layers[layer].cbegin(); it != m_layers[layer].cend(); ++it)
                entries.push_back(
                    {index(it.key()), uint8_t(layer), kb2DefaultKeyValueMap().value(it.value())});
        }
        for (auto it = m_touch.cbegin(); it != m_touch.cend(); ++it) {
            const uint8_t key = index(it.key());
            entries.push_back({key, KB2ParamKeyMode, uint16_t(it->rapid ? 0x20 : 0x10)});
            entries.push_back({key, KB2ParamTravel, uint16_t(it->travel)});
            entries.push_back({key, 20, uint16_t(it->press)});
            entries.push_back({key, 21, uint16_t(it->release)});
        }
        if (!writer.writeKeys(entries))
            return false;

        if (!writer.writeModTap(kQ, kLCtrl, kQ, 30))
            return false;
        KB2Frame frame;
        STU_BoardFromTGL tgl;
        tgl.fillUnused();
        tgl.key[0] = index(kE);
        tgl.toggleKey[0] = index(kLShift);
        tgl.time[0] = 20;
        kb2_build_tgl(frame, kKB2Write, tgl);
        if (!writer.send(frame))
            return false;
        STU_BoardFromSOCD socd;
        socd.fillUnused();
        socd.key[0] = index(kA);
        socd.pairKey[0] = index(kD);
        socd.key[1] = index(kD);
        socd.pairKey[1] = index(kA);
        kb2_build_socd(frame, kKB2Write, socd);
        return writer.send(frame);
    }

    // What a key of a view shows on a layer, by the key's identity as the
    // keyboard reports it.
    KeyPicture expected(int firstType, int layer) const
    {
        const int assigned = m_layers[layer].value(firstType, firstType);
        KeyPicture p{firstType, assigned, getKeyName(assigned), m_bindings.value(firstType, BindNone)};
        if (layer == 0) {
            const Touch t = m_touch.value(
                firstType, {kGlobalTravelUm, kDefaultDistanceUm, kDefaultDistanceUm, false, false});
            p.travel = t.travel;
            p.press = t.press;
            p.release = t.release;
            p.own = t.own;
            p.rapid = t.rapid;
        }
        return p;
    }

    // The identities the keyboard reports for the picture's keys: its Fn key
    // is the first Fn layer, its Menu key the Application key.
    QList<int> reportedIdentities() const
    {
        QList<int> ids;
        for (const KeyboardBtn *key : m_picture->keyButtons())
            ids << (key->firstType() == kFn ? kFn1 : key->firstType() == kMenu ? kApp : key->firstType());
        return ids;
    }

    int keyCount() const { return m_picture->keyButtons().size(); }
    int ownTravelKeys() const { return m_touch.size(); }

private:
    struct Touch {
        int travel;
        int press;
        int release;
        bool own;
        bool rapid;
    };
    static uint8_t index(int keyType) { return SimKeyboardWriter::indexOf(keyType); }

    std::unique_ptr<KeyboardBaseWgt> m_picture;
    QList<int> m_ordinary;
    QMap<int, int> m_layers[4];
    QMap<int, Touch> m_touch;
    QMap<int, int> m_bindings;
};

// Short names of the frames sent: the command, the system item and its
// parameter, the layout rows asked for.
QStringList framesSent()
{
    QStringList names;
    for (const std::string &hex : SimKbdControl::frames('>')) {
        const QByteArray frame = QByteArray::fromHex(QByteArray::fromStdString(hex));
        if (frame.size() < 5)
            continue;
        const uint8_t command = uint8_t(frame[2]);
        QString name = QString::asprintf("%02X", command);
        if (command == 0x00) {
            name += QString::asprintf(":%02X", uint8_t(frame[4]));
            if (uint8_t(frame[4]) == KB2ItemPollingRate)
                name += QString::asprintf(":%02X", uint8_t(frame[5]));
        } else if (command == 0x2B) {
            name += QString::asprintf(":%d%d", uint8_t(frame[5]), uint8_t(frame[6]));
        } else if (command == 0x23) {
            // The parameter read: that of the frame's first entry.
            name += QString::asprintf(":%d", uint8_t(frame[6]));
        }
        names << name;
    }
    return names;
}

QString deviceTitle(uint32_t boardId, const QString &version)
{
    return QStringLiteral("Tandry---板子ID:%1|序列号:%2|版本号:%3").arg(boardId).arg(kSimSerial, version);
}

QString status(const MainWindow *window)
{
    return window->findChild<QLabel *>(QStringLiteral("boldTitleLabel"))->text();
}

QToolButton *retryButton(const MainWindow *window)
{
    return window->findChild<QToolButton *>(QStringLiteral("retryBtn"));
}

void compareWithPlan(const MainWindowTestKit &kit, const KeyboardPlan &plan)
{
    const QList<KeyboardBaseWgt *> views = kit.views();
    QCOMPARE(views.size(), 4);
    for (int layer = 0; layer < 4; ++layer) {
        QList<int> ids;
        for (const KeyboardBtn *key : views[layer]->keyButtons()) {
            ids << key->firstType();
            const KeyPicture shown = pictureOf(*key, layer);
            const KeyPicture expected = plan.expected(key->firstType(), layer);
            QVERIFY2(shown == expected,
                     qPrintable(QStringLiteral("layer %1 key %2: shows %3 %4 bind %5 travel %6 "
                                               "%7/%8 own %9 rapid %10")
                                    .arg(layer)
                                    .arg(getKeyName(key->firstType()))
                                    .arg(shown.keyType)
                                    .arg(shown.text)
                                    .arg(shown.bindType)
                                    .arg(shown.travel)
                                    .arg(shown.press)
                                    .arg(shown.release)
                                    .arg(shown.own)
                                    .arg(shown.rapid)));
        }
        QCOMPARE(ids, plan.reportedIdentities());
    }
}

void verifyRequestOrder(const QStringList &sent)
{
    // The connect's probe and the basic-information request, then the
    // read-out in its order, the full sweep parameter by parameter, then
    // the two modes.
    int at = 0;
    while (at < sent.size() && sent[at] == QLatin1String("01"))
        ++at;
    QVERIFY2(at >= 2, qPrintable(sent.mid(0, 4).join(' ')));
    const QStringList readOut{"00:26", "00:50:07", "00:25", "2B:01", "2B:23", "2B:45", "18", "29"};
    QCOMPARE(sent.mid(at, readOut.size()).join(QLatin1Char(' ')), readOut.join(QLatin1Char(' ')));
    at += readOut.size();
    int param = 0;
    int sweepFrames = 0;
    for (; at < sent.size() && sent[at].startsWith(QLatin1String("23:")); ++at, ++sweepFrames) {
        const int next = sent[at].mid(3).toInt();
        QVERIFY2(next == param || next == param + 1, qPrintable(sent[at]));
        param = next;
    }
    QCOMPARE(param, 21);
    QVERIFY(sweepFrames >= 22);
    QCOMPARE(sent.mid(at), (QStringList{"00:21", "00:22"}));
}

} // namespace

class tst_MainWindowReadOut : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(SimKbdControl::available(), "needs the simulated keyboard (LD_LIBRARY_PATH)");
        initKeyNameMap();
    }

    void firmwareVersionOfTheVersionText_data();
    void firmwareVersionOfTheVersionText();
    void readOutShowsTheKeyboard_data();
    void readOutShowsTheKeyboard();
    void replugReadsTheKeyboardAgain();
    void severalInterfacesArriveTogether_data();
    void severalInterfacesArriveTogether();
    void bootloaderAsksFirst_data();
    void bootloaderAsksFirst();
    void failedReadOutClosesThePopupAndSaysSo_data();
    void failedReadOutClosesThePopupAndSaysSo();
    void removalDuringTheReadOut();
    void arrivalDuringAFirmwareUpdateIsReadAfterIt();
    void unansweredBasicInformationIsToasted();
    void replugOnTheSameNodesBetweenTwoLists();
    void goodFlashEndsInSuccessOnly();
    void unansweredConnectIsRepeated_data();
    void unansweredConnectIsRepeated();
    void keyboardModesSetTheButtons_data();
    void keyboardModesSetTheButtons();
    void newerFirmwareIsOfferedOnce_data();
    void newerFirmwareIsOfferedOnce();
};

void tst_MainWindowReadOut::firmwareVersionOfTheVersionText_data()
{
    QTest::addColumn<QByteArray>("version");
    QTest::addColumn<QString>("firmware");
    QTest::newRow("V and a space") << QByteArray("V1.0.7 ") << QStringLiteral("1.0.7");
    QTest::newRow("no V") << QByteArray("1.0.7") << QStringLiteral("1.0.7");
    QTest::newRow("bootloader") << QByteArray("BootV1") << QStringLiteral("1");
    QTest::newRow("lower-case v is no V") << QByteArray("v2.1") << QStringLiteral("v2.1");
    QTest::newRow("first V") << QByteArray("Boot V1.0 V2") << QStringLiteral("1.0 V2");
    QTest::newRow("fills its slot") << QByteArray(32, 'V') << QString(31, QLatin1Char('V'));
}

void tst_MainWindowReadOut::firmwareVersionOfTheVersionText()
{
    QFETCH(QByteArray, version);
    QFETCH(QString, firmware);
    STU_BoardInfo2 info;
    memcpy(info.version, version.constData(), size_t(qMin<int>(version.size(), sizeof info.version)));
    QCOMPARE(DeviceSession::firmwareVersionOf(info), firmware);
}

void tst_MainWindowReadOut::readOutShowsTheKeyboard_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("latencyMs");
    QTest::addColumn<bool>("nameLost");
    QTest::newRow("104 keys with keypad") << 0 << 0 << false;
    QTest::newRow("64 keys, compact") << 9 << 0 << false;
    QTest::newRow("80 keys with knob") << 17 << 0 << false;
    QTest::newRow("replies 5 ms late") << 0 << 5 << false;
    QTest::newRow("the name's reply lost") << 9 << 1 << true;
}

void tst_MainWindowReadOut::readOutShowsTheKeyboard()
{
    QFETCH(int, model);
    QFETCH(int, latencyMs);
    QFETCH(bool, nameLost);
    MainWindowTestKit kit;
    SimKbdControl::setModel(model);
    SimKbdControl::plug();
    const KeyboardPlan plan(model);
    QVERIFY(plan.write(kit.writer()));
    SimKbdControl::setLatency(latencyMs);
    if (nameLost)
        SimKbdControl::addFault(0x00, SimKbdControl::NoReply); // the first system item: the name
    SimKbdControl::clearLog();
    // Every toast shown on the window, as the user sees it: one told early
    // is gone again by the end of a slow read-out.
    ToastLog toasts;

    MainWindow *window = kit.start();
    window->show();
    // The read-out is under way with the note in the title and the popup up.
    const uint32_t boardId = uint32_t(SimKbdControl::value("board_id"));
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(),
                              deviceTitle(boardId, "V1.0.0") + QStringLiteral("|正在读取数据..."), kWaitMs);
    QVERIFY(kit.readingPopupShown());
    QVERIFY(kit.waitForReadOut());

    QVERIFY(!kit.readOutFailed());
    QCOMPARE(window->windowTitle(), deviceTitle(boardId, "V1.0.0"));
    QVERIFY(!kit.readingPopupShown());
    QCOMPARE(window->shownKeyboardModel(), model);
    QCOMPARE(window->firmwareVersion(), QStringLiteral("1.0.0"));
    compareWithPlan(kit, plan);
    QVERIFY(plan.ownTravelKeys() > plan.keyCount() / 3);
    verifyRequestOrder(framesSent());
    if (nameLost) {
        QCOMPARE(toasts.texts(), QStringList{kNoAnswerToast});
    } else {
        QCOMPARE(status(window), kSimName);
        QCOMPARE(toasts.texts(), QStringList());
    }
}

void tst_MainWindowReadOut::replugReadsTheKeyboardAgain()
{
    MainWindowTestKit kit;
    SimKbdControl::plug();
    const KeyboardPlan plan(0);
    QVERIFY(plan.write(kit.writer()));
    MainWindow *window = kit.start();
    QVERIFY(kit.waitForReadOut());
    const QString title = window->windowTitle();
    const Picture seeded = pictureOf(kit.views());

    kit.unplug();
    QCOMPARE(window->windowTitle(), QStringLiteral("键盘设备已被移除!"));
    QCOMPARE(status(window), QStringLiteral("未连接"));
    QVERIFY(!kit.worker()->isDeviceOpen());

    // The same keyboard back in its factory state: the picture follows.
    SimKbdControl::setModel(0);
    SimKbdControl::clearLog();
    kit.plug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(pictureOf(kit.views())[0] != seeded[0]);
    verifyRequestOrder(framesSent());

    // And with its settings again: the same picture as the first time.
    kit.unplug();
    SimKbdControl::setModel(0);
    SimKbdControl::plug();
    QVERIFY(plan.write(kit.writer()));
    kit.plug();
    QVERIFY(kit.waitForReadOut());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(status(window), kSimName);
    QCOMPARE(pictureOf(kit.views()), seeded);
    QVERIFY(!kit.readingPopupShown());
}

void tst_MainWindowReadOut::severalInterfacesArriveTogether_data()
{
    QTest::addColumn<int>("kb2Interface");
    QTest::newRow("the first of three speaks") << 0;
    QTest::newRow("the second") << 1;
    QTest::newRow("the last") << 2;
}

void tst_MainWindowReadOut::severalInterfacesArriveTogether()
{
    QFETCH(int, kb2Interface);
    MainWindowTestKit kit;
    MainWindow *window = kit.start(false);
    QCOMPARE(SimKbdControl::setInterfaces(3, kb2Interface), 0);
    SimKbdControl::clearLog();
    // All three arrive in one poll; each is probed in turn while the
    // others wait, and the one that answers is read out once.
    kit.plug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);
    QCOMPARE(framesSent().count(QStringLiteral("00:26")), 1);
    QCOMPARE(QString::fromLatin1(kit.worker()->devicePath().toLatin1()).section('/', -1).toInt(),
             kb2Interface);
}

void tst_MainWindowReadOut::bootloaderAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("yes");
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("any other answer") << int(QMessageBox::NoButton) << true;
}

void tst_MainWindowReadOut::bootloaderAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, yes);
    MainWindowTestKit kit;
    ToastLog toasts;
    SimKbdControl::setBootloader(true);
    kit.answer(QMessageBox::StandardButton(answer));
    MainWindow *window = kit.start();

    QTRY_COMPARE_WITH_TIMEOUT(kit.questions().size(), 1, kWaitMs);
    QCOMPARE(kit.questions().first(), QStringLiteral("Boot模式|键盘App程序不存在，请升级固件？"));
    QCOMPARE(status(window), QStringLiteral("请升级固件"));
    QCOMPARE(window->firmwareVersion(), QStringLiteral("1.0"));
    QVERIFY(!kit.readingPopupShown());
    if (!yes) {
        // Nothing more is asked of the keyboard; the title stays.
        // A query queued now goes out after anything the answer asked for.
        const QStringList sent = framesSent();
        KeyboardAction::instance()->queryPrecision();
        QTRY_VERIFY_WITH_TIMEOUT(framesSent().size() > sent.size(), kWaitMs);
        QCOMPARE(framesSent().size(), sent.size() + 1);
        QCOMPARE(framesSent().mid(0, sent.size()), sent);
        QCOMPARE(window->windowTitle(), QStringLiteral("Tandry"));
        QVERIFY(!window->settingWindow());
        return;
    }
    // The settings window offers the firmware; the title names the
    // bootloader and keeps all of it after the (failed) read-out.
    QVERIFY(window->settingWindow() && window->settingWindow()->isVisible());
    const QString title = deviceTitle(uint32_t(SimKbdControl::value("board_id")), "Boot V1.0");
    QCOMPARE(window->windowTitle(), title);
    QVERIFY(kit.waitForReadOut());
    QCOMPARE(window->windowTitle(), title);
    QCOMPARE(toasts.texts(), QStringList());
}

void tst_MainWindowReadOut::failedReadOutClosesThePopupAndSaysSo_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("times"); // 0: the keyboard stops answering half-way
    QTest::newRow("stops answering half-way") << int(SimKbdControl::AnyCommand) << 0;
    QTest::newRow("one sweep reply lost") << 0x23 << 1;
    QTest::newRow("a layout row lost") << 0x2B << 1;
}

void tst_MainWindowReadOut::failedReadOutClosesThePopupAndSaysSo()
{
    QFETCH(int, command);
    QFETCH(int, times);
    MainWindowTestKit kit;
    ToastLog toasts;
    SimKbdControl::setLatency(2);
    if (times > 0)
        SimKbdControl::addFault(command, SimKbdControl::NoReply, 0, times);
    MainWindow *window = kit.start();
    if (times == 0) {
        QTRY_VERIFY_WITH_TIMEOUT(framesSent().filter(QStringLiteral("23:")).size() >= 20, kWaitMs);
        SimKbdControl::addFault(command, SimKbdControl::NoReply, 0, 0);
    }
    QVERIFY(kit.waitForReadOut());
    QVERIFY(kit.readOutFailed());
    QVERIFY(!kit.readingPopupShown());
    QCOMPARE(window->windowTitle(), deviceTitle(uint32_t(SimKbdControl::value("board_id")), "V1.0.0"));
    QCOMPARE(toasts.texts(), QStringList{kReadOutFailed});

    // The status line keeps saying so after the toast, and offers Retry.
    QCOMPARE(status(window), QStringLiteral("读取不完整"));
    QToolButton *retry = retryButton(window);
    QVERIFY(!retry->isHidden());
    SimKbdControl::clearFaults();
    kit.beginReadOut();
    QTest::mouseClick(retry, Qt::LeftButton);
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);
    QVERIFY(retry->isHidden());
}

void tst_MainWindowReadOut::removalDuringTheReadOut()
{
    MainWindowTestKit kit;
    ToastLog toasts;
    SimKbdControl::setLatency(2);
    MainWindow *window = kit.start();
    QTRY_VERIFY_WITH_TIMEOUT(framesSent().filter(QStringLiteral("23:")).size() >= 10, kWaitMs);
    QVERIFY(kit.readingPopupShown());

    kit.unplug();
    QVERIFY(!kit.readingPopupShown());
    QCOMPARE(window->windowTitle(), QStringLiteral("键盘设备已被移除!"));
    QCOMPARE(status(window), QStringLiteral("未连接"));
    // The sweep ends for want of a keyboard; the title and status stay, and
    // the user, who pulled it out, gets no toast about it.
    QVERIFY(kit.waitForReadOut());
    QVERIFY(kit.readOutFailed());
    QCOMPARE(window->windowTitle(), QStringLiteral("键盘设备已被移除!"));
    QCOMPARE(status(window), QStringLiteral("未连接"));
    QCOMPARE(toasts.texts(), QStringList());

    kit.plug();
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);
}

void tst_MainWindowReadOut::arrivalDuringAFirmwareUpdateIsReadAfterIt()
{
    MainWindowTestKit kit;
    QueuedSignalSpy connected(kit.worker(), &KeyboardAction::sigDeviceConnected);
    MainWindow *window = kit.start(false);
    // The first connect, finding nothing, is over before the keyboard comes:
    // still pending, it would probe the keyboard itself.
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, kWaitMs);
    window->presentSettingWindow(IAPFirmwareWindow::FromSettings);
    IAPFirmwareWindow *settings = window->settingWindow();
    QVERIFY(settings);
    emit settings->sigStartUpdate();
    QVERIFY(window->isFirmwareUpdating());

    // The keyboard restarting during the transfer is not probed or read.
    // (One interface, so a probe would show at once.)
    QCOMPARE(SimKbdControl::setInterfaces(1, 0), 0);
    SimKbdControl::clearLog();
    kit.plug();
    // A probe would have been queued on the worker before this look at a
    // path that is not there: once that is answered, the probe would show.
    QueuedSignalSpy looked(kit.worker(), &KeyboardAction::sigDeviceVerified);
    kit.worker()->verifyDeviceAsync(QStringLiteral("/dev/no-such-keyboard"));
    QTRY_COMPARE_WITH_TIMEOUT(looked.size(), 1, kWaitMs);
    QCOMPARE(looked[0][0].toString(), QStringLiteral("/dev/no-such-keyboard"));
    QVERIFY2(!QString::fromStdString(SimKbdControl::log())
                  .contains(QRegularExpression("^> |unanswered", QRegularExpression::MultilineOption)),
             SimKbdControl::log().c_str());
    QVERIFY(!kit.readingPopupShown());
    QCOMPARE(window->windowTitle(), QStringLiteral("Tandry"));

    // Once the transfer is over, the keyboard that came is read.
    emit settings->sigEndUpdate();
    QVERIFY(!window->isFirmwareUpdating());
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);
}

void tst_MainWindowReadOut::unansweredBasicInformationIsToasted()
{
    MainWindowTestKit kit;
    MainWindow *window = kit.start();
    // The probe is answered; the request that follows it a second later is
    // not.
    QTRY_VERIFY_WITH_TIMEOUT(!SimKbdControl::frames('<').empty(), kWaitMs);
    SimKbdControl::addFault(0x01, SimKbdControl::NoReply);
    QTRY_COMPARE_WITH_TIMEOUT(kit.toasts(), QStringList{QStringLiteral("键盘没有应答，请重新插拔键盘。")},
                              kWaitMs);
    QCOMPARE(window->windowTitle(), QStringLiteral("Tandry"));
    QVERIFY(!kit.readingPopupShown());
}

void tst_MainWindowReadOut::replugOnTheSameNodesBetweenTwoLists()
{
    MainWindowTestKit kit;
    MainWindow *window = kit.start();
    QVERIFY(kit.waitForReadOut());
    // Listing as where udev is missing, but never again on its own: the
    // replug below falls between two lists.
    kit.watcher()->start(24 * 3600 * 1000);
    const QStringList nodes = kit.watcher()->knownPaths();

    kit.beginReadOut();
    SimKbdControl::unplug();
    SimKbdControl::plug();
    QCOMPARE(kit.worker()->enumerateDevices(), nodes);
    // The dead handle is noticed, and the keyboard on the same nodes is
    // read again.
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);

    // What is set now reaches the keyboard.
    SimKbdControl::clearLog();
    kit.worker()->queryWinMode();
    QTRY_VERIFY_WITH_TIMEOUT(framesSent().contains(QStringLiteral("00:21")), kWaitMs);
    QCOMPARE(SimKbdControl::value("open_handles"), 1LL);
}

// A flash from the application: the keyboard restarts into its bootloader,
// takes the image, and restarts into the new firmware, which is read out.
// The settings window, open all along, follows what the keyboard holds.
void tst_MainWindowReadOut::goodFlashEndsInSuccessOnly()
{
    MainWindowTestKit kit;
    ToastLog toasts;
    MainWindow *window = kit.start();
    QVERIFY(kit.waitForReadOut());
    kit.watcher()->start(DeviceWatcher::kPollMs);
    window->presentSettingWindow(IAPFirmwareWindow::FromSettings);
    IAPFirmwareWindow *settings = window->settingWindow();
    auto *version = settings->findChild<QLabel *>(QStringLiteral("firmwareVersionLabel"));
    auto *rate = settings->findChild<QComboBox *>(QStringLiteral("rateCombo"));
    QCOMPARE(version->text(), QStringLiteral("V1.0.0"));

    QByteArray image(3000, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 7);
    QFile file(kit.folder() + QStringLiteral("/fw.bin"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
    file.close();
    settings->setOpenFileDialog(
        [&](QWidget *, const QString &, const QString &, const QString &) { return file.fileName(); });
    settings->findChild<QAbstractButton *>(QStringLiteral("chooseBtn"))->click();
    QSignalSpy ended(settings, &IAPFirmwareWindow::sigEndUpdate);
    // udev reports the bootloader's node while the image goes out.
    auto *progress = settings->findChild<QProgressBar *>(QStringLiteral("progressBar"));
    connect(progress, &QProgressBar::valueChanged, kit.watcher(), [&kit](int value) {
        if (value == 35)
            kit.watcher()->onNodeAdded(kit.worker()->enumerateDevices().value(0));
    });
    kit.beginReadOut();
    settings->findChild<QAbstractButton *>(QStringLiteral("localUpdateBtn"))->click();
    QVERIFY(ended.wait(4 * kWaitMs));
    QCOMPARE(settings->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(), QStringLiteral("更新完成"));

    QVERIFY(kit.waitForReadOut(4 * kWaitMs));
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);
    QCOMPARE(kit.questions(), QStringList());
    QCOMPARE(toasts.texts(), QStringList());
    QCOMPARE(version->text(), QStringLiteral("V1.0.1"));

    // 8 kHz chosen here, then the factory reset: the keyboard is back at
    // its own rate, and so is the window.
    QCOMPARE(rate->currentIndex(), 3);
    QTest::keyClick(rate, Qt::Key_Home);
    QCOMPARE(rate->currentIndex(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(SimKbdControl::value("polling_index"), 0LL, kWaitMs);
    kit.beginReadOut();
    emit kit.hub()->sigBoardReset();
    QVERIFY(kit.waitForReadOut());
    QCOMPARE(SimKbdControl::value("polling_index"), 3LL);
    QCOMPARE(rate->currentIndex(), 3);
}

void tst_MainWindowReadOut::unansweredConnectIsRepeated_data()
{
    QTest::addColumn<bool>("answersLater");
    // Still starting: a repeat of the connect finds it.
    QTest::newRow("answers a little later") << true;
    // The repeats give up; the user's Retry finds it.
    QTest::newRow("answers only after Retry") << false;
}

void tst_MainWindowReadOut::unansweredConnectIsRepeated()
{
    QFETCH(bool, answersLater);
    MainWindowTestKit kit;
    SimKbdControl::addFault(0x01, SimKbdControl::NoReply, 0, 0);
    QueuedSignalSpy connects(kit.worker(), &KeyboardAction::sigDeviceConnected);
    MainWindow *window = kit.start();
    QToolButton *retry = retryButton(window);
    if (answersLater) {
        QTRY_VERIFY_WITH_TIMEOUT(connects.size() >= 1, kWaitMs);
        SimKbdControl::clearFaults();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!retry->isHidden(), 4 * kWaitMs);
        QVERIFY(connects.size() > 1);
        QCOMPARE(status(window), QStringLiteral("键盘没有应答"));
        QVERIFY(!kit.readOutEnded());
        SimKbdControl::clearFaults();
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(retry->isHidden());
    }
    QVERIFY(kit.waitForReadOut());
    QVERIFY(!kit.readOutFailed());
    QCOMPARE(status(window), kSimName);
    QVERIFY(retry->isHidden());
}

void tst_MainWindowReadOut::keyboardModesSetTheButtons_data()
{
    QTest::addColumn<bool>("mac");
    QTest::newRow("Win mode") << false;
    QTest::newRow("Mac mode") << true;
}

void tst_MainWindowReadOut::keyboardModesSetTheButtons()
{
    QFETCH(bool, mac);
    MainWindowTestKit kit;
    SimKbdControl::plug();
    if (mac) {
        KB2Frame frame;
        kb2_build_sys(frame, KB2ItemSwitchMac);
        QVERIFY(kit.writer().send(frame));
    }
    kit.start();
    QVERIFY(kit.waitForReadOut());
    QToolButton *win = kit.modeButton(false);
    QToolButton *macBtn = kit.modeButton(true);
    // The mode the keyboard is in is checked; the other one, which the
    // keyboard reports as not active, is hidden.
    QCOMPARE(win->isChecked(), !mac);
    QCOMPARE(macBtn->isChecked(), mac);
    QCOMPARE(win->isHidden(), mac);
    QCOMPARE(macBtn->isHidden(), !mac);

    kit.unplug();
    QVERIFY(!win->isHidden() && !macBtn->isHidden());
}

void tst_MainWindowReadOut::newerFirmwareIsOfferedOnce_data()
{
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("newer");
    QTest::newRow("newer") << QStringLiteral("1.0.10") << true;
    QTest::newRow("the same") << QStringLiteral("1.0.0") << false;
}

void tst_MainWindowReadOut::newerFirmwareIsOfferedOnce()
{
    QFETCH(QString, offered);
    QFETCH(bool, newer);
    MainWindowTestKit kit;
    LoopbackHttpServer server;
    const QString boardId = QString::number(SimKbdControl::value("board_id"));
    server.serve(QStringLiteral("/firmware/%1/%1.json").arg(boardId),
                 QStringLiteral(R"({"version":"%1","md5":"00","fileName":"fw.bin","date":"","log":""})")
                     .arg(offered)
                     .toUtf8());
    {
        SystemConfig config;
        config.setValue(QStringLiteral("Kestrov/updateServer"), server.baseUrl().toString());
    }
    MainWindow *window = kit.start();
    QVERIFY(kit.waitForReadOut());
    // Both checks of the read-out have been answered (or merged).
    QTRY_VERIFY_WITH_TIMEOUT(!kit.online()->isChecking(), kWaitMs);
    QVERIFY(!server.requests().isEmpty());
    int settingWindows = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        settingWindows += qobject_cast<IAPFirmwareWindow *>(top) && top->isVisible() ? 1 : 0;
    QCOMPARE(settingWindows, newer ? 1 : 0);
    if (newer) {
        const QList<QLabel *> labels = window->settingWindow()->findChildren<QLabel *>();
        const bool offers = std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
            return label->text() == QStringLiteral("★最新版本：V") + offered;
        });
        QVERIFY(offers);
    }
}

TANDRY_TEST_MAIN(tst_MainWindowReadOut)
#include "tst_mainwindowreadout.moc"
