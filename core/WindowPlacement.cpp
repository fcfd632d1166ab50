#include "WindowPlacement.h"

#include <algorithm>

namespace WindowPlacement {

namespace {

// The start of a span of `length` centred on [overStart, overStart +
// overLength), kept inside [areaStart, areaStart + areaLength); the start
// wins when the span is the longer.
int placeSpan(int length, int overStart, int overLength, int areaStart, int areaLength)
{
    const int centred = overStart + (overLength - length) / 2;
    return std::max(areaStart, std::min(centred, areaStart + areaLength - length));
}

} // namespace

QSize fittedSize(const QSize &natural, const QRect &available, int scrollBarExtent)
{
    bool vertical = natural.height() > available.height();
    int width = natural.width() + (vertical ? scrollBarExtent : 0);
    const bool horizontal = width > available.width();
    const int height = natural.height() + (horizontal ? scrollBarExtent : 0);
    if (!vertical && height > available.height()) {
        vertical = true;
        width += scrollBarExtent;
    }
    return QSize(std::min(width, available.width()), std::min(height, available.height()));
}

QPoint centredOver(const QSize &size, const QRect &over, const QRect &available)
{
    return QPoint(placeSpan(size.width(), over.x(), over.width(), available.x(), available.width()),
                  placeSpan(size.height(), over.y(), over.height(), available.y(), available.height()));
}

QRect refitted(const QRect &window, const QSize &natural, const QRect &available, int scrollBarExtent)
{
    const QSize size = fittedSize(natural, available, scrollBarExtent);
    // Centred over itself is where it stands, moved into the area.
    return QRect(centredOver(size, QRect(window.topLeft(), size), available), size);
}

} // namespace WindowPlacement
