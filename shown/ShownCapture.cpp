#include "ShownCapture.h"

#include "CaptureText.h"
#include "Data.h"
#include "GrowingCaptureText.h"
#include "SlotTable.h"

#include <QFileInfo>

#include <utility>

namespace corvane {

ShownSource ShownSource::file(const QString& path, std::shared_ptr<const CaptureText> text,
                              const std::optional<FileStamp>& stamp)
{
    ShownSource source;
    source.kind = Kind::File;
    source.path = path;
    source.text = std::move(text);
    source.stamp = stamp;
    source.modified = QFileInfo(path).lastModified();
    return source;
}

ShownCapture::ShownCapture(const TSlotTable& rows, QObject* parent) : QObject(parent), m_rows(rows)
{
}

ShownComparison ShownComparison::of(TablePlace place, LoadResult table)
{
    ShownComparison comparison;
    comparison.place = place;
    TdtmData data; // sets the Deltas as the grid shows them
    data.takeLoad(table.outcome, std::move(table.rows));
    const std::span<const SlotRecord> rows = data.tblData.records();
    table.rows.assign(rows.begin(), rows.end());
    comparison.table = std::move(table);
    return comparison;
}

void ShownCapture::captureRead(ShownSource source, LoadResult table)
{
    m_source = std::move(source);
    m_session.reset();
    m_sessionText.reset();
    m_place = {};
    m_comparison.reset();
    m_comparisonChosen = false;
    // Without an "Optical" line of its own the table keeps the offset, and where it came from.
    m_source.carriedFrom = m_opticalFrom;
    takeTable(std::move(table), m_source.path, m_source.carriedFrom);
    emit changed();
}

void ShownCapture::tableChosen(LoadResult table, TablePlace place, std::size_t firstBytes)
{
    m_place = place;
    m_source.firstBytes = firstBytes;
    m_source.firstBytesOnly = firstBytes != 0;
    takeTable(std::move(table), m_source.path, m_source.carriedFrom);
    emit changed();
}

void ShownCapture::compareWith(std::optional<ShownComparison> comparison)
{
    m_comparison = std::move(comparison);
    emit changed();
}

std::optional<AsFound> ShownCapture::asFound() const
{
    if (!m_comparison || m_comparison->table.outcome != LoadOutcome::Loaded)
        return std::nullopt;
    return compareAsFound(m_rows.records(), m_comparison->table.rows,
                          m_comparison->table.opticalOffset);
}

void ShownCapture::sessionShowed(SessionView view)
{
    const bool newSession = view.text != m_sessionText;
    if (newSession) {
        // As a newly opened capture: no table until the session shows one; a table without an
        // "Optical" line before it carries the offset the session started with.
        m_sessionText = view.text;
        m_carriedIntoSession = m_opticalFrom;
        m_table.reset();
        m_place = {};
        m_comparison.reset();
        m_comparisonChosen = false;
    } else if (m_session && m_session->ended && m_source.kind == ShownSource::Kind::File) {
        return; // ended, and its log read back: nothing more comes
    }
    const bool sameFacts = m_session && *m_session == view.facts;
    m_session = view.facts;
    const bool newTable = view.table.has_value();
    if (view.table) {
        m_place = {}; // the session's own table is its last
        takeTable(std::move(*view.table), view.logPath, m_carriedIntoSession);
    }
    // A table chosen before the last keeps the first bytes that give it.
    const bool earlier = showsEarlierTable();

    ShownSource source;
    source.carriedIn = view.carriedIn;
    if (view.logReadBack) {
        source = ShownSource::file(view.logPath, std::move(view.logReadBack), view.logStamp);
        source.firstBytes = earlier ? m_source.firstBytes : m_table ? view.shownBytes : 0;
        source.firstBytesOnly = earlier || (m_table && !view.wholeLogAgrees);
        source.carriedFrom = m_carriedIntoSession;
    } else {
        source.kind = ShownSource::Kind::Session;
        source.carriedFrom = m_carriedIntoSession;
        source.path = view.logPath;
        source.growing = view.text;
        source.firstBytes = earlier ? m_source.firstBytes : view.shownBytes;
    }
    const bool sameSource = !newSession && source.kind == m_source.kind &&
                            source.firstBytes == m_source.firstBytes &&
                            source.firstBytesOnly == m_source.firstBytesOnly;
    m_source = std::move(source);
    if (newSession || newTable || !sameFacts || !sameSource)
        emit changed();
}

void ShownCapture::takeTable(LoadResult table, const QString& readFrom, const QString& carriedFrom)
{
    if (table.outcome == LoadOutcome::NoData || table.outcome == LoadOutcome::NoLines)
        m_opticalFrom.clear(); // the offset is now 0
    else if (table.headerLine != 0 && table.opticalSource == OpticalSource::ThisCapture)
        m_opticalFrom = readFrom;
    else if (table.outcome != LoadOutcome::Failed)
        m_opticalFrom = carriedFrom;
    // A read that failed before any "Optical" line leaves the offset where it was.
    table.rows.clear(); // they are the slot table's
    m_table = std::move(table);
}

ShownState ShownCapture::state() const
{
    if (!m_table)
        return ShownState::Nothing;
    switch (m_table->outcome) {
    case LoadOutcome::NoLines:
    case LoadOutcome::NoData:
        return ShownState::NoData;
    case LoadOutcome::Failed:
        return ShownState::Failed;
    case LoadOutcome::Loaded:
        break;
    }
    return sessionRunning() && m_session->provisional && !showsEarlierTable()
               ? ShownState::Provisional
               : ShownState::Complete;
}

std::vector<NumbersNote> ShownCapture::notes() const
{
    NumbersFacts facts;
    facts.table = m_table ? &*m_table : nullptr;
    facts.rows = m_rows.records();
    facts.carriedFrom = m_opticalFrom.toStdString();
    if (m_source.text)
        facts.writersUnchecked = m_source.text->writersUnchecked();
    // What a session says of its last table (held or applied "Optical" lines, more rows to
    // come) is not said of an earlier one.
    std::optional<SessionFacts> session = m_session;
    if (session && showsEarlierTable()) {
        SessionFacts s;
        s.tableState = session->tableState;
        s.ended = session->ended;
        s.endsInsideLine = session->endsInsideLine;
        s.lost = session->lost;
        session = s;
    }
    facts.session = session ? &*session : nullptr;
    facts.tableNumber = m_place.number;
    facts.tableCount = m_place.count;
    return numbersNotes(facts);
}

} // namespace corvane
