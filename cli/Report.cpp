#include "Report.h"

#include "AsFound.h"
#include "CaptureFile.h"
#include "CaptureReader.h"
#include "Data.h"
#include "NumbersNotes.h"
#include "OffsetCalculation.h"
#include "PathText.h"
#include "ResultLabels.h"
#include "ResultText.h"
#include "Sha256.h"
#include "SlotTableText.h"
#include "SparseCaptureText.h"
#include "Tokens.h"
#include "UserFacingError.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>
#include <optional>
#include <set>

namespace corvane {

namespace {

// Said after "Cannot open file": the window shows that alone, as the Windows share mode does.
constexpr const char* captureBeingWrittenNote =
    "Another program is writing this file: try again when the capture has ended.";

enum ExitCode
{
    Success = 0,
    CaptureFailed = 1,
    UsageError = 2,
    NoSlotAveraged = 3, // the "new value" is the optical offset alone: no value to type in
};

// What a script reads about the exit codes, below the options in --help.
constexpr const char* exitCodesText =
    "Exit codes (with --compare, those of the table shown):\n"
    "  0  the new value is printed\n"
    "  1  the capture fails to read or holds no mapping table\n"
    "  2  a usage error, a file that cannot be opened or is being written, or output that\n"
    "     could not be written whole\n"
    "  3  the report is printed, but no slot was averaged (a mapping table without rows):\n"
    "     the new value is only the optical offset\n";

// Which table of the capture the report shows or compares with, numbered from 1.
struct TableChoice
{
    std::size_t number = 0;
    std::size_t count = 0;      // the tables of the capture
    std::size_t headerLine = 0; // 0-based
    bool last() const { return number == count; }
};

// Where a table before the last finds no "Optical" line: the capture may well hold one, later.
std::string noOpticalLineFor(const TableChoice& table)
{
    return "no \"Optical\" line comes before or in table " + std::to_string(table.number);
}

// A note on the numbers as the report says it on stderr after "warning: " (and, unless it
// follows the ticks, in JSON's "warnings"): the window's sentence, lower case, with ";" where
// the window has ":" before its consequence, and no full stop.
std::string warningText(const NumbersNote& note, const std::optional<TableChoice>& chosen)
{
    switch (note.kind) {
    case NoteKind::WritersUnchecked:
        return "the calculator could not check whether another program is still writing this "
               "capture (" +
               note.text + ")";
    case NoteKind::NoOpticalLine:
        return (chosen && !chosen->last() ? noOpticalLineFor(*chosen)
                                          : std::string("the ") + noOpticalLineStem) +
               "; the optical offset is taken as " + decimalText(note.offset.value_or(0));
    case NoteKind::DoubledLineEnds:
        return "the capture seems to have doubled line ends (CR CR LF or LF CR); no row of the "
               "mapping table could be read, so no slot is averaged";
    case NoteKind::NoRows:
        return "the mapping table has no rows; no slot is averaged";
    case NoteKind::DeltasWrapped: {
        std::string slots;
        for (const std::int32_t slot : note.slotNumbers)
            slots += (slots.empty() ? "" : ", ") + decimalText(slot);
        if (note.count > 0)
            slots += " and " + std::to_string(note.count) + " more";
        return "Meas - Calc lies beyond 32 bits in slot " + slots +
               ": its Delta has wrapped around";
    }
    case NoteKind::SumWrapped:
        return "the sum of the ticked Deltas lies beyond 32 bits: it has wrapped around, and so "
               "has the Average Delta";
    case NoteKind::NewValueWrapped:
        return "Optical Offset plus Average Delta lies beyond 32 bits: the new value " +
               decimalText(note.newValue.value_or(0)) + " has wrapped around";
    case NoteKind::NewValueBeyondWord:
        return "the new value " + decimalText(note.newValue.value_or(0)) +
               " lies outside -32768 to 65535: the hex word shows only its low 16 bits";
    default:
        return {}; // a session's, or one of a capture the report does not print
    }
}

// The notes on the numbers that do, or do not, follow the ticks, as warning lines. `chosen` is
// the table shown when --table or --compare listed the capture's tables; nothing without them.
std::vector<std::string> warningsOf(const NumbersFacts& facts, bool followingTheTicks,
                                    const std::optional<TableChoice>& chosen)
{
    std::vector<std::string> warnings;
    if (!followingTheTicks && chosen && !chosen->last())
        warnings.push_back("table " + std::to_string(chosen->number) + " of " +
                           std::to_string(chosen->count) + " (line " +
                           std::to_string(chosen->headerLine + 1) + "), " + notLastTableText);
    for (const NumbersNote& note : numbersNotes(facts)) {
        if (followsTheTicks(note.kind) == followingTheTicks)
            warnings.push_back(warningText(note, chosen));
    }
    return warnings;
}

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
        throw UserFacingError("--select needs \"all\" or slot numbers, such as 1,13,25");
    if (std::find(parts.begin(), parts.end(), "all") != parts.end()) {
        if (parts.size() == 1)
            return std::nullopt;
        throw UserFacingError(
            "\"all\" stands alone: --select all, or slot numbers such as 1,13,25");
    }
    for (const std::string_view part : parts) {
        const std::optional<std::int32_t> slot = integerValue(part);
        if (!slot)
            throw UserFacingError(notAnIntegerText(part)); // as typed, not as capture bytes
        slots.insert(*slot);
    }
    return slots;
}

// A table's number as typed after --table or --compare: 1 the first, -1 the last.
std::int32_t parseTableNumber(const std::string& option, const std::string& text)
{
    const std::optional<std::int32_t> number = integerValue(text);
    if (!number || *number == 0)
        throw UserFacingError(option + " needs a table number: 1 the first table of the capture, "
                                       "2 the second, -1 the last, -2 the one before it");
    return *number;
}

// The table that `number` names among the capture's `tables`, counting from the end when it is
// negative; a number beyond them is an error that says how many there are.
TableChoice chooseTable(const std::string& option, std::int32_t number,
                        const std::vector<MappingTable>& tables)
{
    const auto count = static_cast<std::int64_t>(tables.size());
    const std::int64_t index = number > 0 ? number - std::int64_t{1} : count + number;
    if (index < 0 || index >= count)
        throw UserFacingError(option + " " + decimalText(number) + ": the capture holds only " +
                              std::to_string(count) +
                              (count == 1 ? " mapping table" : " mapping tables"));
    const auto at = static_cast<std::size_t>(index);
    return {at + 1, tables.size(), tables[at].headerLine};
}

// The table --compare names, which must come before the one shown.
TableChoice earlierTable(std::int32_t number, const std::vector<MappingTable>& tables,
                         const TableChoice& shown)
{
    const TableChoice earlier = chooseTable("--compare", number, tables);
    if (earlier.number >= shown.number)
        throw UserFacingError(
            "--compare " + decimalText(number) + " names table " + std::to_string(earlier.number) +
            ", which is not before the table shown (table " + std::to_string(shown.number) +
            " of " + std::to_string(shown.count) + ")");
    return earlier;
}

// Ticks the rows the user asked for; a slot number not in the table is an error.
void applySelection(TSlotTable& table, const std::optional<std::set<std::int32_t>>& slots)
{
    if (slots) {
        if (const std::vector<std::int32_t> missing = missingSlots(table, *slots); !missing.empty())
            throw UserFacingError("Slot " + decimalText(missing.front()) +
                                  " is not in the mapping table");
    }
    tickSlots(table, slots);
}

// Two passes over the table, the first for the column widths, so that no row's text is kept:
// a table may have millions of rows.
void printTable(const TSlotTable& table, std::ostream& out)
{
    std::array<std::size_t, slotColumnHeadings.size()> widths{};
    for (std::size_t c = 0; c < widths.size(); ++c)
        widths[c] = std::string_view(slotColumnHeadings[c]).size();
    for (std::size_t row = 0; row < table.recordCount(); ++row) {
        const auto cells = slotCellTexts(table.record(row));
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    }
    std::string line;
    auto printRow = [&](const auto& cells) {
        line.clear();
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const std::string_view cell = cells[c];
            line.append(c == 0 ? 0 : 2, ' ');
            line.append(widths[c] - cell.size(), ' ');
            line += cell;
        }
        line += '\n';
        out << line;
    };
    printRow(slotColumnHeadings);
    for (std::size_t row = 0; row < table.recordCount(); ++row)
        printRow(slotCellTexts(table.record(row)));
}

// The earlier table that --compare adds: how the machine was found before the adjustment
// whose result the table shown is.
struct AsFoundPart
{
    TableChoice table;
    LoadResult load; // its rows have gone into `data`
    TdtmData data;   // sets their Deltas
    AsFound found;
};

std::string slotList(const std::vector<std::int32_t>& slots)
{
    std::string text;
    for (const std::int32_t slot : slots)
        text += (text.empty() ? "" : ", ") + decimalText(slot);
    return text;
}

// The earlier table's optical offset, its Average Delta over the slots ticked in the table
// shown and the new value that gives: never the value typed into the prober, which the capture
// does not hold.
void printAsFoundText(const AsFoundPart& part, std::ostream& out)
{
    const TableChoice& table = part.table;
    out << '\n'
        << asFoundLabel << ": table " << table.number << " of " << table.count
        << ", mapping header on line " << table.headerLine + 1 << '\n';
    if (part.load.error) {
        out << "Cannot be read: " << errorBoxText(part.load.error->message()) << '\n';
        return;
    }
    out << opticalOffsetLabel << ": " << decimalText(part.load.opticalOffset) << " ("
        << (part.load.opticalLine ? "from line " + std::to_string(*part.load.opticalLine + 1)
                                  : "taken as 0: " + noOpticalLineFor(table))
        << ")\n"
        << averageDeltaLabel << ' ' << sameTickedSlotsText << ": ";
    if (const std::optional<OffsetResults>& r = part.found.results)
        out << r->averageDeltaText << " (" << r->averageDeltaHex << ")\n"
            << asFoundValueLabel << ": " << r->newOffsetText << " (" << r->newOffsetHex << ")\n";
    else
        out << "none (" << noAverageText(part.found.noAverage, part.table.number) << ")\n"
            << asFoundValueLabel << ": none\n";
    if (!part.found.missingSlots.empty())
        out << "Ticked slots not in table " << table.number << ": "
            << slotList(part.found.missingSlots) << '\n';
}

void printText(const TSlotTable& table, const OffsetResults& results, const std::string& sha256,
               const std::optional<AsFoundPart>& asFound, std::ostream& out)
{
    printTable(table, out);
    out << '\n'
        << opticalOffsetLabel << ": " << results.opticalOffsetText << '\n'
        << averageDeltaLabel << ": " << results.averageDeltaText << " (" << results.averageDeltaHex
        << ")\n"
        << newValueLabel << ": " << results.newOffsetText << " (" << results.newOffsetHex << ")\n";
    if (!sha256.empty())
        out << captureSha256Label << ": " << sha256 << '\n';
    if (asFound)
        printAsFoundText(*asFound, out);
}

// One JSON value as it stands in the report. File names are bytes on Linux: an invalid UTF-8
// sequence is replaced, not thrown on.
template <typename Value> std::string jsonText(const Value& value)
{
    return nlohmann::ordered_json(value).dump(-1, ' ', false,
                                              nlohmann::ordered_json::error_handler_t::replace);
}

// A JSON array whose `count` items `item(i)` writes, at `indent` spaces, laid out as nlohmann's
// dump with an indent of 2 lays it out, but written an item at a time.
template <typename Item>
void printArray(std::size_t count, std::size_t indent, const Item& item, std::ostream& out)
{
    out << '[';
    for (std::size_t i = 0; i < count; ++i) {
        out << (i == 0 ? "\n" : ",\n") << std::string(indent + 2, ' ');
        item(i);
    }
    if (count > 0)
        out << '\n' << std::string(indent, ' ');
    out << ']';
}

// A table's rows as the array "slots", at `indent` spaces; `ticked` tells whether a row counts.
template <typename Ticked>
void printSlots(std::span<const SlotRecord> rows, std::size_t indent, const Ticked& ticked,
                std::ostream& out)
{
    const std::string field = ",\n" + std::string(indent + 4, ' ') + '"';
    const std::string close = "\n" + std::string(indent + 2, ' ') + '}';
    std::string text;
    printArray(
        rows.size(), indent,
        [&](std::size_t row) {
            const SlotRecord& r = rows[row];
            text = "{\n" + std::string(indent + 4, ' ') + "\"select\": " + jsonText(ticked(r));
            text += field + "slot\": " + jsonText(r.slot) + field + "calc\": " + jsonText(r.calc);
            text += field + "meas\": " + jsonText(r.meas) + field + "thick\": " + jsonText(r.thick);
            text += field + "delta\": " + jsonText(r.delta) + field +
                    "hex\": " + jsonText(hexWordText(r.hex)) + close;
            out << text;
        },
        out);
}

// "as_found": the earlier table's number, header line, results (null where it has no average),
// the ticked slots it lacks and its rows, those that count ticked; or its number and its error.
void printAsFoundJson(const AsFoundPart& part, std::ostream& out)
{
    out << ",\n  \"as_found\": {\n    \"table\": " << jsonText(part.table.number) << ",\n";
    if (part.load.error) {
        out << "    \"error\": " << jsonText(errorBoxText(part.load.error->message())) << "\n  }";
        return;
    }
    const std::optional<OffsetResults>& r = part.found.results;
    // null where there is no average: a script must not take 0 for one.
    auto orNull = [&r](const auto& value) { return r ? jsonText(value(*r)) : "null"; };
    out << "    \"header_line\": " << jsonText(part.table.headerLine) << ",\n"
        << "    \"optical_offset\": " << jsonText(part.load.opticalOffset) << ",\n"
        << "    \"average_delta\": "
        << orNull([](const OffsetResults& v) { return v.averageDelta; }) << ",\n"
        << "    \"average_delta_hex\": "
        << orNull([](const OffsetResults& v) { return v.averageDeltaHex; }) << ",\n"
        << "    \"new_offset\": " << orNull([](const OffsetResults& v) { return v.newOffset; })
        << ",\n"
        << "    \"new_offset_hex\": "
        << orNull([](const OffsetResults& v) { return v.newOffsetHex; }) << ",\n"
        << "    \"missing_slots\": ";
    const std::vector<std::int32_t>& missing = part.found.missingSlots;
    printArray(
        missing.size(), 4, [&](std::size_t i) { out << jsonText(missing[i]); }, out);
    out << ",\n    \"slots\": ";
    printSlots(
        part.data.tblData.records(), 4,
        [&part](const SlotRecord& row) { return part.found.averages(row.slot); }, out);
    out << "\n  }";
}

// The report as one JSON object, laid out as nlohmann's dump with an indent of 2 lays it out,
// but written a row at a time: a document of a million rows is never built.
void printJson(const std::string& file, const std::string& sha256, std::size_t headerLine,
               const std::vector<std::string>& warnings, const TSlotTable& table,
               const OffsetResults& results, const std::optional<AsFoundPart>& asFound,
               std::ostream& out)
{
    out << "{\n"
        << "  \"file\": " << jsonText(file) << ",\n";
    if (!sha256.empty())
        out << "  \"file_sha256\": " << jsonText(sha256) << ",\n";
    out << "  \"optical_offset\": " << jsonText(results.opticalOffset) << ",\n"
        << "  \"average_delta\": " << jsonText(results.averageDelta) << ",\n"
        << "  \"average_delta_hex\": " << jsonText(results.averageDeltaHex) << ",\n"
        << "  \"new_offset\": " << jsonText(results.newOffset) << ",\n"
        << "  \"new_offset_hex\": " << jsonText(results.newOffsetHex) << ",\n"
        << "  \"header_line\": " << jsonText(headerLine) << ",\n"
        << "  \"warnings\": ";
    // Always there, empty when all is well: a script can rely on the key.
    printArray(
        warnings.size(), 2, [&](std::size_t i) { out << jsonText(warnings[i]); }, out);
    out << ",\n  \"slots\": ";
    printSlots(
        table.records(), 2, [](const SlotRecord& row) { return row.select; }, out);
    if (asFound)
        printAsFoundJson(*asFound, out);
    out << "\n}\n";
}

// The SHA-256 of the capture's bytes as 64 hex digits, fed from reads of a mapped file.
std::string captureDigest(const SparseCaptureText& text)
{
    Sha256 hash;
    text.forEachPiece([&hash](std::string_view piece) { hash.update(piece); });
    return hexDigest(hash.finish());
}

// The first argument before any "--" that begins with a single '-' and names no option: most
// likely a file name, such as "-dash.log", that the parser took for options.
std::optional<std::string> dashedName(const CLI::App& app, const std::vector<std::string>& args)
{
    bool value = false; // the argument is the value of the option before it
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        const bool single = arg.size() > 1 && arg[0] == '-' && arg[1] != '-';
        const CLI::Option* option = single || arg.starts_with("--")
                                        ? app.get_option_no_throw(arg.substr(0, arg.find('=')))
                                        : nullptr;
        if (single && !value && !option)
            return arg;
        value = option && option->get_expected_min() > 0 && arg.find('=') == std::string::npos;
    }
    return std::nullopt;
}

// The options that take a value.
constexpr std::array<std::string_view, 3> valueOptions{"--select", "--table", "--compare"};

// "--select=" with nothing after it as "--select" and an empty argument: the parser would drop
// the empty value and take the next argument for it ("FILE is required"), where an empty list
// is an error of its own, as in --select "". The same for every option that takes a value.
std::vector<std::string> withEmptyValueSeparate(const std::vector<std::string>& args)
{
    std::vector<std::string> parsed;
    bool options = true;
    for (const std::string& arg : args) {
        options = options && arg != "--";
        const bool emptyValue =
            options && arg.ends_with('=') &&
            std::find(valueOptions.begin(), valueOptions.end(),
                      std::string_view(arg).substr(0, arg.size() - 1)) != valueOptions.end();
        if (emptyValue) {
            parsed.push_back(arg.substr(0, arg.size() - 1));
            parsed.emplace_back();
        } else {
            parsed.push_back(arg);
        }
    }
    return parsed;
}

// "Cannot open file" and why, for a capture that another program is writing.
int beingWritten(const CaptureBeingWritten& e, std::ostream& err)
{
    err << errorBoxText(e.message()) << '\n' << captureBeingWrittenNote << '\n';
    return UsageError;
}

int produceReport(const std::string& program, const std::vector<std::string>& args,
                  std::ostream& out, std::ostream& err)
{
    CLI::App app("Reads an A14 capture log and prints the new \"ThruBeamOffset\" value.",
                 programName(program));
    std::string file;
    std::string select;
    std::string tableText;
    std::string compareText;
    bool json = false;
    bool sha256 = false;
    const CLI::Option* selectOption =
        app.add_option("--select", select,
                       "Slots to tick: \"all\" or slot numbers such as 1,13,25 (default: the first "
                       "row)");
    const CLI::Option* tableOption =
        app.add_option("--table", tableText,
                       "The mapping table to report: 1 the first, -1 the last (the default), -2 "
                       "the one before it")
            ->type_name("N");
    const CLI::Option* compareOption =
        app.add_option("--compare", compareText,
                       "Add an earlier table (numbered as --table) as found: its Average Delta "
                       "over the same ticked slots")
            ->type_name("M");
    app.add_flag("--json", json, "Print one JSON object instead of text");
    app.add_flag("--sha256", sha256,
                 "Add the SHA-256 of the capture's bytes (\"file_sha256\" in JSON)");
    app.add_option("FILE", file, "The capture log")->required();
    app.footer(exitCodesText);

    const std::vector<std::string> parsed = withEmptyValueSeparate(args);
    std::vector<const char*> argv{program.c_str()};
    for (const std::string& arg : parsed)
        argv.push_back(arg.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return Success;
    } catch (const CLI::ParseError& e) {
        // The parser would say "FILE is required" for "-dash.log".
        if (const std::optional<std::string> name = dashedName(app, parsed))
            err << "Unknown option " << *name
                << ": a file name that begins with '-' needs \"--\" before it, as in: "
                << programName(program) << " -- " << *name << '\n'
                << app.help();
        else
            err << e.what() << '\n' << app.help();
        return UsageError;
    }

    // An empty list (--select "") is an error too, not the default selection.
    const bool selectGiven = selectOption->count() > 0;
    std::optional<std::set<std::int32_t>> slots;
    std::optional<std::int32_t> tableNumber;
    std::optional<std::int32_t> compareNumber;
    try {
        if (selectGiven)
            slots = parseSelection(select);
        if (tableOption->count() > 0)
            tableNumber = parseTableNumber("--table", tableText);
        if (compareOption->count() > 0)
            compareNumber = parseTableNumber("--compare", compareText);
    } catch (const UserFacingError& e) {
        err << errorBoxText(e.message()) << '\n';
        return UsageError;
    }

    // The report reads a few lines near the end: no index of every line, only their count.
    SparseCaptureText text;
    try {
        text = SparseCaptureText::fromFile(pathFromArgument(file));
    } catch (const CaptureBeingWritten& e) {
        return beingWritten(e, err);
    } catch (const UserFacingError& e) {
        err << errorBoxText(e.message()) << '\n';
        return UsageError;
    }

    // Only --table and --compare list the capture's tables: a pass over all its lines that the
    // last table alone never needs.
    const std::vector<MappingTable> tables =
        tableNumber || compareNumber ? listMappingTables(text) : std::vector<MappingTable>();
    std::optional<TableChoice> shown;
    std::optional<AsFoundPart> asFound;
    LoadResult result;
    if (tables.empty()) {
        result = loadCapture(text, ReaderState{});
    } else {
        try {
            shown = chooseTable("--table", tableNumber.value_or(-1), tables);
            if (compareNumber)
                asFound.emplace().table = earlierTable(*compareNumber, tables, *shown);
        } catch (const UserFacingError& e) {
            err << errorBoxText(e.message()) << '\n';
            return UsageError;
        }
        // Each by the same rule: its own rows and the "Optical" line that belongs to it.
        result = loadMappingTable(text, tables[shown->number - 1], ReaderState{});
        if (asFound)
            asFound->load =
                loadMappingTable(text, tables[asFound->table.number - 1], ReaderState{});
    }
    // The digest of the bytes that were read, so a record names exactly what was analysed.
    const std::string digest =
        sha256 && result.outcome == LoadOutcome::Loaded ? captureDigest(text) : std::string();
    // Nothing is printed from a mapped file that changed while it was worked on (the lease
    // that holds writers back ran out): the bytes may be part old, part new, part zeros.
    try {
        text.confirmUnchanged();
    } catch (const CaptureBeingWritten& e) {
        return beingWritten(e, err);
    }
    const std::string writersUnchecked = text.writersUnchecked();
    // What is printed from here on is the report's own (rows, results, digest): the capture's
    // read lease and mapping go now, so a program that opens the capture for writing waits
    // only as long as the reading took, not until whoever reads the output has read it all.
    text = SparseCaptureText();
    if (result.outcome == LoadOutcome::Failed) {
        err << errorBoxText(result.error->message()) << '\n';
        return CaptureFailed;
    }
    if (result.outcome != LoadOutcome::Loaded) {
        for (const std::string& line : noDataReport(file))
            err << line << '\n';
        return CaptureFailed;
    }
    TdtmData data; // the report computes once, after the selection
    data.takeLoad(result.outcome, std::move(result.rows));
    NumbersFacts facts{&result, data.tblData.records(), {}, writersUnchecked, nullptr};
    const std::vector<std::string> warnings = warningsOf(facts, false, shown);
    for (const std::string& warning : warnings)
        err << "warning: " << warning << '\n';
    try {
        if (selectGiven)
            applySelection(data.tblData, slots);
    } catch (const UserFacingError& e) {
        err << errorBoxText(e.message()) << '\n';
        return UsageError;
    }
    const OffsetResults results = calculateOffset(data.tblData.records(), result.opticalOffset);
    if (asFound && !asFound->load.error) {
        asFound->data.takeLoad(asFound->load.outcome, std::move(asFound->load.rows));
        asFound->found = compareAsFound(data.tblData.records(), asFound->data.tblData.records(),
                                        asFound->load.opticalOffset);
    }
    facts.rows = data.tblData.records();
    for (const std::string& warning : warningsOf(facts, true, shown))
        err << "warning: " << warning << '\n';
    if (json)
        printJson(file, digest, result.headerLine, warnings, data.tblData, results, asFound, out);
    else
        printText(data.tblData, results, digest, asFound, out);
    // A report cut short (a full disk, a closed pipe) must not pass for a complete one.
    if (!out.flush()) {
        err << errorBoxText("Cannot write the report to standard output") << '\n';
        return UsageError;
    }
    // The optical offset alone is no new value: a script must not take it for one.
    return results.selectedCount == 0 ? NoSlotAveraged : Success;
}

} // namespace

int runReport(const std::string& program, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err)
{
    try {
        return produceReport(program, args, out, err);
    } catch (const std::bad_alloc&) {
        err << "Not enough memory to read the capture.\n";
    } catch (const UserFacingError& e) {
        err << errorBoxText(e.message()) << '\n';
    } catch (const std::exception& e) {
        err << errorBoxText(e.what()) << '\n';
    }
    return UsageError;
}

} // namespace corvane
