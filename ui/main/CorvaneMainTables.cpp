// The capture's other tables: choosing the one shown, and an earlier one to compare it with.
#include "CorvaneMain.h"

#include "CaptureView.h"
#include "DeltaChart.h"
#include "LabelPlacement.h"
#include "NoteTexts.h"
#include "ResultsGrid.h"
#include "SlotTableModel.h"
#include "TableChoosers.h"

#include "CaptureText.h"
#include "Data.h"
#include "GrowingCaptureText.h"
#include "ShownCapture.h"

#include <QApplication>
#include <QLabel>

#include <map>

namespace corvane::ui {

namespace {

// The text the table shown was read from: the capture file's, or the session's.
std::shared_ptr<const corvane::IndexedCaptureLines> shownText(const corvane::ShownSource& source)
{
    if (source.growing)
        return source.growing;
    return source.text;
}

} // namespace

std::vector<ListedTable> TfrmCorvaneMain::ListTables() const
{
    const std::shared_ptr<const corvane::IndexedCaptureLines> text = shownText(FShown->source());
    std::vector<ListedTable> listed;
    if (!text)
        return listed;
    const bool session = FShown->source().kind == corvane::ShownSource::Kind::Session;
    const std::size_t shownHeader = FShown->table() ? FShown->table()->headerLine : 0;
    for (const corvane::MappingTable& table : corvane::listMappingTables(*text)) {
        // A session's table after its last complete one is still arriving: after the one
        // shown, or, while an earlier table is shown, after as many as were complete then.
        if (session && (FShown->showsEarlierTable() ? listed.size() == FShown->place().count
                                                    : table.headerLine > shownHeader))
            break;
        listed.push_back(
            {table, session && FLiveScreen ? FLiveScreen->arrivedAt(table.headerLine) : QString()});
    }
    return listed;
}

void TfrmCorvaneMain::ShowChosenTable(std::size_t index)
{
    const std::vector<ListedTable>& tables = pnlTables->tables();
    const corvane::ShownSource& source = FShown->source();
    const std::shared_ptr<const corvane::IndexedCaptureLines> text = shownText(source);
    if (!text || index >= tables.size())
        return;
    const bool last = index + 1 == tables.size();
    if (last && source.growing && FLiveScreen) {
        // A running session's last table is the one it reads as more arrives.
        FLiveScreen->showLastTable();
        CompareWith(pnlTables->comparedIndex());
        return;
    }
    const corvane::MappingTable& chosen = tables[index].table;
    corvane::LoadResult result = corvane::loadMappingTable(*text, chosen, source.carriedIn);
    const std::optional<corvane::UserFacingError> failure = result.error;
    LoadMappingRows(result);
    // A session's view follows its end; the user asked for an earlier table's lines.
    if (source.growing && FLiveScreen)
        FLiveScreen->readBackTo(static_cast<qint64>(FScrollLines) + 1);
    grdResults->fitColumnsToRows();
    FShown->tableChosen(std::move(result), {index + 1, tables.size()},
                        last ? 0 : corvane::bytesGivingTable(*text, chosen));
    // The table compared with stays while it lies before the one shown.
    CompareWith(pnlTables->comparedIndex());
    if (failure)
        throw *failure;
    MakeFirstRowCurrent();
}

void TfrmCorvaneMain::CompareWith(std::optional<std::size_t> index)
{
    const std::vector<ListedTable>& tables = pnlTables->tables();
    const std::shared_ptr<const corvane::IndexedCaptureLines> text = shownText(FShown->source());
    if (!index || !text || *index >= tables.size()) {
        FShown->compareWith(std::nullopt);
        return;
    }
    const ListedTable& listed = tables[*index];
    corvane::ShownComparison comparison = corvane::ShownComparison::of(
        {*index + 1, tables.size()},
        corvane::loadMappingTable(*text, listed.table, FShown->source().carriedIn));
    comparison.arrived = listed.arrived;
    FShown->compareWith(std::move(comparison));
}

void TfrmCorvaneMain::ShowAsFound()
{
    const std::optional<corvane::ShownComparison>& comparison = FShown->comparison();
    std::map<std::int32_t, std::int32_t> before;
    if (comparison) {
        // The first row of a slot number stands for it, as the grid shows one Delta a row.
        for (const corvane::SlotRecord& row : comparison->table.rows)
            before.emplace(row.slot, row.delta);
    }
    dtsData->setDeltasBefore(comparison ? std::optional(std::move(before)) : std::nullopt);
    lblAsFound->setVisible(comparison.has_value());
    const std::optional<corvane::AsFound> found = FShown->asFound();
    chtDeltas->setAverageBefore(
        found && found->results ? std::optional(found->results->averageDelta) : std::nullopt);
    if (comparison)
        lblAsFound->setText(asFoundText(comparison->place.number, comparison->table, found));
}

} // namespace corvane::ui
