#pragma once

#include <QLockFile>
#include <QString>

#include <functional>

// Keeps a second Tandry of the same user from starting: a lock file in the
// user's runtime folder that dies with the process. A lock left by a process
// that no longer runs is taken over.
class SingleInstance
{
public:
    // Shows a message: (title, text).
    using Tell = std::function<void(const QString &title, const QString &text)>;

    static QString defaultLockPath();

    explicit SingleInstance(const QString &lockPath = defaultLockPath());
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False when another running Tandry holds the lock. A lock file that
    // cannot be made at all is logged, and this Tandry runs as if alone.
    bool acquire();
    bool isHeld() const { return m_lock.isLocked(); }

    // The notice of a second start; by default an information box.
    static void tellAlreadyRunning(const Tell &tell = {});

private:
    QLockFile m_lock;
};
