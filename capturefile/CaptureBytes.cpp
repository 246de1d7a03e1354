/*
 * Holds a capture's bytes behind one pointer and size, backed either by private memory or by a
 * file mapping. Scans go through piece(), which for a mapping reads the file into a caller's
 * buffer and otherwise points straight at the bytes. Line breaks are counted across piece borders,
 * forward in one method and backward during a text search in another. Once results are worked out
 * from a mapping, confirmUnchanged() has to be called before they are used.
 */
#include "CaptureBytes.h"

#include "FileMapping.h"
#include "LastOccurrence.h"
#include "LineBreaks.h"
#include "UserFacingError.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace corvane {

CaptureBytes::CaptureBytes() = default;

CaptureBytes::CaptureBytes(PageBuffer buffer, std::size_t size, std::string writersUnchecked)
    : m_buffer(std::move(buffer)), m_writersUnchecked(std::move(writersUnchecked)),
      m_data(static_cast<const char*>(m_buffer.data())), m_size(size)
{
}

// The mapping must not be null. Members are initialised in the order the class declares them, so
// m_mapping has to stay declared before m_data and m_size, which read it.
CaptureBytes::CaptureBytes(std::unique_ptr<FileMapping> mapping, std::string pathText)
    : m_mapping(std::move(mapping)), m_pathText(std::move(pathText)), m_data(m_mapping->data()),
      m_size(m_mapping->size())
{
}

CaptureBytes CaptureBytes::copyOf(std::string_view bytes)
{
    PageBuffer copy(bytes.size());
    // memcpy must not be given a null pointer even for zero bytes, and an empty view may hold one.
    if (!bytes.empty())
        std::memcpy(copy.data(), bytes.data(), bytes.size());
    return CaptureBytes(std::move(copy), bytes.size());
}

CaptureBytes::~CaptureBytes() = default;

// The source is left with a null pointer and size 0, so it reads as empty instead of pointing at
// bytes it no longer owns.
CaptureBytes::CaptureBytes(CaptureBytes&& other) noexcept
    : m_buffer(std::move(other.m_buffer)), m_mapping(std::move(other.m_mapping)),
      m_pathText(std::move(other.m_pathText)),
      m_writersUnchecked(std::move(other.m_writersUnchecked)),
      m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

CaptureBytes& CaptureBytes::operator=(CaptureBytes&& other) noexcept
{
    if (this != &other) {
        m_buffer = std::move(other.m_buffer);
        m_mapping = std::move(other.m_mapping);
        m_pathText = std::move(other.m_pathText);
        m_writersUnchecked = std::move(other.m_writersUnchecked);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

bool CaptureBytes::mapped() const
{
    // makePrivate() keeps the mapping object, so a non-null m_mapping alone does not mean that the
    // lease is still held.
    return m_mapping && m_mapping->holdsLease();
}

bool CaptureBytes::damaged() const
{
    return m_mapping && m_mapping->damaged();
}

bool CaptureBytes::mayHaveChanged() const
{
    return m_mapping && m_mapping->mayHaveChanged();
}

void CaptureBytes::makePrivate() const
{
    if (m_mapping)
        m_mapping->makePrivate();
}

namespace {

constexpr std::size_t pieceSize = std::size_t{1} << 20;

} // namespace

std::string_view CaptureBytes::piece(std::size_t begin, std::size_t end,
                                     std::vector<char>& buffer) const
{
    if (m_mapping) {
        // Needs begin <= end <= size(). The view may point into `buffer`, so the next call with
        // the same buffer invalidates it. When the file read fails, the mapped memory serves
        // instead.
        buffer.resize(end - begin);
        if (m_mapping->readFromFile(begin, end - begin, buffer.data()))
            return {buffer.data(), end - begin};
    }
    return {m_data + begin, end - begin};
}

void CaptureBytes::forEachPiece(const std::function<void(std::string_view piece)>& use) const
{
    if (!m_mapping) {
        use({m_data, m_size});
        return;
    }
    std::vector<char> buffer;
    // A mapping of 2.5 MiB gives pieces of 1, 1 and 0.5 MiB. An empty mapping never calls `use`,
    // while empty private memory calls it once with an empty view.
    for (std::size_t begin = 0; begin < m_size; begin += pieceSize)
        use(piece(begin, std::min(m_size, begin + pieceSize), buffer));
}

std::size_t CaptureBytes::countLineBreaks() const
{
    std::size_t count = 0;
    char lastByte = 0;
    forEachPiece([&](std::string_view bytes) {
        // front() and back() below need at least one byte.
        if (bytes.empty())
            return;
        count += linebreaks::countLineBreaks(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             bytes.size());
        // A CR ending one piece and an LF starting the next are one break, counted twice.
        if (lastByte == '\r' && bytes.front() == '\n')
            --count;
        lastByte = bytes.back();
    });
    return count;
}

std::optional<std::size_t> CaptureBytes::lastOccurrence(std::string_view text) const
{
    return lastOccurrences({&text, 1}).front();
}

std::vector<std::optional<std::size_t>>
CaptureBytes::lastOccurrences(std::span<const std::string_view> texts,
                              std::optional<std::size_t>* lineBreaks) const
{
    std::vector<char> buffer;
    // The bytes from `counted` on have been counted; `next` is the byte at `counted`.
    std::size_t counted = m_size;
    std::size_t breaks = 0;
    char next = 0;
    const auto found =
        corvane::lastOccurrences(m_size, texts, [&](std::size_t begin, std::size_t end) {
            const std::string_view bytes = piece(begin, end, buffer);
            // Windows overlap and run backward: only the bytes before `counted` are new.
            if (lineBreaks && begin < counted) {
                // With `counted` at 150, a window [100, 200) adds only its first 50 bytes, and
                // `counted` drops to 100.
                const std::string_view fresh = bytes.substr(0, counted - begin);
                breaks += linebreaks::countLineBreaks(
                    reinterpret_cast<const unsigned char*>(fresh.data()), fresh.size());
                // A CR ending these bytes and an LF after them are one break, counted there.
                if (fresh.back() == '\r' && next == '\n')
                    --breaks;
                next = fresh.front();
                counted = begin;
            }
            return bytes;
        });
    // `counted` reaches 0 only when the pass got to the first byte. An empty capture starts there
    // and reports 0 breaks.
    if (lineBreaks)
        *lineBreaks = counted == 0 ? std::optional<std::size_t>(breaks) : std::nullopt;
    return found;
}

void CaptureBytes::confirmUnchanged() const
{
    if (m_mapping &&
        (m_mapping->damaged() || m_mapping->mayHaveChanged() || !m_mapping->unchangedSinceOpen()))
        throw CaptureBeingWritten(cannotOpenFileMessage(m_pathText));
}

} // namespace corvane
