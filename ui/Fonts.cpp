#include "Fonts.h"

#include <QStringList>

namespace {

QStringList substitutes(const QString& family)
{
    if (family == QLatin1String("Times New Roman"))
        return {QStringLiteral("Liberation Serif"), QStringLiteral("Tinos"),
                QStringLiteral("serif")};
    if (family == QLatin1String("Courier New"))
        return {QStringLiteral("Liberation Mono"), QStringLiteral("Cousine"),
                QStringLiteral("monospace")};
    return {QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
            QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
            QStringLiteral("sans-serif")};
}

} // namespace

QFont classicFont(const QString& family, int pixelHeight, bool bold)
{
    QFont font;
    QStringList families{family};
    for (const QString& other : substitutes(family)) {
        if (!families.contains(other))
            families << other;
    }
    font.setFamilies(families);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}
