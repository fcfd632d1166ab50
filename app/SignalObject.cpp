#include "SignalObject.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>

namespace {
QMutex g_signalObjectMutex;
// Atomic as well, so that thread checkers see the hand-over that the
// mutex's slow path makes outside their view.
std::atomic<SignalObject *> s_signalObject{nullptr};
} // namespace

SignalObject::SignalObject(QObject *parent)
    : QObject(parent)
{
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
