#pragma once

#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <thread>

// Runs `call` on a thread of its own with the thread checks reporting
// instead of stopping (test runs make them stop), and expects the report
// that names `where`, such as "ProfileManager::SelectCurrentProfile".
inline void expectWrongThreadReport(const QString &where, const std::function<void()> &call)
{
    constexpr char kFatal[] = "TANDRY_FATAL_THREAD_CHECKS";
    const bool wasSet = qEnvironmentVariableIsSet(kFatal);
    const QByteArray saved = qgetenv(kFatal);
    qputenv(kFatal, "0");
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QRegularExpression::escape(where) + ".* called on thread "));
    std::thread(call).join();
    if (wasSet)
        qputenv(kFatal, saved);
    else
        qunsetenv(kFatal);
}
