#include "ServiceRecorder.h"

#include "CaptureHasher.h"
#include "DeltaChart.h"
#include "NativeFilePath.h"
#include "RecordContent.h"
#include "RecordPdf.h"
#include "UiTexts.h"

#include "CaptureReader.h"
#include "CaptureText.h"
#include "Data.h"
#include "DurableWrite.h"
#include "GrowingCaptureText.h"
#include "OffsetCalculation.h"
#include "WrapWarnings.h"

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

} // namespace

ServiceRecorder::ServiceRecorder(QWidget* window, TdtmData& data,
                                 std::function<ReaderState()> reader, QAbstractItemModel* rows,
                                 DeltaChart* chart)
    : QObject(window), m_window(window), m_data(data), m_reader(std::move(reader)), m_rows(rows),
      m_chart(chart), m_saveAction(new QAction(QStringLiteral("Save Record..."), window)),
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
    connect(m_hasher, &CaptureHasher::hashed, this, [this](const QString& digest) {
        m_digest = digest;
        emit captureHashed(digest);
    });
    updateAction();
}

ServiceRecorder::~ServiceRecorder() = default;

void ServiceRecorder::updateAction()
{
    m_saveAction->setEnabled(m_loaded && m_rows->rowCount() > 0);
}

void ServiceRecorder::newCapture(const QString& path)
{
    m_hashDelay->stop();
    m_hasher->cancel();
    m_digest.clear();
    m_capturePath = path;
    m_text.reset();
    m_readBytes = 0;
    m_partOnly = false;
    m_session.reset();
    m_sessionBytes = 0;
    m_loaded = false;
    m_noData = false;
    m_provisional = false;
}

void ServiceRecorder::captureRead(const QString& path, std::shared_ptr<const CaptureText> text)
{
    newCapture(path);
    m_text = std::move(text);
    m_modified = QFileInfo(path).lastModified();
    updateAction();
}

void ServiceRecorder::sessionStarted(const QString& logPath,
                                     std::shared_ptr<const GrowingCaptureText> text)
{
    newCapture(logPath);
    m_session = std::move(text);
    m_sessionCarriedFile = m_opticalFile;
    updateAction();
}

void ServiceRecorder::sessionTableShown(std::size_t bytes, bool loaded,
                                        std::optional<std::size_t> opticalLine)
{
    // A table of the session without an "Optical" line before it carries the offset the
    // session started with; a failed read leaves it as it was, as the window does.
    if (opticalLine)
        m_opticalFile = m_capturePath;
    else if (loaded)
        m_opticalFile = m_sessionCarriedFile;
    m_opticalLine = opticalLine;
    m_loaded = loaded;
    if (bytes != m_sessionBytes) {
        // The runs stay where they are while the session grows: the thread reads them as
        // they are, and the text lives as long as the hash needs it.
        m_sessionBytes = bytes;
        m_digest.clear();
        m_hasher->start(HashInput{m_session->pieces(0, bytes), m_session, {}});
    }
    updateAction();
}

void ServiceRecorder::loadEnded(bool loaded, bool noData, std::optional<std::size_t> opticalLine)
{
    if (noData) {
        m_opticalFile.clear();
        m_opticalLine.reset();
    } else {
        if (opticalLine)
            m_opticalFile = m_capturePath;
        m_opticalLine = opticalLine;
    }
    m_loaded = loaded && !noData;
    m_noData = noData;
    // The hash waits until the window has shown the capture; a save before then computes it.
    if (m_loaded)
        m_hashDelay->start();
    updateAction();
}

void ServiceRecorder::sessionEnded(std::size_t shownBytes, bool loaded,
                                   std::optional<std::size_t> opticalLine, bool wholeLogAgrees)
{
    if (shownBytes > 0) {
        m_readBytes = shownBytes;
        m_partOnly = !wholeLogAgrees;
        loadEnded(loaded, false, opticalLine);
        return;
    }
    m_opticalLine.reset();
    m_loaded = false;
    m_noData = true;
    updateAction();
}

QString ServiceRecorder::suggestedPath(const QDate& today) const
{
    const QFileInfo capture(m_capturePath);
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
    if (m_capturePath.isEmpty())
        return QStringLiteral("Nothing to save yet: open a capture log with Open Log first.");
    if (m_session && m_sessionBytes == 0)
        return QStringLiteral(
            "Nothing to save yet: no complete cassette mapping table has arrived in this session.");
    if (m_noData)
        return QStringLiteral("Nothing to save: this capture has no cassette mapping data.");
    if (m_loaded)
        return QStringLiteral("Nothing to save: the mapping table of this capture has no rows.");
    return QStringLiteral("Nothing to save: the capture could not be read.");
}

QString ServiceRecorder::diskState() const
{
    const QFileInfo now(m_capturePath);
    const QString nowText = QStringLiteral("now %1 bytes, modified %2")
                                .arg(now.size())
                                .arg(recordDateTime(now.lastModified()));
    // Written to before this program had copied it: whatever the file holds now, the bytes
    // shown may not be the ones read.
    if (m_text->mayHaveChanged())
        return QStringLiteral("CHANGED while it was shown, before it was copied; ") +
               (now.exists() ? nowText : QStringLiteral("now missing"));
    if (!now.exists())
        return QStringLiteral("missing since it was loaded");
    const auto loadedSize = static_cast<qint64>(m_text->bytes().size());
    if (now.size() != loadedSize || now.lastModified() != m_modified)
        return QStringLiteral("CHANGED since it was loaded: ") + nowText;
    return QStringLiteral("unchanged since it was loaded (same size and modification time)");
}

QString ServiceRecorder::opticalSource() const
{
    // The line the reader read; a file changed since may no longer hold it there.
    if (m_opticalLine && m_text && m_text->mayHaveChanged())
        return QStringLiteral("from this capture");
    if (m_opticalLine)
        return QStringLiteral("from this capture, line %1").arg(*m_opticalLine + 1);
    if (!m_opticalFile.isEmpty())
        return QStringLiteral("carried over from %1").arg(m_opticalFile);
    return QStringLiteral("no \"Optical\" line read; taken as 0");
}

void ServiceRecorder::describeFile(RecordContent& content)
{
    content.captureSize = static_cast<qint64>(m_text->bytes().size());
    content.captureModified = m_modified;
    const QString digest = digestNow();
    // The bytes hashed may not be the ones the numbers came from.
    content.captureSha256 = m_text->mayHaveChanged() ? changedDigest : digest;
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
    HashInput input = hashInputOf(m_text);
    if (m_partOnly)
        input.runs = {m_text->bytes().substr(0, m_readBytes)};
    return input;
}

void ServiceRecorder::describePart(RecordContent& content)
{
    // The log as it ended would give other numbers than those shown: the record names the
    // bytes they came from, as during the session.
    content.session = RecordContent::SessionRange{static_cast<qint64>(m_readBytes),
                                                  static_cast<qint64>(m_text->bytes().size())};
    content.captureSha256 = digestNow();
}

void ServiceRecorder::describeSession(RecordContent& content)
{
    // The log goes on growing: the record describes the part the table shown was read from,
    // which anyone can hash again from the log later.
    content.session = RecordContent::SessionRange{static_cast<qint64>(m_sessionBytes),
                                                  static_cast<qint64>(m_session->size())};
    content.captureSha256 = digestNow();
}

void ServiceRecorder::save()
{
    if (!m_saveAction->isEnabled())
        return;
    const RecordTarget target = m_chooser(m_window, suggestedPath(QDate::currentDate()));
    if (target.path.isEmpty())
        return;
    const QFileInfo targetInfo(target.path);
    if (targetInfo.exists() && isCaptureFile(targetInfo, m_capturePath))
        throw std::runtime_error(
            utf8(QStringLiteral("The record cannot be saved over the capture file %1")
                     .arg(QDir::toNativeSeparators(target.path))));

    RecordContent content;
    content.program = applicationTitle() + QLatin1Char(' ') + versionText();
    content.saved = QDateTime::currentDateTime();
    content.captureFile = m_capturePath;
    if (m_session)
        describeSession(content);
    else if (m_partOnly)
        describePart(content);
    else
        describeFile(content);
    const ReaderState reader = m_reader();
    content.headerLine = static_cast<qint64>(reader.scrollLines) + 3;
    content.opticalSource = opticalSource();
    content.provisional = m_session && m_provisional;
    content.rows = m_data.tblData.records();
    content.results = calculateOffset(content.rows, reader.opticalOffset);
    if (m_text && !m_text->writerNote().empty())
        content.notes << QString::fromStdString(m_text->writerNote());
    for (const std::string& note : wrapWarnings(content.rows, reader.opticalOffset))
        content.notes << QString::fromStdString(note);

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
}

} // namespace corvane::ui
