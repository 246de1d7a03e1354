#include "Fonts.h"

#include <QStringList>

namespace corvane::ui {

void installFontSubstitutes()
{
#ifdef Q_OS_WIN
    // Qt cannot draw the raster "MS Sans Serif"; Windows itself maps it to this face.
    const QString sansFace = QStringLiteral("Microsoft Sans Serif");
    const QStringList faces = {QStringLiteral("MS Sans Serif")};
#else
    const QString sansFace = QStringLiteral("Liberation Sans");
    const QStringList faces = {QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma")};
#endif
    for (const QString& face : faces) {
        if (!QFont::substitutes(face).contains(sansFace))
            QFont::insertSubstitution(face, sansFace);
    }
}

QFont::StyleHint styleHintFor(const QString& family)
{
    if (family == QLatin1String("Courier New"))
        return QFont::TypeWriter;
    if (family == QLatin1String("Times New Roman"))
        return QFont::Serif;
    return QFont::SansSerif;
}

QFont layoutFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    // A machine without the face falls back to one of the same kind, not to a serif face.
    font.setStyleHint(styleHintFor(family));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace corvane::ui
