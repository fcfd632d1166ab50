#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where a window goes and how large it may be on a screen, without widgets:
// the main window, its popups and Update's window all use it.
namespace WindowPlacement {

// The size of a window whose contents want `natural` on a screen whose
// available area is `available`: the contents' size while it fits, else no
// larger than the area. A dimension that scrolls takes a scroll bar
// (`scrollBarExtent` wide) across the other one, room permitting.
QSize fittedSize(const QSize &natural, const QRect &available, int scrollBarExtent);

// Top-left corner of a window of `size` centred over `over`, then moved
// into `available` so that all of it is on the screen; a window larger
// than the area keeps its top-left corner (and so its title band and
// buttons) on the screen.
QPoint centredOver(const QSize &size, const QRect &over, const QRect &available);

// Where a window now at `window` goes when the available area becomes
// `available` (another screen, a panel added or removed): sized by
// fittedSize, its top-left corner kept where it is as far as the area
// allows, so that all of it, or at least its top-left band, is on the
// screen.
QRect refitted(const QRect &window, const QSize &natural, const QRect &available, int scrollBarExtent);

} // namespace WindowPlacement
