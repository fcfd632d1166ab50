#pragma once

#include "KB2Change.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <mutex>

// Where the results of changes wait for the GUI thread. Any thread posts a
// result with the `done` to call, then wakes the GUI thread with a queued
// signal that carries nothing; each wake takes the oldest result out under
// the lock and calls its `done` if the context still lives. The results
// cross threads under a std::mutex, which the thread checker sees, and not
// as a queued call's arguments, which Qt hands over where it sees nothing.
class KB2ResultMailbox : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(KB2ChangeResult)>;

    // Lives in the application's thread, wherever it is made.
    explicit KB2ResultMailbox(QObject *parent = nullptr);

    // Any thread; one wake() for each post, in any order after it, delivers
    // the results in the order posted. A caller that posts under a lock of
    // its own wakes once that lock is free.
    void post(const QPointer<QObject> &context, Done done, KB2ChangeResult result);
    void wake();

signals:
    void posted();

private:
    void deliverOldest();

    struct Letter {
        QPointer<QObject> context;
        Done done;
        KB2ChangeResult result;
    };
    std::mutex m_mutex;
    std::deque<Letter> m_letters;
};
