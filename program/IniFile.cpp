#include "IniFile.h"

#include "DurableWrite.h"
#include "RegularFile.h"
#include "WriteOver.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <utility>

namespace corvane {

namespace {

enum class Encoding
{
    Local8Bit, // the system code page, as a Windows profile file is
    Utf8,      // marked so
    Utf16LE,   // marked so, as Windows writes a "Unicode" profile file
    Utf16BE,
};

// The unit that ends a line: LF, CR (CR LF counts as one end) or NUL.
bool endsLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\0';
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// [from, to) without the spaces and tabs at either end.
std::pair<qsizetype, qsizetype> trimmed(QStringView text, qsizetype from, qsizetype to)
{
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return {from, to};
}

// One line of the file: its text [from, to), then its line end up to `next`.
struct LineSpan
{
    qsizetype from = 0;
    qsizetype to = 0;
    qsizetype next = 0;

    bool hasEnd() const { return next > to; }
};

LineSpan lineAt(QStringView units, qsizetype from)
{
    qsizetype to = from;
    while (to < units.size() && !endsLine(units[to]))
        ++to;
    qsizetype next = to;
    if (to < units.size()) {
        next = to + 1;
        if (units[to] == u'\r' && next < units.size() && units[next] == u'\n')
            ++next;
    }
    return {from, to, next};
}

bool isBlankLine(QStringView text)
{
    const auto [from, to] = trimmed(text, 0, text.size());
    return from == to;
}

// The name of the section a line opens: "[Name]", spaces and tabs around either.
std::optional<QStringView> sectionOf(QStringView text)
{
    const auto [from, to] = trimmed(text, 0, text.size());
    if (from == to || text[from] != u'[')
        return std::nullopt;
    const qsizetype close = text.indexOf(u']', from + 1);
    if (close < 0 || close >= to)
        return std::nullopt;
    const auto [nameFrom, nameTo] = trimmed(text, from + 1, close);
    return text.sliced(nameFrom, nameTo - nameFrom);
}

// A "name=value" line: the name, and where the value lies in the line.
struct KeyLine
{
    QStringView name;
    qsizetype valueFrom = 0;
    qsizetype valueTo = 0;
};

std::optional<KeyLine> keyOf(QStringView text)
{
    const auto [from, to] = trimmed(text, 0, text.size());
    if (from == to || text[from] == u';' || text[from] == u'#' || text[from] == u'[')
        return std::nullopt;
    const qsizetype equals = text.indexOf(u'=', from);
    if (equals < 0 || equals >= to)
        return std::nullopt;
    const auto [nameFrom, nameTo] = trimmed(text, from, equals);
    if (nameFrom == nameTo)
        return std::nullopt;
    const auto [valueFrom, valueTo] = trimmed(text, equals + 1, text.size());
    return KeyLine{text.sliced(nameFrom, nameTo - nameFrom), valueFrom, valueTo};
}

bool sameName(QStringView name, const char* wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

} // namespace

// The file is held as its units (bytes, or UTF-16 code units) one character each, however
// they would decode: what is not changed goes back byte for byte.
struct IniFile::Data
{
    Encoding encoding = Encoding::Local8Bit;
    QByteArray mark;    // the byte order mark the file begins with
    QString units;      // the rest, one character per unit
    QByteArray tail;    // a last odd byte of a UTF-16 file
    QString newLineEnd; // for lines this program adds: the file's own
    bool existed = false;

    bool utf16() const { return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE; }

    QString unitsOf(QByteArrayView bytes) const
    {
        if (!utf16())
            return QString::fromLatin1(bytes);
        QString text(bytes.size() / 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const auto first = static_cast<unsigned char>(bytes[2 * i]);
            const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
            text[i] = QChar(encoding == Encoding::Utf16LE ? char16_t(first | second << 8)
                                                          : char16_t(first << 8 | second));
        }
        return text;
    }

    QByteArray bytesOf(QStringView text) const
    {
        if (!utf16())
            return text.toLatin1();
        QByteArray bytes(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t unit = text[i].unicode();
            const auto low = static_cast<char>(unit & 0xFF);
            const auto high = static_cast<char>(unit >> 8);
            bytes[2 * i] = encoding == Encoding::Utf16LE ? low : high;
            bytes[2 * i + 1] = encoding == Encoding::Utf16LE ? high : low;
        }
        return bytes;
    }

    // What the bytes of an 8-bit file's values are in.
    QStringConverter::Encoding byteEncoding() const
    {
        return encoding == Encoding::Utf8 ? QStringConverter::Utf8 : QStringConverter::System;
    }

    // A value's units as text, and text as a value's units.
    QString decode(QStringView value) const
    {
        if (utf16())
            return value.toString();
        QStringDecoder decoder(byteEncoding());
        return decoder.decode(value.toLatin1());
    }
    QString encode(const QString& value) const
    {
        if (utf16())
            return value;
        QStringEncoder encoder(byteEncoding());
        return QString::fromLatin1(QByteArray(encoder.encode(value)));
    }

    void take(const QByteArray& file)
    {
        existed = true;
        QByteArrayView body = file;
        if (file.startsWith("\xFF\xFE"))
            encoding = Encoding::Utf16LE;
        else if (file.startsWith("\xFE\xFF"))
            encoding = Encoding::Utf16BE;
        else if (file.startsWith("\xEF\xBB\xBF"))
            encoding = Encoding::Utf8;
        mark = file.first(encoding == Encoding::Local8Bit ? 0 : encoding == Encoding::Utf8 ? 3 : 2);
        body = body.sliced(mark.size());
        if (utf16() && body.size() % 2 != 0) {
            tail = body.last(1).toByteArray();
            body.chop(1);
        }
        units = unitsOf(body);
        for (qsizetype at = 0; at < units.size();) {
            const LineSpan line = lineAt(units, at);
            if (line.hasEnd() && units[line.to] != u'\0') {
                newLineEnd = units.sliced(line.to, line.next - line.to);
                break;
            }
            at = line.next;
        }
    }

    QByteArray compose() const { return mark + bytesOf(units) + tail; }

    QString lineEnd() const
    {
        if (!newLineEnd.isEmpty())
            return newLineEnd;
#ifdef Q_OS_WIN
        return QStringLiteral("\r\n");
#else
        return QStringLiteral("\n");
#endif
    }

    QStringView textOf(const LineSpan& line) const
    {
        return QStringView(units).sliced(line.from, line.to - line.from);
    }

    // The line that opens the first section of that name.
    std::optional<LineSpan> findSection(const char* section) const
    {
        for (qsizetype at = 0; at < units.size();) {
            const LineSpan line = lineAt(units, at);
            const std::optional<QStringView> name = sectionOf(textOf(line));
            if (name && sameName(*name, section))
                return line;
            at = line.next;
        }
        return std::nullopt;
    }

    // Where the first `key` of the first section `section` is: its line, and the key in it.
    // Without that key, the line a new one goes after: the section's last key (a comment or
    // blank line below it may belong to the next section), else its header. Nothing without
    // the section.
    struct KeyPlace
    {
        LineSpan line;
        std::optional<KeyLine> key;
    };
    std::optional<KeyPlace> place(const char* section, const char* key) const
    {
        const std::optional<LineSpan> header = findSection(section);
        if (!header)
            return std::nullopt;
        KeyPlace place{*header, std::nullopt};
        for (qsizetype at = header->next; at < units.size();) {
            const LineSpan line = lineAt(units, at);
            const QStringView text = textOf(line);
            if (sectionOf(text))
                break;
            if (const std::optional<KeyLine> found = keyOf(text)) {
                if (sameName(found->name, key))
                    return KeyPlace{line, found};
                place.line = line;
            }
            at = line.next;
        }
        return place;
    }

    // The value of the first `key` in the first section `section`, as units.
    std::optional<QStringView> find(const char* section, const char* key) const
    {
        const std::optional<KeyPlace> found = place(section, key);
        if (!found || !found->key)
            return std::nullopt;
        return textOf(found->line)
            .sliced(found->key->valueFrom, found->key->valueTo - found->key->valueFrom);
    }

    // Sets the first `key` of the first section `section` to `value` (units): its line keeps all
    // before the value. A missing key is added in its place (see place()), a missing section at
    // the end of the file.
    void set(const char* section, const char* key, const QString& value)
    {
        const QString end = lineEnd();
        const QString keyLine = QString::fromLatin1(key) + QLatin1Char('=') + value;
        const std::optional<KeyPlace> found = place(section, key);
        if (found && found->key) {
            const LineSpan& line = found->line;
            units.replace(line.from + found->key->valueFrom,
                          line.to - line.from - found->key->valueFrom, value);
        } else if (found) {
            const LineSpan& after = found->line;
            units.insert(after.next, (after.hasEnd() ? QString() : end) + keyLine + end);
        } else {
            QString added;
            if (!units.isEmpty()) {
                LineSpan last;
                for (qsizetype at = 0; at < units.size(); at = last.next)
                    last = lineAt(units, at);
                if (!last.hasEnd())
                    added += end;
                if (!isBlankLine(textOf(last)))
                    added += end; // a blank line before the new section
            }
            units += added + QLatin1Char('[') + QString::fromLatin1(section) + QLatin1Char(']') +
                     end + keyLine + end;
        }
    }
};

IniFile::IniFile(QString path) : m_path(std::move(path)), m_data(std::make_unique<Data>())
{
    QFile file;
    const RegularFileOpen opened = openRegularFile(file, m_path);
    switch (opened.outcome) {
    case RegularFileOpen::Outcome::Missing:
        return;
    case RegularFileOpen::Outcome::NotRegular:
        m_whyNotOurs = opened.reason;
        return;
    case RegularFileOpen::Outcome::Failed:
        m_whyUnread = opened.reason;
        return;
    case RegularFileOpen::Outcome::Opened:
        break;
    }
    const QString tooLarge = QStringLiteral("it is larger than 1 MiB");
    if (file.size() > largestSettingsFile) {
        m_whyNotOurs = tooLarge;
        return;
    }
    // One byte more than a settings file may hold tells one that grew meanwhile.
    const QByteArray bytes = file.read(largestSettingsFile + 1);
    if (file.error() != QFileDevice::NoError) {
        m_whyUnread = file.errorString();
        return;
    }
    if (bytes.size() > largestSettingsFile) {
        m_whyNotOurs = tooLarge;
        return;
    }
    m_data->take(bytes);
}

IniFile::~IniFile() = default;

bool IniFile::found() const
{
    return m_data->existed;
}

int IniFile::readInteger(const char* section, const char* key, int defaultValue) const
{
    const std::optional<QStringView> value = m_data->find(section, key);
    if (!value)
        return defaultValue;
    bool ok = false;
    const int number = value->toInt(&ok, 10);
    return ok ? number : defaultValue;
}

QString IniFile::readString(const char* section, const char* key, const QString& defaultValue) const
{
    const std::optional<QStringView> value = m_data->find(section, key);
    if (!value || value->isEmpty())
        return defaultValue;
    return m_data->decode(*value);
}

std::optional<QByteArray> IniFile::readStored(const char* section, const char* key) const
{
    const std::optional<QStringView> value = m_data->find(section, key);
    if (!value)
        return std::nullopt;
    return m_data->bytesOf(*value);
}

void IniFile::writeInteger(const char* section, const char* key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeString(const char* section, const char* key, const QString& value)
{
    m_data->set(section, key, m_data->encode(value));
}

void IniFile::writeStored(const char* section, const char* key, const QByteArray& stored)
{
    m_data->set(section, key, m_data->unitsOf(stored));
}

QString IniFile::save()
{
    if (notOurs())
        return m_whyNotOurs;
    if (!m_whyUnread.isEmpty())
        return m_whyUnread; // what it holds is not known, so it cannot be kept
    const QByteArray bytes = m_data->compose();
    // Never one that the next start would not take for the settings file.
    if (bytes.size() > largestSettingsFile)
        return QStringLiteral("it would be larger than 1 MiB");
    DurableSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        return file.commitWhole();
    }
    // No new file can be made in the folder (read-only, or out of file entries), but the file
    // itself may be writable.
    if (!m_data->existed)
        return file.errorString();
    return writeOver(m_path, bytes);
}

} // namespace corvane
