#include "ServiceRecorder.h"

#include "CaptureHasher.h"
#include "DeltaChart.h"
#include "NativeFilePath.h"
#include "NoteTexts.h"
#include "RecordContent.h"
#include "RecordPdf.h"
#include "UiTexts.h"

#include "CaptureReader.h"
#include "CaptureText.h"
#include "Data.h"
#include "DurableWrite.h"
#include "GrowingCaptureText.h"
#include "OffsetCalculation.h"
#include "ShownCapture.h"
#include "UserFacingError.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <stdexcept>
#include <string>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace corvane::ui {

namespace {

// How long after a load the capture's hash starts: a large capture is shown first.
constexpr int hashDelayMs = 1000;

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

#ifdef Q_OS_WIN
// The volume and file number of an existing file, which every name of it shares.
std::optional<BY_HANDLE_FILE_INFORMATION> fileIdentity(const QString& path)
{
    const HANDLE file = CreateFileW(nativeFilePath(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    // Some network servers give every file the number 0: no identity then.
    if (!known || (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0))
        return std::nullopt;
    return info;
}
#endif

// Whether an existing file is `capture` under this or another name: a short name, a mapped
// drive and its network path, or a substituted drive spell one file differently on Windows.
bool isCaptureFile(const QFileInfo& target, const QString& capture)
{
    if (target == QFileInfo(capture))
        return true;
#ifdef Q_OS_WIN
    const auto a = fileIdentity(target.filePath());
    const auto b = fileIdentity(capture);
    return a && b && a->dwVolumeSerialNumber == b->dwVolumeSerialNumber &&
           a->nFileIndexHigh == b->nFileIndexHigh && a->nFileIndexLow == b->nFileIndexLow;
#else
    return false;
#endif
}

bool hasNumbers(ShownState state)
{
    return state == ShownState::Complete || state == ShownState::Provisional;
}

// What a record says below the results: the notes on its numbers, in the window's words, but
// for those it states in its fields or that speak of the screen (no record is saved of a table
// without numbers).
bool recordTells(NoteKind kind)
{
    if (followsTheTicks(kind)) // the results' own, and what a held line would make them
        return true;
    switch (kind) {
    case NoteKind::WritersUnchecked:
    case NoteKind::NotTheLastTable:
    case NoteKind::OpticalAppliedQuiet:
    case NoteKind::OpticalAppliedAtEnd:
    case NoteKind::OpticalMoved:
    case NoteKind::OpticalPassedOn:
    case NoteKind::LogEndsInsideTable:
    case NoteKind::LogEndsInsideLine:
        return true;
    default:
        return false;
    }
}

} // namespace

ServiceRecorder::ServiceRecorder(QWidget* window, TdtmData& data, const ShownCapture& shown,
                                 QAbstractItemModel* rows, DeltaChart* chart)
    : QObject(window), m_window(window), m_data(data), m_shown(shown), m_rows(rows), m_chart(chart),
      m_saveAction(new QAction(QStringLiteral("Save Record..."), window)),
      m_hasher(new CaptureHasher(this)), m_hashDelay(new QTimer(this)), m_chooser(&chooseRecordFile)
{
    m_hashDelay->setSingleShot(true);
    m_hashDelay->setInterval(hashDelayMs);
    connect(m_hashDelay, &QTimer::timeout, this, [this] { m_hasher->start(hashedPart()); });
    m_saveAction->setObjectName(QStringLiteral("mniSaveRecord"));
    m_saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAction->setShortcutContext(Qt::WindowShortcut);
    connect(rows, &QAbstractItemModel::modelReset, this, &ServiceRecorder::updateAction);
    connect(rows, &QAbstractItemModel::rowsInserted, this, &ServiceRecorder::updateAction);
    connect(rows, &QAbstractItemModel::rowsRemoved, this, &ServiceRecorder::updateAction);
    connect(&shown, &ShownCapture::changed, this, &ServiceRecorder::shownChanged);
    connect(m_hasher, &CaptureHasher::hashed, this, [this](const QString& digest) {
        m_digest = digest;
        emit captureHashed(digest);
    });
    updateAction();
}

ServiceRecorder::~ServiceRecorder() = default;

void ServiceRecorder::updateAction()
{
    m_saveAction->setEnabled(hasNumbers(m_shown.state()) && m_rows->rowCount() > 0);
}

void ServiceRecorder::shownChanged()
{
    const ShownSource& source = m_shown.source();
    const bool numbers = hasNumbers(m_shown.state());
    const std::tuple<const void*, std::size_t, bool> hashed{
        numbers ? (source.growing ? static_cast<const void*>(source.growing.get())
                                  : static_cast<const void*>(source.text.get()))
                : nullptr,
        source.firstBytes, source.firstBytesOnly};
    if (hashed != m_hashed) {
        m_hashed = hashed;
        m_hashDelay->stop();
        m_hasher->cancel();
        m_digest.clear();
        // A session's bytes are hashed at once: the runs stay where they are while it grows,
        // and the text lives as long as the hash needs it. A file's hash waits until the
        // window has shown it; a save before then computes it.
        if (numbers && source.growing)
            m_hasher->start(hashedPart());
        else if (numbers)
            m_hashDelay->start();
    }
    updateAction();
}

QString ServiceRecorder::suggestedPath(const QDate& today) const
{
    const QFileInfo capture(m_shown.source().path);
    const QString folder = !m_recordDir.isEmpty() && QFileInfo(m_recordDir).isDir()
                               ? m_recordDir
                               : capture.absolutePath();
    return QDir(folder).filePath(capture.completeBaseName() + QStringLiteral("-record-") +
                                 today.toString(QStringLiteral("yyyy-MM-dd")) +
                                 QStringLiteral(".pdf"));
}

QString ServiceRecorder::whyNothingToSave() const
{
    if (m_saveAction->isEnabled())
        return {};
    const ShownSource& source = m_shown.source();
    switch (m_shown.state()) {
    case ShownState::Nothing:
        if (source.kind == ShownSource::Kind::None)
            return QStringLiteral("Nothing to save yet: open a capture log with Open Log first.");
        if (source.kind == ShownSource::Kind::Session)
            return QStringLiteral("Nothing to save yet: no complete cassette mapping table has "
                                  "arrived in this session.");
        [[fallthrough]]; // a session's log that held no table
    case ShownState::NoData:
        return QStringLiteral("Nothing to save: this capture has no cassette mapping data.");
    case ShownState::Complete:
    case ShownState::Provisional:
        return QStringLiteral("Nothing to save: the mapping table of this capture has no rows.");
    case ShownState::Failed:
        break;
    }
    return QStringLiteral("Nothing to save: the capture could not be read.");
}

QString ServiceRecorder::diskState() const
{
    const ShownSource& source = m_shown.source();
    const QFileInfo now(source.path);
    const QString nowText = QStringLiteral("now %1 bytes, modified %2")
                                .arg(now.size())
                                .arg(recordDateTime(now.lastModified()));
    // Written to before this program had copied it: whatever the file holds now, the bytes
    // shown may not be the ones read.
    if (source.text->mayHaveChanged())
        return QStringLiteral("CHANGED while it was shown, before it was copied; ") +
               (now.exists() ? nowText : QStringLiteral("now missing"));
    if (!now.exists())
        return QStringLiteral("missing since it was loaded");
    const auto loadedSize = static_cast<qint64>(source.text->bytes().size());
    if (now.size() != loadedSize || now.lastModified() != source.modified)
        return QStringLiteral("CHANGED since it was loaded: ") + nowText;
    return QStringLiteral("unchanged since it was loaded (same size and modification time)");
}

QString ServiceRecorder::opticalSource() const
{
    const std::optional<std::size_t> line = m_shown.table()->opticalLine;
    const std::shared_ptr<const CaptureText>& text = m_shown.source().text;
    // The line the reader read; a file changed since may no longer hold it there.
    if (line && text && text->mayHaveChanged())
        return QStringLiteral("from this capture");
    if (line)
        return QStringLiteral("from this capture, line %1").arg(*line + 1);
    if (!m_shown.opticalFrom().isEmpty())
        return QStringLiteral("carried over from %1").arg(m_shown.opticalFrom());
    return QStringLiteral("no \"Optical\" line read; taken as 0");
}

void ServiceRecorder::describeFile(RecordContent& content)
{
    const ShownSource& source = m_shown.source();
    content.captureSize = static_cast<qint64>(source.text->bytes().size());
    content.captureModified = source.modified;
    const QString digest = digestNow();
    // The bytes hashed may not be the ones the numbers came from.
    content.captureSha256 = source.text->mayHaveChanged() ? changedDigest : digest;
    content.diskState = diskState();
}

QString ServiceRecorder::digestNow()
{
    if (m_hashDelay->isActive()) { // not started yet: computed here
        m_hashDelay->stop();
        m_digest = runsDigest(hashedPart());
    } else if (m_digest.isEmpty()) {
        m_digest = m_hasher->digest(); // not finished yet: computed now
    }
    return m_digest;
}

HashInput ServiceRecorder::hashedPart() const
{
    const ShownSource& source = m_shown.source();
    if (source.growing)
        return HashInput{source.growing->pieces(0, source.firstBytes), source.growing, {}};
    HashInput input = hashInputOf(source.text);
    if (source.firstBytesOnly)
        input.runs = {source.text->bytes().substr(0, source.firstBytes)};
    return input;
}

void ServiceRecorder::describeFirstBytes(RecordContent& content, qint64 received)
{
    // A session's log goes on growing, or the log as it ended would give other numbers than
    // those shown: the record names the bytes they came from, which anyone can hash again
    // from the log later.
    content.session =
        RecordContent::SessionRange{static_cast<qint64>(m_shown.source().firstBytes), received};
    content.captureSha256 = digestNow();
}

QString ServiceRecorder::save()
{
    if (!m_saveAction->isEnabled())
        return {};
    const RecordTarget target = m_chooser(m_window, suggestedPath(QDate::currentDate()));
    if (target.path.isEmpty())
        return {};
    const QFileInfo targetInfo(target.path);
    if (targetInfo.exists() && isCaptureFile(targetInfo, m_shown.source().path))
        throw std::runtime_error(
            utf8(QStringLiteral("The record cannot be saved over the capture file %1")
                     .arg(QDir::toNativeSeparators(target.path))));

    const ShownSource& source = m_shown.source();
    const LoadResult& table = *m_shown.table();
    RecordContent content;
    content.program = applicationTitle() + QLatin1Char(' ') + versionText();
    content.saved = QDateTime::currentDateTime();
    content.captureFile = source.path;
    if (source.growing) {
        describeFirstBytes(content, static_cast<qint64>(source.growing->size()));
    } else if (!m_shown.place().last()) {
        // A table before the last: the file as it is, and the first bytes that give it as
        // their last table, which the digest is of.
        describeFile(content);
        content.tableBytes = static_cast<qint64>(source.firstBytes);
    } else if (source.firstBytesOnly) {
        describeFirstBytes(content, static_cast<qint64>(source.text->bytes().size()));
    } else {
        describeFile(content);
    }
    content.headerLine = static_cast<qint64>(table.headerLine) + 1;
    content.opticalSource = opticalSource();
    content.provisional = m_shown.state() == ShownState::Provisional;
    content.rows = m_data.tblData.records();
    content.results = calculateOffset(content.rows, table.opticalOffset);
    for (const NumbersNote& note : m_shown.notes()) {
        if (recordTells(note.kind))
            content.notes << noteText(note);
    }
    // The table compared with, its rows ticked where they are averaged.
    std::vector<SlotRecord> asFoundRows;
    if (const std::optional<ShownComparison>& comparison = m_shown.comparison()) {
        const LoadResult& earlier = comparison->table;
        RecordContent::AsFoundPart& part = content.asFound.emplace();
        part.table = comparison->place.number;
        part.count = comparison->place.count;
        part.headerLine = static_cast<qint64>(earlier.headerLine) + 1;
        part.opticalOffset = earlier.opticalOffset;
        part.opticalSource =
            earlier.opticalLine
                ? QStringLiteral("from this capture, line %1").arg(*earlier.opticalLine + 1)
            : !m_shown.source().carriedFrom.isEmpty()
                ? QStringLiteral("carried over from %1").arg(m_shown.source().carriedFrom)
                : QStringLiteral("no \"Optical\" line read; taken as 0");
        part.found = m_shown.asFound();
        if (part.found) {
            asFoundRows = earlier.rows;
            for (SlotRecord& row : asFoundRows)
                row.select = part.found->averages(row.slot);
            part.rows = asFoundRows;
        } else if (earlier.error) {
            part.error = QString::fromStdString(errorBoxText(earlier.error->message()));
        }
    }

    const QString shown = QDir::toNativeSeparators(target.path);
    corvane::DurableSaveFile file(target.path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            utf8(QStringLiteral("Cannot create file %1: %2").arg(shown, file.errorString())));
    if (target.format == RecordFormat::Pdf) {
        content.chart = m_chart->chartData(); // only the PDF draws the chart
        writeRecordPdf(content, file, recordPageSize());
    } else {
        writeRecordText(content, file);
    }
    // Only a record written whole and synced to the disk replaces the file; a failed one
    // leaves nothing behind and an earlier record as it was.
    if (const QString reason = file.commitWhole(); !reason.isEmpty())
        throw std::runtime_error(
            utf8(QStringLiteral("Cannot write file %1: %2").arg(shown, reason)));
    m_recordDir = QDir::toNativeSeparators(targetInfo.absolutePath());
    return QDir::toNativeSeparators(targetInfo.absoluteFilePath());
}

} // namespace corvane::ui
