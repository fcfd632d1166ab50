#pragma once

// What a user reads on a shown widget tree, measured with the widgets' own
// fonts: texts that are wider (or taller) than the room their widget gives
// them, and texts in Chinese.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace WidgetTexts {

struct Finding {
    QString where; // class and object names from the top widget down
    QString text;
    QString why;
};

// Every visible text of `root` and its descendants that does not fit its
// room. A text that is elided ("…") passes when its full text is the
// widget's (or item's) tool tip.
QList<Finding> clipped(QWidget *root);

// Every visible text, tool tip and window title holding a Chinese
// character once the `allowed` texts (names a user typed) are taken out.
QList<Finding> chinese(QWidget *root, const QStringList &allowed);

// One line per finding, for a test's failure message.
QString describe(const QList<Finding> &findings);

} // namespace WidgetTexts
