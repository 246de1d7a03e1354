#pragma once

#include "CorvaneVersion.h"

#include <QString>

namespace corvane::ui {

// Texts the window shows in more than one place.

// Application title, main window caption and error box caption.
inline QString applicationTitle()
{
    return QStringLiteral("Corvane Calculator");
}

// The version text of the About box.
inline QString versionText()
{
    return QStringLiteral("version " CORVANE_VERSION_TEXT);
}

} // namespace corvane::ui
