#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// SHA-256 (FIPS 180-4), fed in pieces of any size. The report and the service record name a
// capture by the digest of its bytes, so both systems must compute it alike without a crypto
// library in the Windows build.
class Sha256
{
public:
    Sha256();

    void update(std::string_view bytes);
    // The digest of everything fed so far; the object is spent afterwards.
    std::array<std::uint8_t, 32> finish();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, 64> m_block{};
    std::size_t m_blockUsed = 0;
    std::uint64_t m_length = 0; // bytes fed
};

// The digest as 64 lower-case hex digits.
std::string sha256Hex(std::string_view bytes);
std::string hexDigest(const std::array<std::uint8_t, 32>& digest);

} // namespace corvane
