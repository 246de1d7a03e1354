#include "IniFile.h"

#include "DurableWrite.h"
#include "UserFacingError.h"
#include "WriteOver.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

// Plain 8-bit storage: the file keeps the bytes it is given, as a Windows profile file does.
// Header-only use; Debian's header keeps its templates behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <string>

namespace corvane {

namespace {

constexpr char writeFailed[] = "Failed to write value to INI file";

// The message with the system's reason, such as "No space left on device".
std::string writeFailedBecause(const QString& reason)
{
    return std::string(writeFailed) + ": " + reason.toStdString();
}

// The UTF-16 byte order a file's first two bytes mark, if any.
std::optional<QStringConverter::Encoding> utf16Mark(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

} // namespace

struct IniFile::Data
{
    CSimpleIniA ini{false, false, false}; // 8-bit, one value per key, no multi-line values
    // Set for a UTF-16 file: its text is kept as UTF-8 meanwhile, and written back in the
    // same byte order with the mark.
    std::optional<QStringConverter::Encoding> utf16;

    QString decode(const char* value) const
    {
        return utf16 ? QString::fromUtf8(value) : QString::fromLocal8Bit(value);
    }
    QByteArray encode(const QString& value) const
    {
        return utf16 ? value.toUtf8() : value.toLocal8Bit();
    }
};

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    m_data->ini.SetSpaces(false);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = file.readAll();
    m_data->utf16 = utf16Mark(bytes);
    if (m_data->utf16) {
        QStringDecoder decoder(*m_data->utf16, QStringConverter::Flag::ConvertInitialBom);
        bytes = QString(decoder.decode(bytes.sliced(2))).toUtf8();
    }
    // The parser stops at a NUL; a file that holds one (a crash may leave a run of them) is
    // read on past it, the NUL ending a line.
    bytes.replace('\0', '\n');
    if (m_data->ini.LoadData(bytes.constData(), static_cast<size_t>(bytes.size())) < 0)
        m_data->ini.Reset();
}

IniFile::~IniFile() = default;

int IniFile::readInteger(const char* section, const char* key, int defaultValue) const
{
    const char* value = m_data->ini.GetValue(section, key, nullptr);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = QByteArray(value).trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

QString IniFile::readString(const char* section, const char* key, const QString& defaultValue) const
{
    const char* value = m_data->ini.GetValue(section, key, nullptr);
    if (!value || !*value)
        return defaultValue;
    return m_data->decode(value);
}

std::optional<QByteArray> IniFile::readStored(const char* section, const char* key) const
{
    const char* value = m_data->ini.GetValue(section, key, nullptr);
    if (!value)
        return std::nullopt;
    return QByteArray(value);
}

void IniFile::writeInteger(const char* section, const char* key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeString(const char* section, const char* key, const QString& value)
{
    writeStored(section, key, m_data->encode(value));
}

void IniFile::writeStored(const char* section, const char* key, const QByteArray& stored)
{
    if (m_data->ini.SetValue(section, key, stored.constData()) < 0)
        throw UserFacingError(writeFailed);
}

void IniFile::save()
{
    std::string text;
    if (m_data->ini.Save(text) < 0)
        throw UserFacingError(writeFailed);
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    if (m_data->utf16) {
        QStringEncoder encoder(*m_data->utf16, QStringConverter::Flag::WriteBom);
        bytes = encoder.encode(QString::fromUtf8(bytes));
    }
    DurableSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        if (const QString reason = file.commitWhole(); !reason.isEmpty())
            throw UserFacingError(writeFailedBecause(reason));
        return;
    }
    // No new file can be made in the folder (read-only, or out of file entries), but the file
    // itself may be writable.
    if (!QFileInfo(m_path).isFile())
        throw UserFacingError(writeFailed);
    if (const QString reason = writeOver(m_path, bytes); !reason.isEmpty())
        throw UserFacingError(writeFailedBecause(reason));
}

} // namespace corvane
