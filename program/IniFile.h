#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// A settings file in the plain INI layout that a Windows profile reader and a person can read:
// "[Section]" lines and "name=value" lines. It is read as the Windows profile functions read
// one: section and key names in any case, the first section of a name and the first key of a
// name in it count, backslashes are as they are, a NUL byte ends a line rather than the file.
// Writing changes only the lines of the keys written (or adds them); every other line, with its
// line end, stays byte for byte, whatever it holds (comments, other sections, later duplicates,
// bytes that are no text). Values are 8-bit text in the system code page; a file that begins
// with a UTF-16 byte order mark is UTF-16, and one with the UTF-8 mark UTF-8.
//
// Whether the file at the path is this program's settings file at all is decided here, once
// for every reader and writer: a regular file of at most largestSettingsFile bytes, or none.
class IniFile
{
public:
    // A settings file holds a few lines: a file larger than this is not ours (some other
    // program's file under the same name), and none of it is read.
    static constexpr qint64 largestSettingsFile = qint64{1} << 20;

    // Reads the file, never waiting for it (a FIFO). A missing file reads as an empty one; so
    // does one that cannot be read, and one that is not ours (whyNotOurs() tells).
    explicit IniFile(QString path);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    const QString& path() const { return m_path; }

    // A missing, empty or non-integer value reads as the default.
    int readInteger(const char* section, const char* key, int defaultValue) const;
    // A missing or empty value reads as the default.
    QString readString(const char* section, const char* key, const QString& defaultValue) const;
    // The value exactly as stored, for one that may not survive the round trip through a
    // QString (a folder name that is not valid in the code page); nothing when it is missing.
    std::optional<QByteArray> readStored(const char* section, const char* key) const;

    // Why what stands at the path is not this program's settings file ("it is a FIFO", "it is
    // larger than 1 MiB"): nothing of it was read, and it is never to be written. Empty for a
    // settings file, and when there is none.
    QString whyNotOurs() const { return m_whyNotOurs; }
    bool notOurs() const { return !m_whyNotOurs.isEmpty(); }
    // Whether a settings file was there, and read.
    bool found() const;

    // Change the file in memory; save() writes it.
    void writeInteger(const char* section, const char* key, int value);
    void writeString(const char* section, const char* key, const QString& value);
    // Writes back a value that readStored gave, unchanged.
    void writeStored(const char* section, const char* key, const QByteArray& stored);

    // Writes the whole file through a temporary file beside it, so a crash or a full disk never
    // leaves half a file; writes over the old contents in place when the folder is read-only
    // but the file is writable (see writeOver). Returns an empty text when it is written, else
    // the reason it is not (the system's, such as "No space left on device"); the old file then
    // stays as it was. A file that is not ours, or that could not be read (and so could not be
    // kept whole), is never written, nor one that would grow larger than largestSettingsFile.
    QString save();

private:
    struct Data;
    QString m_path;
    std::unique_ptr<Data> m_data;
    QString m_whyNotOurs;
    QString m_whyUnread; // a settings file that could not be read
};

} // namespace corvane
