#pragma once

#include "KB2Exchange.h"
#include "KB2Records.h"
#include "KB2Timings.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QObject>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>

class KB2ActionData;

// The device worker's run modes other than the queue: the full per-key
// sweep, the key-layer sweep and the per-key colour sweep read the keyboard
// out one step (14 keys of one parameter) per call; the calibration and
// key-depth streams read the key matrix one pass per call. It keeps the run
// mode (KB2RunMode) and where each sweep stands; a sweep always starts from
// its first key and parameter, and hands over to the queue (the full sweep
// to the colour sweep first when the model's lighting mode shows per-key
// colours) when it ends or fails.
//
// Worker thread, except mode() and expectLayout(), which any thread may
// call, and reset() while no worker runs. Results are emitted on the worker
// thread; connect them directly.
class KB2Sweeps : public QObject
{
    Q_OBJECT

public:
    // What the sweeps need of the worker that runs them.
    class Host
    {
    public:
        // A reply to an earlier request that arrived with a step: decoded
        // as the queue would have.
        virtual void takeLateReply(const KB2Frame &reply) = 0;
        // requestType is minus the run mode of the sweep or stream.
        virtual void reportSweepFailure(int requestType, int command, KB2Exchange::Outcome outcome) = 0;
        // Waits up to ms unless the worker stops or is woken.
        virtual void pause(int ms) = 0;

    protected:
        ~Host() = default;
    };

    KB2Sweeps(KB2Exchange &exchange, KB2ActionData &model, Host &host);

    int mode() const { return m_runMode; }
    void enter(int mode);
    // One step of the sweep or one pass of the stream of the current mode;
    // nothing in the queue mode.
    void step();

    // A new key layout is on its way (the first pair of rows was asked for,
    // or a new connection); a full sweep needs all six rows of it.
    void expectLayout();
    void layoutRowArrived(int row);

    // Back to the state after construction.
    void reset();

signals:
    // End of the full sweep (sigKB2InitDevice).
    void boardSweepEnded(bool failed);
    // End of the colour sweep: every key colour read so far.
    void keyColoursRead(QMap<int, QColor> colors);
    void calibrationSampled(QList<QList<quint16>> readings, QList<QList<quint16>> depths);
    void keyTestSampled(QList<QList<quint16>> depths, QList<QList<quint8>> states);

private:
    // Outcome of one write-and-read of a step.
    // Replied: the step's reply, status 0. Other: a valid reply, none to this
    // step (or a generic one). Failed: the step's reply with a non-zero status.
    enum class Step {
        Replied,
        Other,
        BadFrame,
        Failed,
        WriteFailed
    };
    static bool stepFailed(Step result) { return result != Step::Replied && result != Step::Other; }
    static KB2Exchange::Outcome outcomeOf(Step result);

    // One matrix read of a stream pass; its reply time-out is a field of
    // KB2Timings.
    struct StreamStep {
        uint8_t item;
        uint8_t part;
        int KB2Timings::*replyMs;
    };

    Step exchangeStep(const KB2Frame &request, int timeoutMs, uint8_t replyCommand, KB2Frame &reply);
    void buildKeyRead(KB2Frame &frame, int &cursor, int param) const;
    void storeLayerEntry(STU_BoardFromLayout &layout, uint16_t keyValue, int layer, uint16_t value);
    void storeBoardSweepReply(int param, const KB2Frame &reply);
    bool keyColoursShown() const;

    void readBoardSweep();
    void endBoardSweep(bool failed, KB2Exchange::Outcome outcome = KB2Exchange::Outcome::Unanswered,
                       uint8_t command = 0x23);
    void readKeyLayerSweep();
    void readKeyRgbSweep();
    void readAdjustingStream();
    void readKeyTestStream();
    // The steps of one stream pass in order, each whole reply of the item
    // asked for handed to `take`; false when the pass ended early.
    bool streamPass(int mode, std::initializer_list<StreamStep> steps,
                    const std::function<void(uint8_t item, const KB2Frame &reply)> &take);
    void reportStreamFailure(int mode, KB2Exchange::Outcome outcome);
    // Starts a stream pass no sooner than periodMs after the last.
    void paceStream(int periodMs);

    KB2Exchange &m_exchange;
    KB2ActionData &m_model;
    Host &m_host;

    std::atomic<int> m_runMode{0};
    // Layout rows (bit per row) that arrived since the first pair was asked
    // for; a read-out needs all six.
    std::atomic<int> m_layoutRows{0};

    // Worker thread only.
    QMap<int, QColor> m_keyColorMap;
    bool m_streamFailureReported = false;
    std::chrono::steady_clock::time_point m_lastStreamPass;
    int m_boardSweepPlane = 0;
    int m_boardSweepCell = -1;
    int m_layerSweepPlane = 0;
    int m_layerSweepCell = -1;
    int m_rgbSweepCell = -1;
};
