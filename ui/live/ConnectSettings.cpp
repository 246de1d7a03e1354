/*
 * Loads and saves the connection settings in one INI section and puts port settings into words.
 * Numbers are checked against a range and named choices go through spelling tables, which reading,
 * writing and the description share, so a written choice is recognised when read back. A value
 * that fails its check leaves the default of ConnectSettings in place, so reading reports no
 * errors.
 */
#include "ConnectSettings.h"

#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace corvane::ui {

namespace {

// One setting's values as the file spells them.
template <typename T> using Spellings = std::initializer_list<std::pair<T, const char*>>;

// The order matters: describePortSettings uses an entry's position here as the index into its
// parity letters, so both must change together.
const Spellings<QSerialPort::Parity> paritySpellings = {{QSerialPort::NoParity, "None"},
                                                        {QSerialPort::EvenParity, "Even"},
                                                        {QSerialPort::OddParity, "Odd"},
                                                        {QSerialPort::MarkParity, "Mark"},
                                                        {QSerialPort::SpaceParity, "Space"}};
const Spellings<QSerialPort::StopBits> stopBitsSpellings = {
    {QSerialPort::OneStop, "1"}, {QSerialPort::OneAndHalfStop, "1.5"}, {QSerialPort::TwoStop, "2"}};
const Spellings<QSerialPort::FlowControl> flowSpellings = {
    {QSerialPort::NoFlowControl, "None"},
    {QSerialPort::HardwareControl, "RTS/CTS"},
    {QSerialPort::SoftwareControl, "XON/XOFF"}};
const Spellings<LineEnding> enterSpellings = {
    {LineEnding::Cr, "CR"}, {LineEnding::Lf, "LF"}, {LineEnding::CrLf, "CRLF"}};
const Spellings<BackspaceKey> backspaceSpellings = {{BackspaceKey::Bs, "BS"},
                                                    {BackspaceKey::Del, "DEL"}};

// Matches the trimmed text without regard to case, so " even " is read as Even. A missing key
// reads as empty text, matches no spelling and gives the fallback, just as an unknown word does.
template <typename T>
T readChoice(const corvane::IniFile& ini, const char* key, Spellings<T> spellings, T fallback)
{
    const QString text = ini.readString(connectSettingsSection, key, QString()).trimmed();
    for (const auto& [value, spelling] : spellings) {
        if (text.compare(QLatin1String(spelling), Qt::CaseInsensitive) == 0)
            return value;
    }
    return fallback;
}

// A value that is not in the table writes nothing, so a new enum value needs a spelling before it
// can be saved.
template <typename T>
void writeChoice(corvane::IniFile& ini, const char* key, Spellings<T> spellings, T value)
{
    for (const auto& [choice, spelling] : spellings) {
        if (choice == value)
            ini.writeString(connectSettingsSection, key, QString::fromLatin1(spelling));
    }
}

template <typename T> QString spellingOf(Spellings<T> spellings, T value)
{
    for (const auto& [choice, spelling] : spellings) {
        if (choice == value)
            return QString::fromLatin1(spelling);
    }
    return {};
}

// Prefers the last used folder if it still exists. A relative one is refused, since its meaning
// would change with the current directory. Next comes the documents folder, and the home folder if
// that is unset or not there.
QString defaultLogFolder(const QString& lastDir)
{
    const QFileInfo last(lastDir);
    if (!lastDir.isEmpty() && last.isAbsolute() && last.isDir())
        return QDir::cleanPath(last.absoluteFilePath());
    // A system without a documents folder (a bare Linux account) gets the home folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() || !QFileInfo(documents).isDir() ? QDir::homePath() : documents;
}

} // namespace

// Built once on first use, so the returned reference stays valid between calls.
const QList<qint32>& commonBaudRates()
{
    static const QList<qint32> rates = {1200,  2400,  4800,   9600,  19200,
                                        38400, 57600, 115200, 230400};
    return rates;
}

ConnectSettings readConnectSettings(const corvane::IniFile& ini, const QString& lastDir)
{
    ConnectSettings settings;
    const char* section = connectSettingsSection;
    settings.portName = ini.readString(section, "Port", QString());
    settings.portSerialNumber = ini.readString(section, "PortSerialNumber", QString());
    // Zero and negative rates are ignored and the default stays.
    if (const int baud = ini.readInteger(section, "Baud", settings.baudRate); baud > 0)
        settings.baudRate = baud;
    // The enum values of QSerialPort::DataBits equal the bit counts, so a number from 5 to 8 can
    // be cast directly; 9 would name no enum value and is ignored.
    if (const int bits = ini.readInteger(section, "DataBits", 8); bits >= 5 && bits <= 8)
        settings.dataBits = static_cast<QSerialPort::DataBits>(bits);
    settings.parity = readChoice(ini, "Parity", paritySpellings, settings.parity);
    settings.stopBits = readChoice(ini, "StopBits", stopBitsSpellings, settings.stopBits);
    settings.flowControl = readChoice(ini, "FlowControl", flowSpellings, settings.flowControl);
    settings.enter = readChoice(ini, "Enter", enterSpellings, settings.enter);
    settings.localEcho = ini.readInteger(section, "LocalEcho", 0) != 0;
    settings.backspace = readChoice(ini, "Backspace", backspaceSpellings, settings.backspace);
    settings.logFolder = ini.readString(section, "LogDir", defaultLogFolder(lastDir));
    if (const int quiet = ini.readInteger(section, "QuietMs", settings.quietMs); quiet > 0)
        settings.quietMs = quiet;
    return settings;
}

// Key names and value forms must stay in step with readConnectSettings, or a saved setting falls
// back to its default on the next read.
void writeConnectSettings(corvane::IniFile& ini, const ConnectSettings& settings)
{
    const char* section = connectSettingsSection;
    ini.writeString(section, "Port", settings.portName);
    ini.writeString(section, "PortSerialNumber", settings.portSerialNumber);
    ini.writeInteger(section, "Baud", settings.baudRate);
    ini.writeInteger(section, "DataBits", static_cast<int>(settings.dataBits));
    writeChoice(ini, "Parity", paritySpellings, settings.parity);
    writeChoice(ini, "StopBits", stopBitsSpellings, settings.stopBits);
    writeChoice(ini, "FlowControl", flowSpellings, settings.flowControl);
    writeChoice(ini, "Enter", enterSpellings, settings.enter);
    ini.writeInteger(section, "LocalEcho", settings.localEcho ? 1 : 0);
    writeChoice(ini, "Backspace", backspaceSpellings, settings.backspace);
    ini.writeString(section, "LogDir", settings.logFolder);
    ini.writeInteger(section, "QuietMs", settings.quietMs);
}

QByteArray lineEndingBytes(LineEnding ending)
{
    switch (ending) {
    case LineEnding::Cr:
        return QByteArrayLiteral("\r");
    case LineEnding::Lf:
        return QByteArrayLiteral("\n");
    case LineEnding::CrLf:
        return QByteArrayLiteral("\r\n");
    }
    // Reached only by a value outside the enum, which is sent as CR.
    return QByteArrayLiteral("\r");
}

// Gives the usual short form: 9600 baud, 8 data bits, no parity and one stop bit become "9600
// 8N1", and hardware flow control makes that "9600 8N1 RTS/CTS". No flow control adds nothing.
QString describePortSettings(const ConnectSettings& settings)
{
    static constexpr std::array<char, 5> parityLetters = {'N', 'E', 'O', 'M', 'S'};
    // Counts up to the entry of the parity: Even is second, so the index is 1 and the letter E. If
    // no entry matches, the count ends at 5, and the remainder by 5 below keeps the index inside
    // the array.
    int parityIndex = 0;
    for (const auto& [value, spelling] : paritySpellings) {
        if (value == settings.parity)
            break;
        ++parityIndex;
    }
    QString text = QStringLiteral("%1 %2%3%4")
                       .arg(settings.baudRate)
                       .arg(static_cast<int>(settings.dataBits))
                       .arg(QLatin1Char(parityLetters[static_cast<std::size_t>(parityIndex % 5)]))
                       .arg(spellingOf(stopBitsSpellings, settings.stopBits));
    if (settings.flowControl != QSerialPort::NoFlowControl)
        text += u' ' + spellingOf(flowSpellings, settings.flowControl);
    return text;
}

} // namespace corvane::ui
