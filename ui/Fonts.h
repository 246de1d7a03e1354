#pragma once

#include <QFont>
#include <QString>

// A font of one of the classic Windows families ("MS Sans Serif", "Arial", "Times New Roman",
// "Tahoma", "Courier New"), sized by its character height in pixels. Where the family is not
// installed, a metric-compatible one takes its place (Liberation Sans, Serif or Mono).
QFont classicFont(const QString& family, int pixelHeight, bool bold = false);
