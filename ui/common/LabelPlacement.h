#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <optional>

class QLabel;

namespace corvane::ui {

// A label with its object name, in the given font and text colour (the parent's when left out).
QLabel* makeLabel(QWidget* parent, const char* name, const QString& text,
                  const std::optional<QFont>& font = std::nullopt,
                  const std::optional<QColor>& color = std::nullopt);

// Places a label at its rectangle in the fixed pixel layout and remembers it.
void placeLabel(QLabel* label, const QRect& fixedRect);

// Fits a placed label to its text: never smaller than its fixed rectangle, and grown so no
// text is clipped (a face may be wider than the one the layout was drawn for). A left-aligned label
// grows to the right, a right-aligned one to the left, a centred one on both sides.
void fitLabel(QLabel* label);

} // namespace corvane::ui
