#include "SettingsFolder.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace corvane {

namespace {

// Whether a new file can be made in `dir`: tried, as permissions alone do not tell (the
// superuser, read-only mounts, /proc).
bool takesNewFiles(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".Corvane-XXXXXX")));
    return probe.open();
}

} // namespace

QString settingsFolder(const QString& programDir, const QString& userConfigDir)
{
    const QString ini = QDir(programDir).filePath(QStringLiteral("Corvane.ini"));
    if ((IniFile(ini).found() && QFileInfo(ini).isWritable()) || takesNewFiles(programDir))
        return programDir;
    QDir().mkpath(userConfigDir);
    return userConfigDir;
}

QString settingsFolder(const QString& programDir)
{
    return settingsFolder(programDir,
                          QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
}

} // namespace corvane
