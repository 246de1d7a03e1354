/*
 * Creates labels and fits them to a fixed pixel layout. The rectangle given to placeLabel is
 * stored on the label itself as a dynamic property, so fitLabel can be run again after a text or
 * font change and still starts from the layout's rectangle, not from an already grown one.
 */
#include "LabelPlacement.h"

#include <QLabel>
#include <QVariant>

#include <algorithm>

namespace corvane::ui {

namespace {

constexpr char fixedRectProperty[] = "fixedRect";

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

void placeLabel(QLabel* label, const QRect& fixedRect)
{
    label->setProperty(fixedRectProperty, fixedRect);
    fitLabel(label);
}

void fitLabel(QLabel* label)
{
    const QRect fixedRect = label->property(fixedRectProperty).toRect();
    const QSize text = label->sizeHint();
    const int width = std::max(fixedRect.width(), text.width());
    const int height = std::max(fixedRect.height(), text.height());
    // A text 60 wide in a rectangle 40 wide at left 100 starts at 80 when right-aligned, at 90
    // when centred.
    int left = fixedRect.left();
    if (label->alignment() & Qt::AlignRight)
        left = fixedRect.left() + fixedRect.width() - width;
    else if (label->alignment() & Qt::AlignHCenter)
        left = fixedRect.left() + (fixedRect.width() - width) / 2;
    label->setGeometry(left, fixedRect.top(), width, height);
}

} // namespace corvane::ui
