/*
 * Measures lines and classifies characters by byte, answering 0 or false for places outside the
 * text.
 */
#include "CaptureTextLines.h"

namespace corvane {

long long CaptureTextLines::lineLength(long long line) const
{
    if (line < 0 || line >= lineCount())
        return 0;
    return static_cast<long long>(m_text->line(static_cast<std::size_t>(line)).size());
}

bool CaptureTextLines::isWordChar(long long line, long long column) const
{
    if (column < 0 || column >= lineLength(line))
        return false;
    const std::string_view bytes = m_text->line(static_cast<std::size_t>(line));
    // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
    return m_wordBytes[static_cast<unsigned char>(bytes[static_cast<std::size_t>(column)])];
}

} // namespace corvane
