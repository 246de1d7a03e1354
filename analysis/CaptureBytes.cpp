/*
 * Keeps a capture's bytes in an owned buffer or in a file mapping, and reads both through one
 * pointer and size. The state queries answer false for a buffer, and makePrivate and
 * confirmUnchanged do nothing.
 */
#include "CaptureBytes.h"

#include "CaptureFile.h"
#include "FileMapping.h"

#include <utility>

namespace corvane {

CaptureBytes::CaptureBytes() = default;

CaptureBytes::CaptureBytes(PageBuffer buffer, std::size_t size)
    : m_buffer(std::move(buffer)), m_data(static_cast<const char*>(m_buffer.data())), m_size(size)
{
}

// The mapping must not be null. Members initialise in declaration order, so m_mapping has to be
// declared before m_data and m_size, which read it.
CaptureBytes::CaptureBytes(std::unique_ptr<FileMapping> mapping, std::string pathText)
    : m_mapping(std::move(mapping)), m_pathText(std::move(pathText)), m_data(m_mapping->data()),
      m_size(m_mapping->size())
{
}

// Defaulted here, where FileMapping is a complete type, as unique_ptr needs to delete it.
CaptureBytes::~CaptureBytes() = default;

// The source is left with a null pointer and size 0, so it no longer refers to bytes it gave away.
CaptureBytes::CaptureBytes(CaptureBytes&& other) noexcept
    : m_buffer(std::move(other.m_buffer)), m_mapping(std::move(other.m_mapping)),
      m_pathText(std::move(other.m_pathText)), m_data(std::exchange(other.m_data, nullptr)),
      m_size(std::exchange(other.m_size, 0))
{
}

CaptureBytes& CaptureBytes::operator=(CaptureBytes&& other) noexcept
{
    if (this != &other) {
        m_buffer = std::move(other.m_buffer);
        m_mapping = std::move(other.m_mapping);
        m_pathText = std::move(other.m_pathText);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

bool CaptureBytes::mapped() const
{
    // A mapping that holds no lease answers false too.
    return m_mapping && m_mapping->holdsLease();
}

bool CaptureBytes::damaged() const
{
    return m_mapping && m_mapping->damaged();
}

void CaptureBytes::makePrivate() const
{
    if (m_mapping)
        m_mapping->makePrivate();
}

void CaptureBytes::confirmUnchanged() const
{
    if (m_mapping && (m_mapping->damaged() || !m_mapping->unchangedSinceOpen()))
        throw CaptureBeingWritten("Cannot open file " + m_pathText);
}

} // namespace corvane
