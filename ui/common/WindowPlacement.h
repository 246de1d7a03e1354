#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace corvane {
class IniFile;
}

namespace corvane::ui {

// Where a top-level window stands on the screen. The settings keep its outer rect (frame
// included) under "Left", "Top", "Height" and "Width"; Qt sizes the inner window, and the
// window system tells the frame only once the window is shown. This class reads and writes the
// saved place and converts between the two as soon as the frame is known.
class WindowPlacement
{
public:
    WindowPlacement(QWidget& window, QSize minimumOuterSize, QRect defaultOuter);

    // Puts the window where the settings say, limited to the screens with the title bar in
    // reach (nothing is applied before it is limited: a size far beyond the screen makes the
    // window system repaint and grow without end).
    void read(const IniFile& ini, const char* section);
    // Writes where the window really is: its outer rect, the normal one when maximised.
    void write(IniFile& ini, const char* section) const;

    // Call on show, move and resize: once the frame is known, the minimum size follows it and
    // the saved outer size is applied.
    void followFrame();

    // The outer rect of the window in its normal state.
    QRect outerNormalRect() const;

private:
    QMargins currentFrameMargins() const;
    int titleBarHeight() const;

    QWidget& m_window;
    const QSize m_minimumOuterSize;
    const QRect m_defaultOuter;
    QMargins m_frameMargins;
    // Puts the window's frame on the requested place, as far as the frame `margins` allow.
    void fitRequested(const QMargins& margins);

    // From the settings, and the available area it was placed on, until the frame is known.
    QRect m_requestedOuter;
    QRect m_requestedArea;
};

} // namespace corvane::ui
