#pragma once

#include <QFrame>
#include <QWidget>

namespace corvane::ui {

// A panel framed by an outer and an inner bevel, each raised, lowered or absent, drawn with
// the palette's light and dark shades; an optional fill colour behind its children.
class BevelPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Bevel
    {
        None,
        Raised,
        Lowered,
    };

    explicit BevelPanel(QWidget* parent = nullptr);

    void setBevels(Bevel outer, Bevel inner, int width = 1);
    Bevel outerBevel() const { return m_outer; }
    Bevel innerBevel() const { return m_inner; }
    int bevelWidth() const { return m_width; }

    // Fills the panel with `color` instead of the window colour.
    void setFillColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Bevel m_outer = Bevel::Raised;
    Bevel m_inner = Bevel::None;
    int m_width = 1;
};

// A frame of one line, raised or sunken: the window's panels and the About box's bevel.
QFrame* makePanelFrame(QWidget* parent, const char* name, QFrame::Shadow bevel);

} // namespace corvane::ui
