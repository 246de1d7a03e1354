#include "WindowPlacement.h"

#include "FrameFit.h"
#include "IniFile.h"
#include "WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <limits>

namespace corvane::ui {

WindowPlacement::WindowPlacement(QWidget& window, QSize minimumOuterSize, QRect defaultOuter)
    : m_window(window), m_minimumOuterSize(minimumOuterSize), m_defaultOuter(defaultOuter)
{
}

void WindowPlacement::read(const IniFile& ini, const char* section)
{
    // A left or top edge that was never saved (or cannot be read) is the default one, and the
    // window is then shown whole in that direction; a saved place is kept as it was left.
    constexpr int unsaved = std::numeric_limits<int>::min();
    const int left = ini.readInteger(section, "Left", unsaved);
    const int top = ini.readInteger(section, "Top", unsaved);
    const int height = ini.readInteger(section, "Height", m_defaultOuter.height());
    const int width = ini.readInteger(section, "Width", m_defaultOuter.width());
    Qt::Orientations unsavedAxes;
    if (left == unsaved)
        unsavedAxes |= Qt::Horizontal;
    if (top == unsaved)
        unsavedAxes |= Qt::Vertical;

    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    const QPoint topLeft(left == unsaved ? m_defaultOuter.left() : left,
                         top == unsaved ? m_defaultOuter.top() : top);
    const QRect outer = showWhole(placeSavedWindow(topLeft, QSize(width, height), titleBarHeight(),
                                                   areas, m_minimumOuterSize),
                                  areas, unsavedAxes);
    if (areas.isEmpty()) {
        m_window.move(outer.topLeft());
        m_window.resize(innerSize(outer.size(), currentFrameMargins()));
        return;
    }
    // Until the window system tells the frame, it counts as none; followFrame fits the window
    // again once it is known.
    m_requestedOuter = outer;
    m_requestedArea = nearestArea(outer.topLeft(), areas);
    fitRequested(currentFrameMargins());
}

void WindowPlacement::fitRequested(const QMargins& margins)
{
    double scale = 1;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry() == m_requestedArea)
            scale = screen->devicePixelRatio();
    const QRect inner =
        fitFrame(m_requestedOuter, m_requestedArea, margins, scale, m_minimumOuterSize);
    // Placed by its frame, as the window system then moves the window once it has drawn the
    // frame, which calls followFrame.
    m_window.move(inner.topLeft() - QPoint(margins.left(), margins.top()));
    m_window.resize(inner.size());
}

void WindowPlacement::write(IniFile& ini, const char* section) const
{
    const QRect outer = outerNormalRect();
    ini.writeInteger(section, "Left", outer.left());
    ini.writeInteger(section, "Top", outer.top());
    ini.writeInteger(section, "Height", outer.height());
    ini.writeInteger(section, "Width", outer.width());
}

QMargins WindowPlacement::currentFrameMargins() const
{
    const QWindow* window = m_window.windowHandle();
    return window && window->handle() ? window->frameMargins() : QMargins();
}

void WindowPlacement::followFrame()
{
    if (m_window.windowState() != Qt::WindowNoState)
        return; // a maximised window may lose its frame; keep the normal one
    const QMargins margins = currentFrameMargins();
    if (margins == m_frameMargins)
        return;
    m_frameMargins = margins;
    m_window.setMinimumSize(innerSize(m_minimumOuterSize, margins));
    if (m_requestedOuter.isValid() && !margins.isNull()) {
        fitRequested(margins);
        m_requestedOuter = QRect();
    }
}

int WindowPlacement::titleBarHeight() const
{
    // Before the window is shown the window system has not told its frame yet.
    const int frameTop = currentFrameMargins().top();
    return frameTop > 0 ? frameTop : m_window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

QRect WindowPlacement::outerNormalRect() const
{
    if (m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return outerRect(m_window.normalGeometry(), m_frameMargins);
    return m_window.frameGeometry();
}

} // namespace corvane::ui
