#include "Report.h"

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
    "Exit codes:\n"
    "  0  the new value is printed\n"
    "  1  the capture fails to read or holds no mapping table\n"
    "  2  a usage error, a file that cannot be opened or is being written, or output that\n"
    "     could not be written whole\n"
    "  3  the report is printed, but no slot was averaged (a mapping table without rows):\n"
    "     the new value is only the optical offset\n";

// A note on the numbers as the report says it on stderr after "warning: " (and, unless it
// follows the ticks, in JSON's "warnings"): the window's sentence, lower case, with ";" where
// the window has ":" before its consequence, and no full stop.
std::string warningText(const NumbersNote& note)
{
    switch (note.kind) {
    case NoteKind::WritersUnchecked:
        return "the calculator could not check whether another program is still writing this "
               "capture (" +
               note.text + ")";
    case NoteKind::NoOpticalLine:
        return std::string("the ") + noOpticalLineStem + "; the optical offset is taken as " +
               decimalText(note.offset.value_or(0));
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

// The notes on the numbers that do, or do not, follow the ticks, as warning lines.
std::vector<std::string> warningsOf(const NumbersFacts& facts, bool followingTheTicks)
{
    std::vector<std::string> warnings;
    for (const NumbersNote& note : numbersNotes(facts)) {
        if (followsTheTicks(note.kind) == followingTheTicks)
            warnings.push_back(warningText(note));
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

void printText(const TSlotTable& table, const OffsetResults& results, const std::string& sha256,
               std::ostream& out)
{
    printTable(table, out);
    out << '\n'
        << opticalOffsetLabel << ": " << results.opticalOffsetText << '\n'
        << averageDeltaLabel << ": " << results.averageDeltaText << " (" << results.averageDeltaHex
        << ")\n"
        << newValueLabel << ": " << results.newOffsetText << " (" << results.newOffsetHex << ")\n";
    if (!sha256.empty())
        out << captureSha256Label << ": " << sha256 << '\n';
}

// One JSON value as it stands in the report. File names are bytes on Linux: an invalid UTF-8
// sequence is replaced, not thrown on.
template <typename Value> std::string jsonText(const Value& value)
{
    return nlohmann::ordered_json(value).dump(-1, ' ', false,
                                              nlohmann::ordered_json::error_handler_t::replace);
}

// The report as one JSON object, laid out as nlohmann's dump with an indent of 2 lays it out,
// but written a row at a time: a document of a million rows is never built.
void printJson(const std::string& file, const std::string& sha256, std::size_t headerLine,
               const std::vector<std::string>& warnings, const TSlotTable& table,
               const OffsetResults& results, std::ostream& out)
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
        << "  \"warnings\": [";
    // Always there, empty when all is well: a script can rely on the key.
    for (std::size_t i = 0; i < warnings.size(); ++i)
        out << (i == 0 ? "\n    " : ",\n    ") << jsonText(warnings[i]);
    out << (warnings.empty() ? "],\n" : "\n  ],\n") << "  \"slots\": [";
    std::string text;
    for (std::size_t row = 0; row < table.recordCount(); ++row) {
        const SlotRecord& r = table.record(row);
        text = row == 0 ? "\n" : ",\n";
        text +=
            "    {\n      \"select\": " + jsonText(r.select) +
            ",\n      \"slot\": " + jsonText(r.slot) + ",\n      \"calc\": " + jsonText(r.calc) +
            ",\n      \"meas\": " + jsonText(r.meas) + ",\n      \"thick\": " + jsonText(r.thick) +
            ",\n      \"delta\": " + jsonText(r.delta) +
            ",\n      \"hex\": " + jsonText(hexWordText(r.hex)) + "\n    }";
        out << text;
    }
    out << (table.recordCount() == 0 ? "]\n}\n" : "\n  ]\n}\n");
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

// "--select=" with nothing after it as "--select" and an empty argument: the parser would drop
// the empty value and take the next argument for it ("FILE is required"), where an empty list
// is an error of its own, as in --select "".
std::vector<std::string> withEmptyValueSeparate(const std::vector<std::string>& args)
{
    std::vector<std::string> parsed;
    bool options = true;
    for (const std::string& arg : args) {
        options = options && arg != "--";
        if (options && arg == "--select=") {
            parsed.emplace_back("--select");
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
    bool json = false;
    bool sha256 = false;
    const CLI::Option* selectOption =
        app.add_option("--select", select,
                       "Slots to tick: \"all\" or slot numbers such as 1,13,25 (default: the first "
                       "row)");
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
    if (selectGiven) {
        try {
            slots = parseSelection(select);
        } catch (const UserFacingError& e) {
            err << errorBoxText(e.message()) << '\n';
            return UsageError;
        }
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

    LoadResult result = loadCapture(text, ReaderState{});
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
    const std::vector<std::string> warnings = warningsOf(facts, false);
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
    facts.rows = data.tblData.records();
    for (const std::string& warning : warningsOf(facts, true))
        err << "warning: " << warning << '\n';
    if (json)
        printJson(file, digest, result.headerLine, warnings, data.tblData, results, out);
    else
        printText(data.tblData, results, digest, out);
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
