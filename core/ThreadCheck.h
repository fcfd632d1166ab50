#pragma once

class QThread;

// Thread-affinity checks for the entry points that belong to one thread. A
// call from another thread is a programming error: it is logged as critical
// and stops the program in debug builds and wherever
// TANDRY_FATAL_THREAD_CHECKS is set to a non-zero number (every test run),
// so that a test making such a call fails. `where` names the entry point.
// Both return whether the caller is on the right thread.

// True on the application object's thread, and while there is no
// application object (nothing has claimed a GUI thread yet).
bool isGuiThread();
bool assertGuiThread(const char *where);
// For entry points of a thread of our own, such as a worker's run loop.
bool assertOnThread(const QThread *expected, const char *where);

// Accessors of a GUI-only value.
template<typename T>
T guiValue(const T &value, const char *where)
{
    assertGuiThread(where);
    return value;
}

template<typename T>
void setGuiValue(T &value, const T &newValue, const char *where)
{
    assertGuiThread(where);
    value = newValue;
}
