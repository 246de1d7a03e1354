#pragma once

#include "CaptureBytes.h"
#include "CaptureFile.h"

#include <filesystem>
#include <string_view>

namespace corvane {

// The two ways to make a capture text, written once for every kind of text: `Text` is built
// from the capture's bytes by a constructor taking CaptureBytes (private, with this class as
// its friend).
template <class Text> class CaptureTextSource
{
public:
    // Reads the whole file (readCaptureFile in CaptureFile.h): throws UserFacingError("Cannot
    // open file <path>") when it cannot be opened or read (missing, a folder, no permission),
    // CaptureBeingWritten when another program is writing it.
    static Text fromFile(const std::filesystem::path& path) { return Text(readCaptureFile(path)); }
    static Text fromBytes(std::string_view bytes) { return Text(CaptureBytes::copyOf(bytes)); }
};

} // namespace corvane
