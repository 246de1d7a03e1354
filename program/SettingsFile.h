#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace corvane {

class IniFile;

// How writing the settings file ended.
struct SettingsWrite
{
    enum class Outcome
    {
        Written,
        NotOurs, // what stands there is not the settings file: left as it is
        Failed,  // the old file stays as it was
    };
    Outcome outcome = Outcome::Written;
    // NotOurs: "<path> is not this program's settings file (it is a FIFO)"; Failed: the error
    // "Failed to write value to INI file: " and the reason.
    QString message;
    // NotOurs: the user has not been told so in this run; telling them is now the caller's.
    bool untold = false;
};

// The program's settings file over one run: its path, and whether the user has been told that
// what stands there is not it (said once a run, whoever finds it first: the window at its
// start, Connect, the window at its end).
class SettingsFile
{
public:
    explicit SettingsFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }

    // When `ini`, read from path(), is not this program's settings file and the user has not
    // been told in this run: that fact ("<path> is not this program's settings file (...)"),
    // and from now on the user counts as told. Else an empty text.
    QString untoldNotOurs(const IniFile& ini);

    // Reads the file as it is now, lets `change` write its keys, and saves it, keeping all the
    // rest. Never throws for a file that cannot be written: the outcome says.
    SettingsWrite write(const std::function<void(IniFile& ini)>& change);

private:
    QString m_path;
    bool m_told = false;
};

// "Failed to write value to INI file: " and `reason`.
QString settingsWriteFailed(const QString& reason);

} // namespace corvane
