#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <filesystem>

namespace corvane::ui {

// A path the window has (chosen, typed, dropped) as the standard library and the system calls
// take it: the wide name on Windows; elsewhere the name's bytes as the file system has them.
inline std::filesystem::path nativeFilePath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace corvane::ui
