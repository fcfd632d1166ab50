#include "KB2ResultMailbox.h"

#include <QCoreApplication>
#include <QThread>

KB2ResultMailbox::KB2ResultMailbox(QObject *parent)
    : QObject(parent)
{
    // Made before any thread posts, so that the connection needs no lock.
    connect(this, &KB2ResultMailbox::posted, this, &KB2ResultMailbox::deliverOldest, Qt::QueuedConnection);
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());
}

void KB2ResultMailbox::post(const QPointer<QObject> &context, Done done, KB2ChangeResult result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_letters.push_back({context, std::move(done), result});
}

void KB2ResultMailbox::wake() { emit posted(); }

void KB2ResultMailbox::deliverOldest()
{
    // One letter per wake: a `done` that runs an event loop of its own lets
    // the next results through in order, as separate queued calls would.
    Letter letter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_letters.empty())
            return;
        letter = std::move(m_letters.front());
        m_letters.pop_front();
    }
    if (letter.context)
        letter.done(letter.result);
}
