#pragma once

#include "UserFacingError.h"

#include <QString>

#include <exception>
#include <functional>
#include <new>
#include <string>
#include <string_view>

class QWidget;

namespace corvane::ui {

// Shows a failure text instead of the message box; tests install one to answer it.
using ErrorBoxHandler = std::function<void(QWidget* parent, const QString& text)>;

// Replaces the error box; an empty handler restores the message box. Returns the handler it
// replaces (empty: the message box).
ErrorBoxHandler setErrorBoxHandler(ErrorBoxHandler handler);

// The error box every handler reports its failure in: the message (a full stop appended when
// its last character sorts above "."), the application title as caption, an error icon, OK.
void showErrorBox(QWidget* parent, const std::string& message);

// Message bytes as text: UTF-8 when they are valid UTF-8, else one Windows-1252 character per
// byte (a token from an 8-bit capture).
QString messageText(std::string_view bytes);

// Runs one event handler. Qt carries no exception through its event loop, so a failure ends
// the handler here and is shown in the error box; the window goes on.
template <typename Handler> void runHandler(QWidget* parent, Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        showErrorBox(parent, "Not enough memory");
    } catch (const corvane::UserFacingError& e) {
        showErrorBox(parent, e.message()); // whole, past any NUL byte
    } catch (const std::exception& e) {
        showErrorBox(parent, e.what());
    } catch (...) {
        showErrorBox(parent, "Unexpected failure");
    }
}

} // namespace corvane::ui
