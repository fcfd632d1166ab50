#include "KB2HandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaMethod>

#ifdef __SANITIZE_THREAD__
#include <sanitizer/tsan_interface.h>
#endif

namespace {

#ifdef __SANITIZE_THREAD__
constexpr bool kMarked = true;
// The address the checker orders emissions and deliveries by.
char g_handOver;
void release() { __tsan_release(&g_handOver); }
void acquire() { __tsan_acquire(&g_handOver); }
#else
constexpr bool kMarked = false;
void release() {}
void acquire() {}
#endif

} // namespace

KB2HandOver::KB2HandOver(QObject *parent)
    : QObject(parent)
{
    // The application's filters see the events of the GUI thread's objects.
    if (kMarked && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

KB2HandOver::~KB2HandOver()
{
    if (kMarked && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void KB2HandOver::watch(const QObject *sender)
{
    if (!kMarked)
        return;
    // Connected before any receiver, so that this runs on the emitting thread
    // before Qt posts the signal's arguments.
    const QMetaMethod mark = metaObject()->method(metaObject()->indexOfSlot("emitted()"));
    const QMetaObject *meta = sender->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            connect(sender, method, this, mark, Qt::DirectConnection);
    }
}

bool KB2HandOver::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MetaCall)
        acquire();
    return QObject::eventFilter(watched, event);
}

void KB2HandOver::emitted() { release(); }

void KB2HandOver::receiversGoing() { acquire(); }
