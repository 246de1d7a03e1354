#pragma once

#include "IndexedCaptureLines.h"
#include "LineSource.h"

#include <array>
#include <memory>

namespace corvane {

// A capture as a view's line source: one column per byte. The capture may be a file's text or
// a live session's that grows while it is shown; every call reads the lines as they are then.
// Which bytes count as word characters is the caller's to say (they depend on how the bytes
// are decoded).
class CaptureTextLines : public LineSource
{
public:
    using WordBytes = std::array<bool, 256>;

    CaptureTextLines(std::shared_ptr<const IndexedCaptureLines> text, const WordBytes& wordBytes)
        : m_text(std::move(text)), m_wordBytes(wordBytes)
    {
    }

    const IndexedCaptureLines& text() const { return *m_text; }

    long long lineCount() const override { return static_cast<long long>(m_text->lineCount()); }
    long long lineLength(long long line) const override;
    long long longestLine() const override
    {
        return static_cast<long long>(m_text->longestLineLength());
    }
    bool isWordChar(long long line, long long column) const override;

private:
    std::shared_ptr<const IndexedCaptureLines> m_text;
    WordBytes m_wordBytes;
};

} // namespace corvane
