/*
 * Rejects blank names, leading dots, control characters and path or wildcard characters.
 */
#include "PlainFileName.h"

namespace {

constexpr char kForbidden[] = "/\\:*?\"<>|";

// The category test adds 0x7F..0x9F, which lie above the first range.
bool isControl(QChar c) { return c.unicode() < 0x20 || c.category() == QChar::Other_Control; }

} // namespace

bool PlainFileName::isValid(const QString &name)
{
    if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char('.')))
        return false; // also rules out "." and ".."
    for (const QChar c : name) {
        if (isControl(c) || QLatin1String(kForbidden).contains(c))
            return false;
    }
    return true;
}
