#include "FocusReturn.h"

#include <QApplication>

namespace corvane::ui {

FocusReturn::FocusReturn(QWidget* window) : m_window(window), m_focus(window->focusWidget()) {}

FocusReturn::~FocusReturn()
{
    // Another dialog still open (an error box, a question) keeps the keyboard; the window gets
    // it back when that one closes.
    if (!m_window || !m_window->isVisible() || QApplication::activeModalWidget())
        return;
    m_window->activateWindow();
    if (m_focus && m_focus->isVisible() && m_focus->isEnabled())
        m_focus->setFocus(Qt::ActiveWindowFocusReason);
}

} // namespace corvane::ui
