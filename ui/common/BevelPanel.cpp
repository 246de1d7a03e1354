/*
 * Draws a panel's nested bevels from its palette, and builds plain one-line frames. The setters
 * store the look, and paintEvent draws it from the outside in.
 */
#include "BevelPanel.h"

#include <QPainter>
#include <qdrawutil.h>

namespace corvane::ui {

BevelPanel::BevelPanel(QWidget* parent) : QWidget(parent) {}

void BevelPanel::setBevels(Bevel outer, Bevel inner, int width)
{
    m_outer = outer;
    m_inner = inner;
    m_width = width;
    update();
}

void BevelPanel::setFillColor(const QColor& color)
{
    // Only this widget's Window colour changes; the bevels keep the palette's light and dark
    // shades.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

void BevelPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QRect frame = rect();
    for (const Bevel bevel : {m_outer, m_inner}) {
        if (bevel == Bevel::None)
            continue;
        qDrawShadePanel(&painter, frame, palette(), bevel == Bevel::Lowered, m_width);
        // With width 2, a 100 by 50 panel leaves 96 by 46 for the inner bevel. An absent outer
        // bevel takes no room.
        frame.adjust(m_width, m_width, -m_width, -m_width);
    }
}

QFrame* makePanelFrame(QWidget* parent, const char* name, QFrame::Shadow bevel)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | bevel);
    panel->setLineWidth(1);
    return panel;
}

} // namespace corvane::ui
