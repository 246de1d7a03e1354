#pragma once

#include "CaptureBytes.h"
#include "CaptureTextSource.h"
#include "IndexedCaptureLines.h"
#include "LineIndex.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane {

// The bytes of one capture file, kept as they are (8-bit text), with an index of where each
// line starts. A line ends at CR LF, a lone CR or a lone LF; a break at the very end adds no
// empty line. NUL bytes are ordinary characters. The reader and the capture view share one
// object of this class; neither keeps a copy of the lines.
class CaptureText final : public IndexedCaptureLines, public CaptureTextSource<CaptureText>
{
public:
    CaptureText() = default;

    // fromFile and fromBytes come from CaptureTextSource.

    std::size_t lineCount() const override { return m_index.lineCount(); }

    // The line without its break. Valid as long as this object lives.
    std::string_view line(std::size_t index) const override;

    // The index of the line holding byte `offset` (a line break belongs to the line it ends).
    std::size_t lineAt(std::size_t offset) const override;

    // Length in bytes of the longest line, for sizing a fixed-pitch view.
    std::size_t longestLineLength() const override { return m_index.longestLine(); }

    std::size_t size() const override { return m_bytes.size(); }
    std::size_t lineStart(std::size_t index) const override;
    // The bytes are one run.
    std::vector<std::string_view> pieces(std::size_t begin, std::size_t end) const override;

    // Memory held by the line index, in bytes.
    std::size_t indexBytes() const { return m_index.memoryBytes(); }

    std::string_view bytes() const { return {m_bytes.data(), m_bytes.size()}; }

    // Linux: true while the bytes are the file's own pages, mapped under a read lease (see
    // readCaptureFile); false for private memory.
    bool mapped() const { return m_bytes.mapped(); }
    // True when part of the mapped file could no longer be read and reads as zeros.
    bool damaged() const { return m_bytes.damaged(); }
    // True when the mapped file's lease had run out before the text was made private: a
    // writer may have changed the bytes shown (the reader's results came before).
    bool mayHaveChanged() const { return m_bytes.mayHaveChanged(); }
    // Copies mapped bytes into private memory at the same address and lets the file go; the
    // text stays as it is. Safe while other threads read it.
    void makePrivate() const { m_bytes.makePrivate(); }
    // After the work on a mapped text, before its results are used: throws CaptureBeingWritten
    // when the text may no longer be the file as it was opened (CaptureBytes::confirmUnchanged).
    void confirmUnchanged() const { m_bytes.confirmUnchanged(); }
    // Why it could not be checked whether another program was still writing the file; empty
    // when it was checked (CaptureBytes::writersUnchecked).
    const std::string& writersUnchecked() const { return m_bytes.writersUnchecked(); }

private:
    friend class CaptureTextSource<CaptureText>;
    explicit CaptureText(CaptureBytes bytes);

    // Searches the bytes backward from the end, a window at a time, rather than line by line:
    // a capture holds millions of lines and the wanted one is usually near the end.
    std::vector<std::optional<std::size_t>>
    lastLinesHolding(std::span<const std::string_view> texts) const override;

    void indexLines();
    const unsigned char* text() const
    {
        return reinterpret_cast<const unsigned char*>(m_bytes.data());
    }

    CaptureBytes m_bytes;
    LineIndex m_index;
};

} // namespace corvane
