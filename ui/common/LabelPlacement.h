#pragma once

#include <QRect>

class QLabel;

namespace corvane::ui {

// Places a label at its design rectangle and remembers it.
void placeLabel(QLabel* label, const QRect& design);

// Fits a placed label to its text: never smaller than its design rectangle, and grown so no
// text is clipped (a face may be wider than the one it was designed with). A left-aligned label
// grows to the right, a right-aligned one to the left, a centred one on both sides.
void fitLabel(QLabel* label);

} // namespace corvane::ui
