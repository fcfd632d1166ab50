#include "SignalObject.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {
QMutex g_signalObjectMutex;
SignalObject *s_signalObject = nullptr;
} // namespace

SignalObject::SignalObject(QObject *parent)
    : QObject(parent)
{
}

SignalObject *SignalObject::instance()
{
    QMutexLocker locker(&g_signalObjectMutex);
    if (!s_signalObject) {
        s_signalObject = new SignalObject;
        // The hub belongs to the GUI thread whoever asks first.
        if (QCoreApplication *app = QCoreApplication::instance())
            s_signalObject->moveToThread(app->thread());
    }
    return s_signalObject;
}
