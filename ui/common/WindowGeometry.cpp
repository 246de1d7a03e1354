#include "WindowGeometry.h"

#include <algorithm>
#include <cstdint>

namespace corvane::ui {

namespace {

// A title bar needs this much of its width on a screen to be grabbed with the mouse.
constexpr int reachableTitleWidth = 100;
// Saved coordinates beyond this lie on no screen; keeping them here keeps the sums in range.
constexpr int farAway = 1 << 24;

std::int64_t squaredDistance(const QPoint& point, const QRect& area)
{
    const std::int64_t dx = point.x() < area.left()    ? area.left() - point.x()
                            : point.x() > area.right() ? point.x() - area.right()
                                                       : 0;
    const std::int64_t dy = point.y() < area.top()      ? area.top() - point.y()
                            : point.y() > area.bottom() ? point.y() - area.bottom()
                                                        : 0;
    return dx * dx + dy * dy;
}

bool titleBarReachable(const QRect& outer, int titleBarHeight, const QList<QRect>& areas)
{
    const QRect titleBar(outer.topLeft(), QSize(outer.width(), titleBarHeight));
    const int needed = std::min(reachableTitleWidth, outer.width());
    return std::any_of(areas.begin(), areas.end(), [&](const QRect& area) {
        const QRect onScreen = area.intersected(titleBar);
        return onScreen.height() >= titleBarHeight && onScreen.width() >= needed;
    });
}

// `outer` moved along `axes` onto `area`, as far as it is smaller than the area; its top left
// corner (and so the title bar) stays on the area in any case.
QRect movedOnto(QRect outer, const QRect& area, Qt::Orientations axes)
{
    if (axes & Qt::Horizontal)
        outer.moveLeft(
            std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width())));
    if (axes & Qt::Vertical)
        outer.moveTop(
            std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height())));
    return outer;
}

} // namespace

QRect nearestArea(const QPoint& point, const QList<QRect>& areas)
{
    return *std::min_element(areas.begin(), areas.end(), [&point](const QRect& a, const QRect& b) {
        return squaredDistance(point, a) < squaredDistance(point, b);
    });
}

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
    return {area.left() + std::max(0, (area.width() - outer.width()) / 2),
            area.top() + std::max(0, (area.height() - outer.height()) / 2)};
}

QRect placeSavedWindow(const QPoint& saved, const QSize& savedSize, int titleBarHeight,
                       const QList<QRect>& areas, const QSize& minimum)
{
    const QPoint topLeft(std::clamp(saved.x(), -farAway, farAway),
                         std::clamp(saved.y(), -farAway, farAway));
    // QRect keeps right = left + width - 1: a saved width of INT_MAX would overflow it.
    const QSize size(std::clamp(savedSize.width(), minimum.width(), farAway),
                     std::clamp(savedSize.height(), minimum.height(), farAway));
    if (areas.isEmpty())
        return {topLeft, size};

    const QRect area = nearestArea(topLeft, areas);
    QRect outer(topLeft, size.boundedTo(area.size()).expandedTo(minimum));
    // A size cut to the screen fits it only where the screen begins: else the bottom panel
    // with Open Log and Close would hang off the screen.
    Qt::Orientations cut;
    if (size.width() > area.width())
        cut |= Qt::Horizontal;
    if (size.height() > area.height())
        cut |= Qt::Vertical;
    outer = movedOnto(outer, area, cut);
    if (!titleBarReachable(outer, std::min(titleBarHeight, outer.height()), areas))
        outer = movedOnto(outer, area, Qt::Horizontal | Qt::Vertical);
    return outer;
}

QRect showWhole(const QRect& outer, const QList<QRect>& areas, Qt::Orientations axes)
{
    return areas.isEmpty() ? outer : movedOnto(outer, nearestArea(outer.topLeft(), areas), axes);
}

QPoint centredOn(const QSize& outer, const QRect& owner)
{
    return {owner.left() + (owner.width() - outer.width()) / 2,
            owner.top() + (owner.height() - outer.height()) / 2};
}

} // namespace corvane::ui
