#pragma once

class QPainter;

namespace corvane::ui {

struct ChartLayout;

// Draws a laid-out chart with the painter's current font, on the screen or on a record page.
// Ticked slots are solid bars, unticked ones hollow; a cut bar ends in a break mark.
void paintChart(QPainter& painter, const ChartLayout& layout);

} // namespace corvane::ui
