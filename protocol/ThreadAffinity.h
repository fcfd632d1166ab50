#pragma once

class QThread;

// Whether the caller runs on `expected`. A call on another thread is a
// programming error: it asserts in debug builds and logs a critical line
// naming `where` in every build, so a release run still shows it.
bool kb2OnThread(const QThread *expected, const char *where);
