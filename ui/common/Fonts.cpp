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

QFont layoutFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace corvane::ui
