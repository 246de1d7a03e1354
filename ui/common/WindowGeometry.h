#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace corvane::ui {

// The settings keep the outer window (frame included); Qt sizes the inner window. The window
// frame is `frame`: what the window system adds on each side.
QSize innerSize(const QSize& outer, const QMargins& frame);
QRect outerRect(const QRect& inner, const QMargins& frame);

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

// Top-left corner that centres a window of `outer` size in `area` (kept inside it when the
// window is larger).
QPoint centredIn(const QSize& outer, const QRect& area);

// Top-left corner of the outer rect that centres a window of `outer` size on `owner` (an outer
// rect too).
QPoint centredOn(const QSize& outer, const QRect& owner);

} // namespace corvane::ui
