#include "LabelPlacement.h"

#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr char designRectProperty[] = "designRect";

} // namespace

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text,
                  const std::optional<QFont>& font, const std::optional<QColor>& color)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    if (font)
        label->setFont(*font);
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}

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
