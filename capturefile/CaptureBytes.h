#pragma once

#include "PageBuffer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

class FileMapping;

// The bytes of a capture: private memory (a read file, or bytes given), or on Linux the file
// itself, mapped while a read lease keeps writers out (FileMapping.h). Either way one pointer
// and a size, fixed for the object's life: turning a mapping into private memory keeps the
// address.
class CaptureBytes
{
public:
    CaptureBytes();
    // `writersUnchecked`: see writersUnchecked().
    CaptureBytes(PageBuffer buffer, std::size_t size, std::string writersUnchecked = {});
    // A mapping of the file at `path`; `path` names it in the error of confirmUnchanged().
    CaptureBytes(std::unique_ptr<FileMapping> mapping, std::string pathText);
    // Private memory holding a copy of `bytes`.
    static CaptureBytes copyOf(std::string_view bytes);
    ~CaptureBytes();
    CaptureBytes(CaptureBytes&& other) noexcept;
    CaptureBytes& operator=(CaptureBytes&& other) noexcept;

    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

    // True while the bytes are the file's own pages under a read lease.
    bool mapped() const;

    // True when part of a mapped file could no longer be read (a writer cut the file short
    // after the lease ran out): those bytes read as zeros.
    bool damaged() const;

    // For bytes read from a file that another program may still have been writing unseen (no
    // read lease could be taken, and the processes' open files could not tell): why that could
    // not be checked, for a note beside the numbers read from them. Empty when it was checked.
    const std::string& writersUnchecked() const { return m_writersUnchecked; }

    // True when a mapping was made private after its lease had run out: a writer may have
    // changed the bytes before they were copied (FileMapping::mayHaveChanged).
    bool mayHaveChanged() const;

    // Copies a mapping into private memory at the same address and lets the file and its lease
    // go, so that a writer can go on. Nothing for private memory; safe while other threads read.
    void makePrivate() const;

    // The number of line breaks (linebreaks::countLineBreaks over the bytes), and where the last
    // occurrence of `text` begins (lastOccurrence over the bytes). A mapping is scanned by
    // reading its file a piece at a time, which costs far less than walking the mapping.
    std::size_t countLineBreaks() const;
    std::optional<std::size_t> lastOccurrence(std::string_view text) const;

    // Where the last occurrence of each of `texts` begins, in one backward pass
    // (lastOccurrences). With `lineBreaks`, the line breaks are counted on the way: when the
    // pass read every byte (a text was not found), *lineBreaks is countLineBreaks(), else
    // nothing, for a search that ends early need not pay for a count.
    std::vector<std::optional<std::size_t>>
    lastOccurrences(std::span<const std::string_view> texts,
                    std::optional<std::size_t>* lineBreaks = nullptr) const;

    // Hands all the bytes to `use` in order: in place in one piece, or for a mapping read from
    // its file a piece at a time (as above).
    void forEachPiece(const std::function<void(std::string_view piece)>& use) const;

    // Throws CaptureBeingWritten ("Cannot open file <path>") when the bytes may not be the
    // file as it was opened: a mapping that lost pages or its lease before it was made
    // private, or a file whose size or modification time has changed. Called after the work on the
    // bytes, before its results are used.
    void confirmUnchanged() const;

    // The bytes [begin, end): read from the file into `buffer` for a mapping, else in place.
    // Reading keeps the file's pages out of this process's memory.
    std::string_view piece(std::size_t begin, std::size_t end, std::vector<char>& buffer) const;

private:
    PageBuffer m_buffer;
    std::unique_ptr<FileMapping> m_mapping;
    std::string m_pathText;
    std::string m_writersUnchecked;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace corvane
