#pragma once

#include <QString>

namespace corvane {

// The folder that holds the settings file "Corvane.ini" and the help document "Corvane.htm".
// The program's own folder whenever it can hold them: the folder takes new files (a portable
// folder, as unzipped: exactly as ever), or it holds a writable settings file (see IniFile:
// not a FIFO, nor another program's file over 1 MiB). Otherwise, as in a system-wide install,
// `userConfigDir` (created when missing).
QString settingsFolder(const QString& programDir, const QString& userConfigDir);

// The same with the user's configuration folder (QStandardPaths::AppConfigLocation).
QString settingsFolder(const QString& programDir);

} // namespace corvane
