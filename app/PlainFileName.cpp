/*
 * Decides whether a text can serve as a bare file name.
 */
#include "PlainFileName.h"

namespace {

// The slashes and the colon keep folders and drives out of the name.
constexpr QLatin1String kForbidden("/\\:*?\"<>|");

bool isControl(QChar c) { return c.unicode() < 0x20 || c.category() == QChar::Other_Control; }

} // namespace

bool PlainFileName::isValid(const QString &name)
{
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('.')))
        return false; // also rules out "." and ".."
    for (const QChar c : name) {
        if (isControl(c) || QString(kForbidden).contains(c))
            return false;
    }
    return true;
}
