#pragma once

#include <QString>

// A name that becomes part of a path (profile, macro, downloaded file) must
// name exactly one file in the folder it is meant for.
class PlainFileName
{
public:
    static bool isValid(const QString &name);
};
