#pragma once

#include <QPointer>
#include <QWidget>

namespace corvane::ui {

// Gives the keyboard back to `window` and to its control that had the focus when this goes out
// of scope, after a dialog run in between has closed: the system's file dialog under Wine
// leaves the window inactive, and no key reaches it until it is clicked.
class FocusReturn
{
public:
    explicit FocusReturn(QWidget* window);
    ~FocusReturn();

    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focus;
};

} // namespace corvane::ui
