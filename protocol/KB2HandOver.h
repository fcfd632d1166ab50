#pragma once

#include <QObject>

class QEvent;

// The worker's queued signals as the thread checker should see them. A
// queued signal's arguments are built on the emitting thread and read by the
// slot on the GUI thread; Qt orders the two through its event queue, whose
// lock the checker cannot see, so every snapshot handed over would be
// reported as a race. In the thread-checker build this object marks each
// emission of a watched sender, on the emitting thread, as a release, and
// each queued call delivered on the GUI thread as the matching acquire. In
// every other build it does nothing.
class KB2HandOver : public QObject
{
    Q_OBJECT

public:
    explicit KB2HandOver(QObject *parent = nullptr);
    ~KB2HandOver() override;

    // The signals `sender` declares itself, emitted from any thread.
    void watch(const QObject *sender);
    // Call on the GUI thread before deleting receivers of watched signals:
    // Qt drops the calls still queued for them undelivered, destroying their
    // arguments here, behind the same event-queue lock as a delivery.
    static void receiversGoing();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void emitted();
};
