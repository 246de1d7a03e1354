#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// A settings file in the plain INI layout that a Windows profile reader and a person can read:
// "[Section]" lines and "name=value" lines, backslashes as they are, other sections, keys and
// comments kept when the file is written back. Values are 8-bit text in the system code page;
// a file that begins with a UTF-16 byte order mark is read as UTF-16 and written back so, with
// its mark, as a Windows profile file is. A NUL byte ends a line, not the file.
class IniFile
{
public:
    // A settings file holds a few lines: a file larger than this is not ours (some other
    // program's file under the same name), and none of it is read.
    static constexpr qint64 largestSettingsFile = qint64{1} << 20;

    // Reads the file; a missing or unreadable file reads as an empty one, and so does one
    // larger than largestSettingsFile, which notOurs() then tells.
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // A missing, empty or non-integer value reads as the default.
    int readInteger(const char* section, const char* key, int defaultValue) const;
    // A missing or empty value reads as the default.
    QString readString(const char* section, const char* key, const QString& defaultValue) const;
    // The value exactly as stored, for one that may not survive the round trip through a
    // QString (a folder name that is not valid in the code page); nothing when it is missing.
    std::optional<QByteArray> readStored(const char* section, const char* key) const;

    // True when the file was larger than largestSettingsFile: it was not read, and it is not to
    // be written over.
    bool notOurs() const { return m_notOurs; }

    // Change the file in memory; save() writes it.
    void writeInteger(const char* section, const char* key, int value);
    void writeString(const char* section, const char* key, const QString& value);
    // Writes back a value that readStored gave, unchanged.
    void writeStored(const char* section, const char* key, const QByteArray& stored);

    // Writes the whole file through a temporary file beside it, so a crash or a full disk never
    // leaves half a file; writes over the old contents in place when the folder is read-only
    // but the file is writable (see writeOver). Throws
    // UserFacingError("Failed to write value to INI file") when it cannot be written, followed
    // by ": " and the system's reason when the writing itself failed; the old file then stays.
    void save();

private:
    struct Data;
    QString m_path;
    std::unique_ptr<Data> m_data;
    bool m_notOurs = false;
};

} // namespace corvane
