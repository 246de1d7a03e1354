#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace corvane {

// The program's user-facing error: a failure the user is told about, whichever part found it
// (a token that does not convert, a short mapping row, a file that cannot be opened, a
// settings file that cannot be written, a help file that cannot be created). The message is
// the text the user reads.
class UserFacingError : public std::runtime_error
{
public:
    explicit UserFacingError(const std::string& message);

    // The whole message. what() ends at the first NUL byte; this never does.
    const std::string& message() const noexcept { return *m_message; }

private:
    std::shared_ptr<const std::string> m_message; // shared: copying an error must not throw
};

// A capture that another program still writes: "Cannot open file <path>", as for any file
// that cannot be opened, but the report says why.
class CaptureBeingWritten : public UserFacingError
{
public:
    using UserFacingError::UserFacingError;
};

// "Cannot open file <path>": the message for a file that cannot be opened or read, or that
// another program is writing. An empty path shows as "".
std::string cannotOpenFileMessage(const std::string& pathText);

// The text an error box shows for a message: a full stop is appended when the last
// character sorts above ".", so "bad value" becomes "bad value." while "bounds (3)" stays.
std::string errorBoxText(const std::string& message);

} // namespace corvane
