#pragma once

#include "CaptureBytes.h"
#include "CaptureLines.h"
#include "CaptureTextSource.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

// A capture's bytes without an index of every line, for a reader that needs only a few lines:
// the last mapping header, the rows after it and the last "Optical" line. The lines are the
// same as CaptureText's (the same breaks, the same indices); the line count comes from one
// count of the breaks, taken when first needed or on the way by a search that read the whole
// capture and found nothing, and a line is found by walking from the nearest line already known
// (the start of the capture, a line found by a search, the line read last). Reading lines in
// order is cheap; reading them backwards walks from the nearest known line each time.
//
// A mapped capture's lines are read from its file into a window rather than through the mapping,
// so that a table of millions of rows leaves none of the file's pages in this process's memory:
// a line's view is valid until the next line is asked for.
//
// Its const functions remember what they found: one object is not to be read from two threads.
class SparseCaptureText final : public CaptureLines, public CaptureTextSource<SparseCaptureText>
{
public:
    SparseCaptureText() = default;

    // fromFile and fromBytes come from CaptureTextSource.

    std::size_t lineCount() const override { return lineEnds() + (m_unended ? 1 : 0); }
    bool empty() const override { return size() == 0; }
    // The line without its break; valid until the next call of line().
    std::string_view line(std::size_t index) const override;

    std::string_view bytes() const { return {m_bytes.data(), size()}; }
    // Hands all the bytes to `use` in order, a mapped capture read from its file a piece at a
    // time (CaptureBytes::forEachPiece): cheaper than walking the mapping page by page.
    void forEachPiece(const std::function<void(std::string_view piece)>& use) const
    {
        m_bytes.forEachPiece(use);
    }

    // After the work on the text, before its results are used: throws CaptureBeingWritten when
    // a mapped text may no longer be the file as it was opened (CaptureBytes::confirmUnchanged).
    void confirmUnchanged() const { m_bytes.confirmUnchanged(); }

    // Why it could not be checked whether another program was still writing the file; empty
    // when it was checked (CaptureBytes::writersUnchecked).
    const std::string& writersUnchecked() const { return m_bytes.writersUnchecked(); }

private:
    friend class CaptureTextSource<SparseCaptureText>;
    explicit SparseCaptureText(CaptureBytes bytes);

    std::size_t size() const { return m_bytes.size(); }

    std::vector<std::optional<std::size_t>>
    lastLinesHolding(std::span<const std::string_view> texts) const override;

    struct KnownLine
    {
        std::size_t index = 0;
        std::size_t start = 0; // offset of its first byte
    };

    void findLastLineEnd();
    // The number of bytes that end a line in the whole capture, counted once.
    std::size_t lineEnds() const;
    const unsigned char* data() const
    {
        return reinterpret_cast<const unsigned char*>(m_bytes.data());
    }
    KnownLine lineHolding(std::size_t offset) const;
    // The bytes from `from` on, at least `least` of them where the capture has them: in place,
    // or for a mapped capture read from its file into m_window.
    std::string_view bytesFrom(std::size_t from, std::size_t least) const;
    // The first byte at or after `from` that ends a line, or size() when none does.
    std::size_t nextLineEnd(std::size_t from) const;
    KnownLine nearestKnownAtOrBefore(std::size_t index) const;

    CaptureBytes m_bytes;
    bool m_unended = false; // the last line has no break of its own
    mutable std::optional<std::size_t> m_lineEnds;
    mutable std::vector<KnownLine> m_found; // lines found by a search
    mutable KnownLine m_lastRead;           // the line read last
    mutable KnownLine m_afterLastRead;      // and the one after it
    mutable std::vector<char> m_window;     // bytes read from a mapped capture's file
    mutable std::size_t m_windowStart = 0;  // the offset of its first byte
};

} // namespace corvane
