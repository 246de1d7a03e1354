#include "Report.h"

#include "AnalysisError.h"
#include "CaptureReader.h"
#include "CaptureText.h"
#include "Data.h"
#include "OffsetCalculation.h"
#include "PathText.h"
#include "ResultLabels.h"
#include "ResultText.h"
#include "Tokens.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <set>

namespace corvane {

namespace {

enum ExitCode
{
    Success = 0,
    CaptureFailed = 1,
    UsageError = 2
};

std::filesystem::path pathFromArgument(const std::string& argument)
{
#if defined(_WIN32)
    return std::filesystem::path(std::u8string(argument.begin(), argument.end()));
#else
    return std::filesystem::path(argument);
#endif
}

// The name the usage text shows: the program's file name, without ".exe" on Windows, so the
// help reads the same on both systems.
std::string programName(const std::string& program)
{
#if defined(_WIN32)
    return pathText(pathFromArgument(program).stem());
#else
    return pathText(pathFromArgument(program).filename());
#endif
}

// "all", or a comma-separated list of slot numbers. Returns nothing for "all".
std::optional<std::set<std::int32_t>> parseSelection(const std::string& text)
{
    if (text == "all")
        return std::nullopt;
    std::set<std::int32_t> slots;
    std::vector<std::string_view> parts;
    splitTokens(text, parts);
    if (parts.empty())
        throw AnalysisError("--select needs \"all\" or slot numbers, such as 1,13,25");
    for (const std::string_view part : parts)
        slots.insert(toInteger(part));
    return slots;
}

// Ticks the rows the user asked for; a slot number not in the table is an error.
void applySelection(TSlotTable& table, const std::optional<std::set<std::int32_t>>& slots)
{
    if (slots) {
        for (const std::int32_t slot : *slots) {
            bool found = false;
            for (std::size_t row = 0; row < table.recordCount() && !found; ++row)
                found = table.record(row).slot == slot;
            if (!found)
                throw AnalysisError("Slot " + decimalText(slot) + " is not in the mapping table");
        }
    }
    for (std::size_t row = 0; row < table.recordCount(); ++row)
        table.setSelected(row, !slots || slots->count(table.record(row).slot) > 0);
    table.first();
}

struct Column
{
    const char* heading;
    std::vector<std::string> cells;
};

void printTable(const TSlotTable& table, std::ostream& out)
{
    std::vector<Column> columns;
    for (const char* heading : slotColumnHeadings)
        columns.push_back({heading, {}});
    for (std::size_t row = 0; row < table.recordCount(); ++row) {
        const SlotRecord& r = table.record(row);
        columns[0].cells.push_back(r.select ? "[x]" : "[ ]");
        columns[1].cells.push_back(decimalText(r.slot));
        columns[2].cells.push_back(decimalText(r.calc));
        columns[3].cells.push_back(decimalText(r.meas));
        columns[4].cells.push_back(thicknessText(r.thick));
        columns[5].cells.push_back(decimalText(r.delta));
        columns[6].cells.push_back(hexWordText(r.hex));
    }
    std::vector<std::size_t> widths;
    for (const Column& column : columns) {
        std::size_t width = std::string_view(column.heading).size();
        for (const std::string& cell : column.cells)
            width = std::max(width, cell.size());
        widths.push_back(width);
    }
    auto printRow = [&](auto cellOf) {
        std::string line;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const std::string cell = cellOf(columns[c]);
            line += std::string(c == 0 ? 0 : 2, ' ');
            line += std::string(widths[c] - cell.size(), ' ') + cell;
        }
        out << line << '\n';
    };
    printRow([](const Column& column) { return std::string(column.heading); });
    for (std::size_t row = 0; row < table.recordCount(); ++row)
        printRow([row](const Column& column) { return column.cells[row]; });
}

void printText(const TSlotTable& table, const OffsetResults& results, std::ostream& out)
{
    printTable(table, out);
    out << '\n'
        << opticalOffsetLabel << ": " << results.opticalOffsetText << '\n'
        << averageDeltaLabel << ": " << results.averageDeltaText << " (" << results.averageDeltaHex
        << ")\n"
        << newValueLabel << ": " << results.newOffsetText << " (" << results.newOffsetHex << ")\n";
}

void printJson(const std::string& file, std::size_t headerLine, const TSlotTable& table,
               const OffsetResults& results, std::ostream& out)
{
    nlohmann::ordered_json slots = nlohmann::ordered_json::array();
    for (std::size_t row = 0; row < table.recordCount(); ++row) {
        const SlotRecord& r = table.record(row);
        slots.push_back({{"select", r.select},
                         {"slot", r.slot},
                         {"calc", r.calc},
                         {"meas", r.meas},
                         {"thick", r.thick},
                         {"delta", r.delta},
                         {"hex", hexWordText(r.hex)}});
    }
    const nlohmann::ordered_json report = {{"file", file},
                                           {"optical_offset", results.opticalOffset},
                                           {"average_delta", results.averageDelta},
                                           {"average_delta_hex", results.averageDeltaHex},
                                           {"new_offset", results.newOffset},
                                           {"new_offset_hex", results.newOffsetHex},
                                           {"header_line", headerLine},
                                           {"slots", slots}};
    // File names are bytes on Linux: an invalid UTF-8 sequence is replaced, not thrown on.
    out << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

int produceReport(const std::string& program, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err)
{
    CLI::App app("Reads an A14 capture log and prints the new \"ThruBeamOffset\" value.",
                 programName(program));
    std::string file;
    std::string select;
    bool json = false;
    const CLI::Option* selectOption =
        app.add_option("--select", select,
                       "Slots to tick: \"all\" or slot numbers such as 1,13,25 (default: the first "
                       "row)");
    app.add_flag("--json", json, "Print one JSON object instead of text");
    app.add_option("FILE", file, "The capture log")->required();

    std::vector<const char*> argv{program.c_str()};
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return Success;
    } catch (const CLI::ParseError& e) {
        err << e.what() << '\n' << app.help();
        return UsageError;
    }

    // An empty list (--select "") is an error too, not the default selection.
    const bool selectGiven = selectOption->count() > 0;
    std::optional<std::set<std::int32_t>> slots;
    if (selectGiven) {
        try {
            slots = parseSelection(select);
        } catch (const AnalysisError& e) {
            err << errorBoxText(e.what()) << '\n';
            return UsageError;
        }
    }

    CaptureText text;
    try {
        text = CaptureText::fromFile(pathFromArgument(file));
    } catch (const AnalysisError& e) {
        err << errorBoxText(e.what()) << '\n';
        return UsageError;
    }

    const LoadResult result = loadCapture(text, ReaderState{});
    if (result.outcome == LoadOutcome::Failed) {
        err << errorBoxText(result.error->what()) << '\n';
        return CaptureFailed;
    }
    if (result.outcome != LoadOutcome::Loaded) {
        for (const std::string& line : noDataReport(file))
            err << line << '\n';
        return CaptureFailed;
    }
    if (result.opticalSource != OpticalSource::ThisCapture)
        err << "warning: the capture has no \"Optical\" line; the optical offset is taken as 0\n";
    if (result.rows.empty())
        err << "warning: the mapping table has no rows; no slot is averaged\n";

    TdtmData data; // the report computes once, after the selection
    data.takeLoad(result);
    try {
        if (selectGiven)
            applySelection(data.tblData, slots);
    } catch (const AnalysisError& e) {
        err << errorBoxText(e.what()) << '\n';
        return UsageError;
    }
    const OffsetResults results = calculateOffset(data.tblData.records(), result.opticalOffset);
    if (json)
        printJson(file, result.headerLine, data.tblData, results, out);
    else
        printText(data.tblData, results, out);
    // A report cut short (a full disk, a closed pipe) must not pass for a complete one.
    if (!out.flush()) {
        err << errorBoxText("Cannot write the report to standard output") << '\n';
        return UsageError;
    }
    return Success;
}

} // namespace

int runReport(const std::string& program, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err)
{
    try {
        return produceReport(program, args, out, err);
    } catch (const std::bad_alloc&) {
        err << "Not enough memory to read the capture.\n";
    } catch (const std::exception& e) {
        err << errorBoxText(e.what()) << '\n';
    }
    return UsageError;
}

} // namespace corvane
