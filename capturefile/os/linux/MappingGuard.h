#pragma once

#include <cstddef>

namespace corvane {

// Keeps a mapped capture from ending the process when a writer cuts the file short under it
// (Linux). Touching a mapped page past a file's end raises SIGBUS, whose default action ends
// the process. One process-wide handler, installed by installMappingGuard() (through
// installCaptureSignalHandlers() at a program's start), looks the faulting address up in a small
// fixed table of guarded mappings: inside one, it puts a page of zeros over the lost page, marks
// that mapping damaged and returns, so the access is made again and reads zeros. A fault anywhere
// else gets the handling it had before (the handler found installed, or the default), as if this
// guard were not there.
//
// Installs the SIGBUS handler; true when it is in place (a sanitizer may keep its own). Safe to
// call again. Nothing elsewhere than Linux (false).
bool installMappingGuard();

// Guards [begin, begin + length): the slot to ask and to give back, or -1 when the table is
// full or the handler is not installed (the caller then does not map).
int guardMapping(const void* begin, std::size_t length);

// Whether a page of the mapping in `slot` had to be replaced by zeros.
bool mappingDamaged(int slot);

// Stops guarding the mapping in `slot` (before it is unmapped or replaced).
void unguardMapping(int slot);

} // namespace corvane
