#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace corvane::ui {

// The inner rect (the one Qt sets on a top-level widget; its top left less the frame's is where
// the frame begins) that puts a window's outer rect, frame included, where `outer` says on a screen
// whose available area is `area`. All rects and the `frame` margins are in device-independent
// pixels, as Qt gives them; the window system draws in device pixels, `scale` of them to one
// device-independent pixel, and Qt rounds each margin and each edge on the way. So the fit is
// worked out in device pixels, taking every rounding against the window:
// - the outer size is limited to the area, but never below `minimum` (which wins on a screen
//   smaller than it);
// - along each direction in which `outer` lies on the area, the whole frame stays on it;
//   a window the user left hanging off an edge keeps its frame's place there.
QRect fitFrame(const QRect& outer, const QRect& area, const QMargins& frame, double scale,
               const QSize& minimum);

} // namespace corvane::ui
