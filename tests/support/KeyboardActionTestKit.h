#pragma once

// Shared by the device-worker tests that run against the simulated keyboard:
// a recorder of the worker's signals (queued onto the test thread, in
// emission order), a capture of log lines, the simulator's frame log as
// bytes, and a fresh connection.

#include "KB2Commands.h"
#include "KeyboardAction.h"
#include "SessionState.h"
#include "SimKbdControl.h"
#include "TestWaits.h"
#include "ThreadCpuTime.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QStringList>
#include <QTest>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>

struct SignalRecord {
    QString name;
    QVariantList args;
};

class SignalRecorder : public QObject
{
public:
    explicit SignalRecorder(KeyboardAction *worker)
    {
        auto add = [this](const char *name, QVariantList args) {
            m_records.append({QString::fromLatin1(name), std::move(args)});
        };
        using K = KeyboardAction;
        connect(worker, &K::sigKB2DeviceInfo, this, [=](QVariant v) { add("DeviceInfo", {v}); });
        connect(worker, &K::sigKB2Sensitivity, this, [=](QVariant v) { add("Sensitivity", {v}); });
        connect(worker, &K::sigKB2LayoutDB, this, [=](QVariant v) { add("LayoutDB", {v}); });
        connect(worker, &K::sigKB2SuperVelocity, this, [=](bool b) { add("SuperVelocity", {b}); });
        connect(worker, &K::sigKB2ColorLights, this, [=](QVariant v) { add("ColorLights", {v}); });
        connect(worker, &K::sigKB2LayoutKey, this, [=](QVariant v) { add("LayoutKey", {v}); });
        connect(
            worker, &K::sigKB2LayoutDis, this,
            [=](QList<QList<quint16>> a, QList<QList<quint16>> b, QList<QList<quint16>> c) {
                add("LayoutDis", {QVariant::fromValue(a), QVariant::fromValue(b), QVariant::fromValue(c)});
            });
        connect(worker, &K::sigKB2AdvancedKey, this, [=](QVariant v) { add("AdvancedKey", {v}); });
        connect(worker, &K::sigKB2InitDevice, this, [=](bool failed) { add("InitDevice", {failed}); });
        connect(worker, &K::sigKB2SYSModeInfo, this, [=](int m) { add("SYSModeInfo", {m}); });
        connect(worker, &K::sigKB2OriginalKeyValueMap, this,
                [=](QMap<int, QList<int>> m) { add("OriginalKeyValueMap", {QVariant::fromValue(m)}); });
        connect(worker, &K::sigKB2UpdateKRGBInfo, this,
                [=](QMap<int, QColor> m) { add("UpdateKRGBInfo", {QVariant::fromValue(m)}); });
        connect(worker, &K::sigUpdateAdjustingData, this,
                [=](QList<QList<quint16>> a, QList<QList<quint16>> b) {
                    add("AdjustingData", {QVariant::fromValue(a), QVariant::fromValue(b)});
                });
        connect(worker, &K::sigUpdateMMData, this, [=](QList<QList<quint16>> a, QList<QList<quint8>> b) {
            add("MMData", {QVariant::fromValue(a), QVariant::fromValue(b)});
        });
        connect(worker, &K::sigKB2KeyboardName, this, [=](QString s) { add("KeyboardName", {s}); });
        connect(worker, &K::sigKB2PrecisionData, this, [=](double step, ushort lo, ushort hi) {
            add("PrecisionData", {step, lo, hi});
        });
        connect(worker, &K::sigDeviceConnected, this, [=](int r) { add("DeviceConnected", {r}); });
        connect(worker, &K::sigDeviceReconnected, this, [=](int r) { add("DeviceReconnected", {r}); });
        connect(worker, &K::sigDeviceVerified, this, [=](QString path, bool ok) {
            add("DeviceVerified", {path, ok});
        });
        connect(worker, &K::sigKB2RequestFailed, this, [=](int type, int command, int failure) {
            add("RequestFailed", {type, command, failure});
        });
        connect(worker, &K::sigDeviceLost, this, [=](QString path) { add("DeviceLost", {path}); });
        connect(worker, &K::sigKB2PollingRate, this, [=](int index) { add("PollingRate", {index}); });
    }

    void clear() { m_records.clear(); }
    const QList<SignalRecord> &records() const { return m_records; }

    QStringList names() const
    {
        QStringList out;
        for (const SignalRecord &r : m_records)
            out << r.name;
        return out;
    }
    int count(const QString &name) const { return names().count(name); }
    // Arguments of the last emission of `name`; empty when none.
    QVariantList last(const QString &name) const
    {
        for (int i = m_records.size() - 1; i >= 0; --i) {
            if (m_records[i].name == name)
                return m_records[i].args;
        }
        return {};
    }
    bool waitFor(const QString &name, int count = 1, int timeoutMs = kWaitMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (this->count(name) < count && timer.elapsed() < timeoutMs)
            QTest::qWait(5);
        return this->count(name) >= count;
    }

private:
    QList<SignalRecord> m_records;
};

// Log lines of every thread while it lives, the per-frame lines included.
class LogCapture
{
public:
    LogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tandry.protocol.frames.debug=true"));
        s_self = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines(const QString &containing) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines.filter(containing);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (LogCapture *self = s_self.load()) {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_lines << text;
        }
    }

    static inline std::atomic<LogCapture *> s_self{nullptr};
    QtMessageHandler m_previous = nullptr;
    // A std mutex, so thread checkers see what it orders.
    mutable std::mutex m_mutex;
    QStringList m_lines;
};

namespace kit {

// Frames the simulator received ('>') or sent ('<'), as bytes.
inline QList<QByteArray> frames(char direction)
{
    QList<QByteArray> out;
    for (const std::string &hex : SimKbdControl::frames(direction))
        out << QByteArray::fromHex(QByteArray::fromStdString(hex));
    return out;
}

inline QList<QByteArray> requests(uint8_t command)
{
    QList<QByteArray> out;
    for (const QByteArray &f : frames('>')) {
        if (uint8_t(f[2]) == command)
            out << f;
    }
    return out;
}

// A system-item request (command 0x00) for `item`.
inline int systemRequests(uint8_t item)
{
    int n = 0;
    for (const QByteArray &f : requests(0x00))
        n += uint8_t(f[4]) == item ? 1 : 0;
    return n;
}

inline bool waitUntil(const std::function<bool()> &done, int timeoutMs = kWaitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs)
        QTest::qWait(5);
    return done();
}

inline long workerCpuMs() { return threadCpuMs("KeyboardAction"); }

// Waits until the worker has gone round its loop a few more times: while a
// firmware transfer holds the keyboard, each round ends in a wait of its own.
inline bool workerWentRound(int rounds = 3)
{
    const long before = threadWaits("KeyboardAction");
    return before >= 0 && waitUntil([&] { return threadWaits("KeyboardAction") >= before + rounds; });
}

// For tests that are not about timing: no first-write delay, and a probe
// of the silent interface given up on sooner. Other deadlines cost nothing
// while the keyboard answers.
inline KB2Timings fastTimings()
{
    KB2Timings t;
    t.firstWriteDelayMs = 0;
    t.probeReplyMs = 40;
    return t;
}

// A fresh simulated keyboard of the given model and a connected worker whose
// basic-information reply has arrived; the worker runs its queue.
inline bool connectFresh(SignalRecorder &recorder, int model = 0)
{
    KeyboardAction *worker = KeyboardAction::instance();
    worker->resetForTests();
    worker->setTimings(fastTimings());
    SimKbdControl::reset();
    SimKbdControl::setModel(model);
    recorder.clear();
    if (worker->connectDevice() != 0)
        return false;
    const bool answered = recorder.waitFor("DeviceInfo");
    recorder.clear();
    SimKbdControl::clearLog();
    return answered;
}

// The read-out the main window queues after the basic information.
inline void queueReadOut() { KeyboardAction::instance()->queueReadOut(); }

// Waits until every request queued so far has been answered: the worker
// takes them in turn, so a name query queued now comes back last.
inline bool settled(SignalRecorder &recorder)
{
    const int before = recorder.count(QStringLiteral("KeyboardName"));
    KeyboardAction::instance()->queryKeyboardName();
    return recorder.waitFor(QStringLiteral("KeyboardName"), before + 1);
}

// Queues a read-out and waits for its end and for what it publishes after
// announcing that end: the layout goes out after sigKB2InitDevice, so a
// query queued then comes back after all of it.
inline bool readOut(SignalRecorder &recorder)
{
    const int before = recorder.count(QStringLiteral("InitDevice"));
    queueReadOut();
    return recorder.waitFor(QStringLiteral("InitDevice"), before + 1) && settled(recorder);
}

// The keyboard's own lighting and sensitivity, none of them the model's
// defaults: lighting mode 5, speed 1, static colour 3 0x123456; global
// travel 1200 um, dead zones 100 um.
inline bool giveKeyboardOwnSettings(SignalRecorder &recorder)
{
    KeyboardAction *worker = KeyboardAction::instance();
    STU_BoardRequest lighting = initBoardRequest();
    lighting.type = KB2ReqLighting;
    lighting.lighting = STU_BoardFromPRGB::defaults();
    lighting.lighting.rgb_mode = 5;
    lighting.lighting.rgb_speed = 1;
    lighting.lighting.colors[3] = 0xFF123456;
    worker->pushRequest(lighting);
    STU_BoardRequest sensitivity = initBoardRequest();
    sensitivity.type = KB2ReqSensitivity;
    sensitivity.sensitivity = STU_BoardFromDB::defaults();
    sensitivity.sensitivity.gdBi = 1200;
    sensitivity.sensitivity.dt_dB = 100;
    sensitivity.sensitivity.dt_RdB = 100;
    worker->pushRequest(sensitivity);
    return settled(recorder);
}

// Connects again to the same keyboard, its state kept: the model knows
// nothing of it.
inline bool reconnectUnread(SignalRecorder &recorder)
{
    KeyboardAction *worker = KeyboardAction::instance();
    worker->resetForTests();
    worker->setTimings(fastTimings());
    recorder.clear();
    if (worker->connectDevice() != 0 || !recorder.waitFor(QStringLiteral("DeviceInfo")))
        return false;
    SimKbdControl::clearLog();
    return true;
}

} // namespace kit
