#pragma once

#include <array>

namespace corvane {

// The texts that name the slot grid's columns and the results, shown by the window and by the
// command-line report alike.
inline constexpr std::array<const char*, 7> slotColumnHeadings = {
    "Select",      "Slot #", "Calc. Slot (mid)", "Meas. Slot (mid)", "Thickness (mils)",
    "Delta (M-C)", "Hex"};

inline constexpr const char* opticalOffsetLabel = "Optical Offset (to slot 1)";
inline constexpr const char* averageDeltaLabel = "Average Delta";
inline constexpr const char* newValueLabel = "New Value for \"ThruBeamOffset\"";
inline constexpr const char* captureSha256Label = "Capture SHA-256";

// An earlier table beside the one shown: how the machine was found before the adjustment.
// Its new value is what its own numbers give, never the value typed into the prober.
inline constexpr const char* asFoundLabel = "As found";
inline constexpr const char* sameTickedSlotsText = "over the same ticked slots";
inline constexpr const char* asFoundValueLabel = "New Value from it";
// Said of a table chosen that is not the capture's last, after its number and header line.
inline constexpr const char* notLastTableText = "not the last table of the capture";

// The words both warnings about a missing "Optical" line say after "the"/"The": the window
// writes a sentence, the report a lower-case line, and they go on differently.
inline constexpr const char* noOpticalLineStem = "capture has no \"Optical\" line";

// What a live session's table completed only by a quiet port is, said by the window and by a
// record saved then.
inline constexpr const char* provisionalTableText =
    "complete for now: the port went quiet; more rows may follow";

} // namespace corvane
