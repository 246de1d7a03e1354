#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace corvane {

// The command-line report: reads a capture, prints its slots and the new offset.
// `args` are the arguments after the program name, as UTF-8 (or bytes on Linux).
// Returns the exit code: 0 success, 1 a capture that fails or holds no mapping data,
// 2 a usage error or a file that cannot be opened, 3 a report in which no slot was averaged.
int runReport(const std::string& program, const std::vector<std::string>& args, std::ostream& out,
              std::ostream& err);

} // namespace corvane
