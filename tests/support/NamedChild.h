#pragma once

#include <QObject>

// A widget the page tests reach by its object name. A missing one ends the
// test program: every check after it would fail for that reason alone.
template<typename T>
T *namedChild(const QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}
