/*
 * Wraps each change of the settings file in a fresh read and a save, and words the messages for
 * the user. Both methods share m_told, so whichever first meets a foreign file uses up the one
 * notice.
 */
#include "SettingsFile.h"

#include "IniFile.h"

#include <QDir>

#include <utility>

namespace corvane {

namespace {

QString notOursText(const IniFile& ini)
{
    return QStringLiteral("%1 is not this program's settings file (%2)")
        .arg(QDir::toNativeSeparators(ini.path()), ini.whyNotOurs());
}

} // namespace

QString SettingsFile::untoldNotOurs(const IniFile& ini)
{
    // The order matters: m_told is set only once the file proves not ours.
    if (!ini.notOurs() || std::exchange(m_told, true))
        return {};
    return notOursText(ini);
}

SettingsWrite SettingsFile::write(const std::function<void(IniFile& ini)>& change)
{
    IniFile ini(m_path);
    if (ini.notOurs())
        return {SettingsWrite::Outcome::NotOurs, notOursText(ini), !std::exchange(m_told, true)};
    change(ini);
    if (const QString reason = ini.save(); !reason.isEmpty())
        return {SettingsWrite::Outcome::Failed, settingsWriteFailed(reason)};
    return {};
}

QString settingsWriteFailed(const QString& reason)
{
    return QStringLiteral("Failed to write value to INI file: ") + reason;
}

} // namespace corvane
