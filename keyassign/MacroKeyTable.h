#pragma once

#include <QMap>
#include <QString>

// Qt key code of a recorded key event -> the step label (a label of the
// key-name table). Keys it lacks record nothing.
class MacroKeyTable
{
public:
    // Needs the key-name table filled.
    static QMap<int, QString> labels();
};
