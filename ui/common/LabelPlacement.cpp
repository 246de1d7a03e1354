#include "LabelPlacement.h"

#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr char designRectProperty[] = "designRect";

} // namespace

void placeLabel(QLabel* label, const QRect& design)
{
    label->setProperty(designRectProperty, design);
    fitLabel(label);
}

void fitLabel(QLabel* label)
{
    const QRect design = label->property(designRectProperty).toRect();
    const QSize text = label->sizeHint();
    const int width = std::max(design.width(), text.width());
    const int height = std::max(design.height(), text.height());
    int left = design.left();
    if (label->alignment() & Qt::AlignRight)
        left = design.left() + design.width() - width;
    else if (label->alignment() & Qt::AlignHCenter)
        left = design.left() + (design.width() - width) / 2;
    label->setGeometry(left, design.top(), width, height);
}

} // namespace corvane::ui
