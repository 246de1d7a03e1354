#include "UserFacingError.h"

namespace corvane {

UserFacingError::UserFacingError(const std::string& message)
    : std::runtime_error(message), m_message(std::make_shared<const std::string>(message))
{
}

std::string cannotOpenFileMessage(const std::string& pathText)
{
    // An empty name would leave the message ending in a blank, as if cut short.
    return "Cannot open file " + (pathText.empty() ? std::string("\"\"") : pathText);
}

std::string errorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + '.';
    return message;
}

} // namespace corvane
