#include "SignalObject.h"

#include "ThreadCheck.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {

QMutex g_signalObjectMutex;
// Atomic as well, so that thread checkers see the hand-over that the
// mutex's slow path makes outside their view.
std::atomic<SignalObject *> s_signalObject{nullptr};

// Connected first to every signal of a hub, so it runs at the start of each
// emit, on the emitting thread.
class EmitThreadCheck : public QObject
{
    Q_OBJECT

public:
    explicit EmitThreadCheck(QObject *hub)
        : QObject(hub)
    {
        const QMetaObject &meta = SignalObject::staticMetaObject;
        const int check = staticMetaObject.indexOfSlot("check()");
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            if (meta.method(i).methodType() == QMetaMethod::Signal)
                QMetaObject::connect(hub, i, this, check, Qt::DirectConnection);
        }
    }

public slots:
    void check() { assertGuiThread("SignalObject: signal emitted"); }
};

} // namespace

SignalObject::SignalObject(QObject *parent)
    : QObject(parent)
{
    new EmitThreadCheck(this);
}

SignalObject *SignalObject::instance()
{
    QMutexLocker locker(&g_signalObjectMutex);
    SignalObject *hub = s_signalObject.load(std::memory_order_acquire);
    if (!hub) {
        hub = new SignalObject;
        // The hub belongs to the GUI thread whoever asks first.
        if (QCoreApplication *app = QCoreApplication::instance())
            hub->moveToThread(app->thread());
        s_signalObject.store(hub, std::memory_order_release);
    }
    return hub;
}

#include "SignalObject.moc"
