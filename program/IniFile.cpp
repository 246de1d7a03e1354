#include "IniFile.h"

#include "DurableWrite.h"
#include "UserFacingError.h"
#include "WriteOver.h"

#include <QFile>
#include <QFileInfo>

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

} // namespace

struct IniFile::Data
{
    CSimpleIniA ini{false, false, false}; // 8-bit, one value per key, no multi-line values
};

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    m_data->ini.SetSpaces(false);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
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
    return QString::fromLocal8Bit(value);
}

void IniFile::writeInteger(const char* section, const char* key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeString(const char* section, const char* key, const QString& value)
{
    const QByteArray bytes = value.toLocal8Bit();
    if (m_data->ini.SetValue(section, key, bytes.constData()) < 0)
        throw UserFacingError(writeFailed);
}

void IniFile::save()
{
    std::string text;
    if (m_data->ini.Save(text) < 0)
        throw UserFacingError(writeFailed);
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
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
