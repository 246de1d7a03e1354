#include "IniFile.h"

#include "UserFacingError.h"
#include "WriteOver.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Plain 8-bit storage: the file keeps the bytes it is given, as a Windows profile file does.
// Header-only use; Debian's header keeps its templates behind SI_IMPLEMENTATION.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <string>

namespace corvane {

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
    if (file.size() > largestSettingsFile) {
        m_notOurs = true;
        return;
    }
    const QByteArray bytes = file.read(largestSettingsFile);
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
        throw UserFacingError("Failed to write value to INI file");
}

void IniFile::save()
{
    std::string text;
    if (m_data->ini.Save(text) < 0)
        throw UserFacingError("Failed to write value to INI file");
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        if (file.write(bytes) != bytes.size() || !file.commit())
            throw UserFacingError("Failed to write value to INI file");
        return;
    }
    // No new file can be made in the folder (read-only), but the file itself may be writable.
    if (!QFileInfo(m_path).isFile() || !writeOver(m_path, bytes))
        throw UserFacingError("Failed to write value to INI file");
}

} // namespace corvane
