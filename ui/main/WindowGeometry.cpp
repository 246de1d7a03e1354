/*
 * Plain arithmetic on window rectangles, where outer sizes include the frame and inner ones do
 * not.
 */
#include "WindowGeometry.h"

#include <algorithm>

namespace corvane::ui {

QSize innerSize(const QSize& outer, const QMargins& frame)
{
    return {outer.width() - frame.left() - frame.right(),
            outer.height() - frame.top() - frame.bottom()};
}

QRect outerRect(const QRect& inner, const QMargins& frame)
{
    return inner.marginsAdded(frame);
}

bool isOnAnyScreen(const QRect& outer, const QList<QRect>& areas)
{
    return std::any_of(areas.begin(), areas.end(),
                       [&outer](const QRect& area) { return area.intersects(outer); });
}

QPoint centredIn(const QSize& outer, const QRect& area)
{
    // A window 1200 wide in an area 1000 wide gives -100, raised to 0, so its left edge stays on
    // the area's.
    return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
            area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

} // namespace corvane::ui
