#pragma once

#include <QFont>
#include <QString>

namespace corvane::ui {

// The window's fixed pixel layout is drawn for Windows faces. "Arial", "Courier New" and "Times New
// Roman" resolve through fontconfig to metric-compatible faces (Liberation); "MS Sans Serif" and
// "Tahoma" have none and are mapped here to the closest installed face. Safe to call again.
void installFontSubstitutes();

// The kind of face a family is, for the fallback when it is missing: "Courier New" is fixed
// pitch, "Times New Roman" serif, the rest of the window's faces sans serif.
QFont::StyleHint styleHintFor(const QString& family);

// A face at a character height in pixels, as the fixed pixel layout gives it, with the style
// hint of its kind.
QFont layoutFont(const QString& family, int pixelSize, bool bold = false);

} // namespace corvane::ui
