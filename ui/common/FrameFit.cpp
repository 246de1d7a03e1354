#include "FrameFit.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace corvane::ui {

namespace {

// One direction of a rect in device pixels: where it begins and where it ends (exclusive).
struct Span
{
    long long begin;
    long long end;
};

long long floorOf(double value)
{
    return static_cast<long long>(std::floor(value));
}

long long ceilOf(double value)
{
    return static_cast<long long>(std::ceil(value));
}

// The device pixels that surely lie within a span of device-independent pixels.
Span devicePixels(int begin, int length, double scale)
{
    return {ceilOf(begin * scale), floorOf((static_cast<double>(begin) + length) * scale)};
}

// The most device pixels a margin Qt reports as `margin` can stand for: Qt rounds the device
// margin to the nearest device-independent pixel.
long long marginPixels(int margin, double scale)
{
    return margin <= 0 ? 0 : floorOf((margin + 0.5) * scale);
}

// The frame `outer` placed on `area` in one direction: as long as the area allows (never
// below `minimum`), and moved onto the area when it lay on it.
Span fitSpan(Span outer, Span area, long long minimum, bool onArea)
{
    const long long length =
        std::max(std::min(outer.end - outer.begin, area.end - area.begin), minimum);
    long long begin = outer.begin;
    if (onArea)
        begin = std::max(area.begin, std::min(begin, area.end - length));
    return {begin, begin + length};
}

// The device-independent begin of the frame and length of the inner span, for a frame on the
// device pixels `frame` with margins of `before` and `after` device pixels: Qt rounds both to the
// nearest device pixel.
std::pair<int, int> innerSpan(Span frame, long long before, long long after, double scale)
{
    const long long begin = ceilOf(static_cast<double>(frame.begin) / scale);
    const long long deviceBegin = std::llround(static_cast<double>(begin) * scale);
    const long long length =
        floorOf(static_cast<double>(frame.end - deviceBegin - before - after) / scale);
    return {static_cast<int>(begin), static_cast<int>(std::max(0LL, length))};
}

// The plain fit in device-independent pixels, begin of the frame and inner length, when the
// frame it gives surely lies on the area (device pixels `area`); none otherwise. Kept where it
// fits, the outer size read at the next start is the one saved, with no pixel lost to rounding.
std::optional<std::pair<int, int>> plainSpan(int begin, int length, int areaBegin, int areaLength,
                                             int minimum, int before, int after, bool onArea,
                                             Span area, double scale)
{
    length = std::max(std::min(length, areaLength), minimum);
    if (onArea)
        begin = std::max(areaBegin, std::min(begin, areaBegin + areaLength - length));
    const int inner = length - before - after;
    const long long frameBegin = std::llround(begin * scale);
    const long long frameEnd = std::llround((begin + before) * scale) +
                               std::llround(inner * scale) + marginPixels(after, scale);
    if (onArea && (frameBegin < area.begin || frameEnd > area.end))
        return std::nullopt;
    return std::pair{begin, std::max(0, inner)};
}

} // namespace

QRect fitFrame(const QRect& outer, const QRect& area, const QMargins& frame, double scale,
               const QSize& minimum)
{
    if (scale <= 0)
        scale = 1;
    const bool onAreaX = outer.left() >= area.left() && outer.right() <= area.right();
    const bool onAreaY = outer.top() >= area.top() && outer.bottom() <= area.bottom();
    const Span x = fitSpan(devicePixels(outer.left(), outer.width(), scale),
                           devicePixels(area.left(), area.width(), scale),
                           ceilOf(minimum.width() * scale), onAreaX);
    const Span y = fitSpan(devicePixels(outer.top(), outer.height(), scale),
                           devicePixels(area.top(), area.height(), scale),
                           ceilOf(minimum.height() * scale), onAreaY);
    const auto [left, width] = plainSpan(outer.left(), outer.width(), area.left(), area.width(),
                                         minimum.width(), frame.left(), frame.right(), onAreaX,
                                         devicePixels(area.left(), area.width(), scale), scale)
                                   .value_or(innerSpan(x, marginPixels(frame.left(), scale),
                                                       marginPixels(frame.right(), scale), scale));
    const auto [top, height] = plainSpan(outer.top(), outer.height(), area.top(), area.height(),
                                         minimum.height(), frame.top(), frame.bottom(), onAreaY,
                                         devicePixels(area.top(), area.height(), scale), scale)
                                   .value_or(innerSpan(y, marginPixels(frame.top(), scale),
                                                       marginPixels(frame.bottom(), scale), scale));
    return {left + frame.left(), top + frame.top(), width, height};
}

} // namespace corvane::ui
