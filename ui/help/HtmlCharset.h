#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace corvane::ui {

// Decoding HTML written in Windows-1252, without relying on the platform's codecs: a Qt built
// without ICU cannot decode "windows-1252" by name and would show its curly quotes as
// replacement characters.

// The charset a document declares in its first 1024 bytes ("charset=..." in a meta tag),
// lower case; empty when it declares none.
QByteArray declaredHtmlCharset(QByteArrayView html);

// Whether a charset label means Windows-1252. Browsers read "iso-8859-1", "latin1" and
// "us-ascii" as Windows-1252 too, so those count.
bool isWindows1252Label(QByteArrayView label);

} // namespace corvane::ui
