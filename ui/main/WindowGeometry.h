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

// Top-left corner that centres a window of `outer` size in `area` (kept inside it when the
// window is larger).
QPoint centredIn(const QSize& outer, const QRect& area);

} // namespace corvane::ui
