#pragma once

#include <QFont>
#include <QString>

namespace corvane::ui {

// The window's fixed pixel layout is drawn for Windows faces. "Arial", "Courier New" and "Times New
// Roman" resolve through fontconfig to metric-compatible faces (Liberation); "MS Sans Serif" and
// "Tahoma" have none and are mapped here to the closest installed face. Safe to call again.
void installFontSubstitutes();

// A face at a character height in pixels, as the fixed pixel layout gives it.
QFont layoutFont(const QString& family, int pixelSize, bool bold = false);

} // namespace corvane::ui
