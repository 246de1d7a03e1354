#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace corvane::ui {

// The settings keep the outer window (frame included); Qt sizes the inner window. The window
// frame is `frame`: what the window system adds on each side.
QSize innerSize(const QSize& outer, const QMargins& frame);
QRect outerRect(const QRect& inner, const QMargins& frame);

// The area that holds `point`, else the one nearest to it; `areas` must not be empty.
QRect nearestArea(const QPoint& point, const QList<QRect>& areas);

// True when the outer window shares at least one pixel with one of the screens' areas.
bool isOnAnyScreen(const QRect& outer, const QList<QRect>& areas);

// Where a window saved with its outer rect at `topLeft` and `size` (frame included) opens, on
// screens whose available areas are `areas` (none: as saved, no smaller than `minimum`):
// - the size is limited to the available area of the screen the top left corner lies on (or
//   the nearest one), never below `minimum`, so a zero or negative size gives the minimum; a
//   size cut to that area also puts the window where the area begins in that direction;
// - the title bar must be reachable: its full `titleBarHeight` and at least 100 pixels of its
//   width must lie on one screen's available area, else the window moves onto that screen.
QRect placeSavedWindow(const QPoint& topLeft, const QSize& size, int titleBarHeight,
                       const QList<QRect>& areas, const QSize& minimum);

// Where a window whose place was never saved opens: `outer`, the default place, moved along
// `axes` onto the available area that holds its top left corner (or the nearest one) as far as
// needed to show it whole; a window larger than that area begins where the area begins. The
// default place is made for a screen at 100%: on a smaller or scaled screen the bottom panel
// with Open Log and Close would hang off it.
QRect showWhole(const QRect& outer, const QList<QRect>& areas, Qt::Orientations axes);

// Top-left corner that centres a window of `outer` size in `area` (kept inside it when the
// window is larger).
QPoint centredIn(const QSize& outer, const QRect& area);

// Top-left corner of the outer rect that centres a window of `outer` size on `owner` (an outer
// rect too).
QPoint centredOn(const QSize& outer, const QRect& owner);

} // namespace corvane::ui
