#pragma once

// Runs one firmware transfer against the simulated keyboard and keeps what
// the transfer reported and what reached the keyboard.

#include "FirmwareTransferGuard.h"
#include "KB2FirmwareDevelop.h"
#include "SimKbdControl.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>

class FirmwareTransferRun
{
public:
    QStringList messages;
    QList<FirmwareOutcome> outcomes;
    QList<int> progress;
    bool ended = false;
    // Texts that startUpgrade() emitted before it returned.
    int messagesOnReturn = 0;

    // The keyboard's pauses shortened, for tests that are not about timing:
    // the simulated keyboard needs none of them. Reply deadlines keep their
    // length, which costs nothing while the keyboard answers and lets a
    // loaded machine answer late.
    static KB2Timings fastTimings()
    {
        KB2Timings t;
        t.fwStepPauseMs = 5;
        t.fwRestartSleepMs = 20;
        t.fwDrainMs = 10;
        t.fwEraseRetrySleepMs = 10;
        return t;
    }

    // onProgress runs on the transfer thread, at the moment of the report.
    static FirmwareTransferRun start(KB2FirmwareDevelop &fw, const QByteArray &image,
                                     const std::function<void(int)> &onProgress = {},
                                     const KB2Timings &timings = fastTimings())
    {
        FirmwareTransferRun run;
        run.begin(fw, image, onProgress, timings);
        run.finish();
        return run;
    }

    // start() in two halves, for tests that look in between. The object
    // must stay where it is until finish() returned.
    void begin(KB2FirmwareDevelop &fw, const QByteArray &image,
               const std::function<void(int)> &onProgress = {}, const KB2Timings &timings = fastTimings())
    {
        fw.setTimings(timings);
        m_context = std::make_shared<QObject>();
        QObject::connect(&fw, &KB2FirmwareDevelop::sigNotifyMessage, m_context.get(),
                         [this](const QString &text) { messages << text; });
        QObject::connect(&fw, &KB2FirmwareDevelop::sigNotifyOutcome, m_context.get(),
                         [this](FirmwareOutcome outcome) { outcomes << outcome; });
        QObject::connect(&fw, &KB2FirmwareDevelop::sigNotifyProgress, m_context.get(),
                         [this](int value) { progress << value; });
        if (onProgress)
            QObject::connect(&fw, &KB2FirmwareDevelop::sigNotifyProgress, m_context.get(), onProgress,
                             Qt::DirectConnection);

        // A guard held by the test itself stays held; only ours is waited for.
        m_heldBefore = FirmwareTransferGuard::isActive();
        fw.startUpgrade(image);
        // The thread's reports are queued: only what the call itself emitted
        // is here before the event loop runs.
        messagesOnReturn = messages.size();
    }

    // Waits for the outcome and for the guard to be let go.
    void finish()
    {
        QElapsedTimer timer;
        timer.start();
        while (!hasOutcome() && timer.elapsed() < kTimeoutMs)
            QTest::qWait(20);
        while (!m_heldBefore && FirmwareTransferGuard::isActive() && timer.elapsed() < kTimeoutMs)
            QTest::qWait(20);
        ended = hasOutcome() && (m_heldBefore || !FirmwareTransferGuard::isActive());
        m_context.reset();
    }

    // Every transfer ends with its completion or a failure; the opening and
    // a failed CRC query, which the transfer goes on after, do not end it.
    bool hasOutcome() const
    {
        return !outcomes.isEmpty()
               && (outcomes.last() == FirmwareOutcome::Complete || isFirmwareFailure(outcomes.last()));
    }

    // Each message came with its outcome, and is that outcome's text.
    bool messagesMatchOutcomes() const
    {
        if (messages.size() != outcomes.size())
            return false;
        for (int i = 0; i < messages.size(); ++i) {
            if (!messages[i].startsWith(QLatin1String(firmwareOutcomeText(outcomes[i]))))
                return false;
        }
        return true;
    }

    // Commands of the frames that reached the keyboard, in order; with a
    // marker, only those after the first log event containing it.
    static QList<int> requests(const QString &afterEvent = {})
    {
        QList<int> commands;
        bool counting = afterEvent.isEmpty();
        const QStringList lines = QString::fromStdString(SimKbdControl::log()).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!counting && line.startsWith(QLatin1String("# ")) && line.contains(afterEvent))
                counting = true;
            if (counting && line.startsWith(QLatin1String("> ")))
                commands << line.mid(2).split(QLatin1Char(' ')).value(2).toInt(nullptr, 16);
        }
        return commands;
    }

    static QByteArray padded(const QByteArray &image, int size)
    {
        return image + QByteArray(size - image.size(), char(0xFF));
    }

    static QByteArray pattern(int size, int seed)
    {
        QByteArray image(size, 0);
        for (int i = 0; i < size; ++i)
            image[i] = char((i * 7 + seed) & 0xFF);
        return image;
    }

private:
    static constexpr int kTimeoutMs = 120000;

    std::shared_ptr<QObject> m_context;
    bool m_heldBefore = false;
};
