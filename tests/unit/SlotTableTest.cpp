#include "Data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace corvane;

namespace {

// Records what a bound view is told.
struct Recorder : SlotTableListener
{
    std::vector<std::string> events;
    void tableAboutToBeReset() override { events.push_back("aboutToReset"); }
    void tableReset() override { events.push_back("reset"); }
    void rowAboutToBeAppended(std::size_t row) override
    {
        events.push_back("aboutToAppend " + std::to_string(row));
    }
    void rowAppended(std::size_t row) override
    {
        events.push_back("appended " + std::to_string(row));
    }
    void rowChanged(std::size_t row) override
    {
        events.push_back("changed " + std::to_string(row));
    }
};

// A data module whose results update counts its calls.
struct Module
{
    TdtmData data;
    int updates = 0;
    Module()
    {
        data.setResultsUpdate([this] { ++updates; });
    }
    void append(std::int32_t calc, std::int32_t meas)
    {
        data.tblData.append();
        data.tblData.setSelect(false);
        data.tblData.setCalc(calc);
        data.tblData.setMeas(meas);
        data.tblData.post();
    }
};

} // namespace

TEST(SlotTable, PostedSelectChangeRecomputesOnlyForExistingRows)
{
    Module m;
    TSlotTable& t = m.data.tblData;
    m.append(100, 103);
    m.append(200, 201);
    EXPECT_EQ(m.updates, 0) << "appending must not recompute";

    t.first();
    t.edit();
    EXPECT_EQ(t.state(), TableState::Edit);
    t.setSelect(true);
    EXPECT_EQ(m.updates, 0) << "the results are computed from posted records";
    t.post();
    EXPECT_EQ(m.updates, 1);

    EXPECT_THROW(t.setSelect(false), std::logic_error) << "browse state takes no field changes";
    t.edit();
    t.setMeas(7);
    t.post();
    EXPECT_EQ(m.updates, 1) << "only a changed tick recomputes";
    t.setSelected(1, true);
    EXPECT_EQ(m.updates, 2);
    t.setSelected(1, true);
    EXPECT_EQ(m.updates, 2) << "an unchanged tick does not";
}

TEST(SlotTable, EditOnEmptyTableInserts)
{
    Module m;
    TSlotTable& t = m.data.tblData;
    t.edit();
    EXPECT_EQ(t.state(), TableState::Insert);
    t.setSelect(true);
    EXPECT_EQ(m.updates, 0) << "inserting is not editing";
    t.first(); // a modified insertion is posted by the move
    EXPECT_EQ(t.recordCount(), 1u);
}

TEST(SlotTable, CalculatedFieldsFollowTheFields)
{
    Module m;
    m.append(97, 100);
    m.append(100, 97);
    EXPECT_EQ(m.data.tblData.record(0).delta, 3);
    EXPECT_EQ(m.data.tblData.record(0).hex, 3);
    EXPECT_EQ(m.data.tblData.record(1).delta, -3);
    EXPECT_EQ(m.data.tblData.record(1).hex, -3);

    // An empty field reads as 0, so a record with only Meas still has a delta.
    TSlotTable& t = m.data.tblData;
    t.append();
    t.setMeas(5);
    EXPECT_EQ(t.current().delta, 5);
    t.post();
    EXPECT_EQ(t.record(2).delta, 5);
}

TEST(SlotTable, MovesFinishPendingChanges)
{
    Module m;
    TSlotTable& t = m.data.tblData;
    m.append(0, 1);
    m.append(0, 2);

    t.first();
    t.edit();
    t.next(); // unmodified edit: cancelled
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(t.recNo(), 1u);

    t.edit();
    t.setMeas(7);
    t.first(); // modified edit: posted
    EXPECT_EQ(t.record(1).meas, 7);

    t.append();
    t.first(); // unmodified insertion: cancelled
    EXPECT_EQ(t.recordCount(), 2u);

    t.next();
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recNo(), 1u);
}

TEST(SlotTable, EmptyingTellsTheViewOnlyWhenSomethingGoes)
{
    Module m;
    Recorder view;
    TSlotTable& t = m.data.tblData;
    t.setListener(&view);

    t.emptyTable(); // empty already: nothing happens, nothing raised
    EXPECT_TRUE(view.events.empty());

    m.append(0, 1);
    t.edit();
    t.setSelect(true);
    t.post();
    t.emptyTable();
    EXPECT_EQ(view.events, (std::vector<std::string>{"aboutToAppend 0", "appended 0", "changed 0",
                                                     "aboutToReset", "reset"}));
    EXPECT_EQ(t.recordCount(), 0u);
    EXPECT_TRUE(t.eof());

    t.close();
    view.events.clear();
    t.emptyTable(); // closed: does nothing
    EXPECT_TRUE(view.events.empty());
    EXPECT_THROW(t.append(), std::logic_error);
}

TEST(SlotTable, EmptyTableReadsAsBlank)
{
    Module m;
    TSlotTable& t = m.data.tblData;
    t.first();
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.current().select);
    EXPECT_EQ(t.current().delta, 0);
}

// A tick set through setSelected is stored and posted at once, even while another row's tick
// is still an unposted edit (as after loading, when the first row is ticked but not posted).
TEST(SlotTable, SetSelectedPostsPendingTickFirst)
{
    Module m;
    TSlotTable& t = m.data.tblData;
    Recorder recorder;
    t.setListener(&recorder);
    m.append(0, 1);
    m.append(0, 2);
    m.append(0, 3);
    t.first();
    t.edit();
    t.setSelect(true); // pending, as loading leaves it
    ASSERT_FALSE(t.record(0).select);

    recorder.events.clear();
    t.setSelected(0, false); // the pending tick counts: this unticks
    t.setSelected(2, true);
    t.setSelected(2, true); // unchanged: no event
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_FALSE(t.record(0).select);
    EXPECT_FALSE(t.record(1).select);
    EXPECT_TRUE(t.record(2).select);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed 0", "changed 0", "changed 2"}));
}

// Ticks by slot number, as the report's --select and a session's "the same slots as before"
// give them: a number several rows share ticks each, one no row has is named, and every
// recomputation happens with the ticks stored.
TEST(SlotTable, TicksBySlotNumber)
{
    Module m;
    TSlotTable& t = m.data.tblData;
    std::vector<SlotRecord> rows(4);
    const std::int32_t slots[] = {1, 13, 13, 25};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].slot = slots[i];
    t.appendRecords(std::move(rows));
    t.setSelected(0, true);

    tickSlots(t, std::set<std::int32_t>{13, 7});
    EXPECT_EQ(tickedSlots(t), (std::set<std::int32_t>{13}));
    EXPECT_FALSE(t.record(0).select);
    EXPECT_TRUE(t.record(1).select);
    EXPECT_TRUE(t.record(2).select);
    EXPECT_EQ(t.recNo(), 0u);
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(missingSlots(t, {1, 7, 25, 40}), (std::vector<std::int32_t>{7, 40}));

    tickSlots(t, std::nullopt); // every row
    EXPECT_EQ(tickedSlots(t), (std::set<std::int32_t>{1, 13, 25}));
    const int updates = m.updates;
    tickSlots(t, std::set<std::int32_t>{1, 13, 25}); // as they are: nothing to recompute
    EXPECT_EQ(m.updates, updates);
    tickSlots(t, std::set<std::int32_t>{});
    EXPECT_TRUE(tickedSlots(t).empty());
}
