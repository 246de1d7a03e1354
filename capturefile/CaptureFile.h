#pragma once

#include "CaptureBytes.h"
#include "UserFacingError.h"

#include <cstddef>
#include <filesystem>

namespace corvane {

// Reads a capture file whole: exactly as many bytes as the open file says it holds, never
// more. Only regular files are opened, and without waiting on them; on Linux the files of
// /proc and /sys are refused too, as a device is (they claim a size they do not hold).
//
// A capture that someone holds open for writing is refused: Windows denies writing by others
// while the file is read, so the open fails with a sharing violation; Linux asks the kernel
// through a read lease (WriterCheck.h). Where the lease cannot tell (a file of another owner,
// one on a network file system), Linux looks at the open files of the processes this one may
// see (ProcessFiles.h); when they cannot tell either, the bytes carry a note saying so
// (CaptureBytes::writersUnchecked). Where the lease cannot tell, and in every case on Linux, the
// size and modification time before and after the read must agree, which catches writes made
// during the read only.
//
// On Linux, where the lease is granted, the file is not read but mapped, and the lease is held
// as long as the mapping lives (FileMapping.h): the size and modification time are then checked
// once more by CaptureBytes::confirmUnchanged after the work on the bytes. Where the lease is
// not granted, and on other systems, the file is read into private memory.
//
// Throws CaptureBeingWritten for a capture being written and UserFacingError("Cannot open file
// <path>") for one that cannot be opened or read (missing, a folder, a device, a file of /proc,
// no permission).
CaptureBytes readCaptureFile(const std::filesystem::path& path);

} // namespace corvane
