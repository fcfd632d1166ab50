#pragma once

#include "TestWaits.h"

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QTest>
#include <QVariant>

// QSignalSpy for a signal emitted on another thread (the device worker's,
// the firmware transfer's). QSignalSpy records on the emitting thread while
// the test reads its list on its own, a race; this spy records through a
// queued connection, on the thread it lives in, when that thread handles
// its events (QTRY_*, qWaitFor, wait()).
class QueuedSignalSpy
    : public QObject
    , public QList<QList<QVariant>>
{
public:
    template<typename Func>
    QueuedSignalSpy(const typename QtPrivate::FunctionPointer<Func>::Object *sender, Func signal)
    {
        const QMetaMethod method = QMetaMethod::fromSignal(signal);
        for (int i = 0; i < method.parameterCount(); ++i)
            m_types.append(method.parameterType(i));
        // The one method of this spy comes right after QObject's.
        const int member = QObject::staticMetaObject.methodCount();
        m_connected = QMetaObject::connect(sender, method.methodIndex(), this, member, Qt::QueuedConnection);
    }

    bool isValid() const { return m_connected; }

    // Whether the signal was recorded while waiting (up to timeoutMs).
    bool wait(int timeoutMs = kWaitMs)
    {
        const int before = size();
        return QTest::qWaitFor([&] { return size() > before; }, timeoutMs);
    }

    int qt_metacall(QMetaObject::Call call, int id, void **args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id == 0) {
            QList<QVariant> values;
            for (int i = 0; i < m_types.size(); ++i) {
                if (m_types.at(i) == QMetaType::QVariant)
                    values.append(*static_cast<const QVariant *>(args[i + 1]));
                else
                    values.append(QVariant(m_types.at(i), args[i + 1]));
            }
            append(values);
        }
        return id - 1;
    }

private:
    QList<int> m_types;
    QMetaObject::Connection m_connected;
};
