#include "Sha256.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using namespace corvane;

namespace {

// The FIPS 180-2 examples and the empty message, as sha256sum gives them.
const std::pair<std::string, const char*> standardVectors[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"abcdbcdecdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopq"
     "rlmnopqrsmnopqrstnopq",
     "3669f46c76e0f59b98d64038271b8e0f6032db63c219eee0a796111a6a8a02fe"},
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
     "q"
     "rsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

} // namespace

TEST(Sha256, StandardVectors)
{
    for (const auto& [message, digest] : standardVectors)
        EXPECT_EQ(sha256Hex(message), digest) << message.size() << " bytes";
}

// Padding lands in one block or spills into a second one depending on the length: every
// length around the 55/56/64-byte edges, fed whole and in two pieces split at every point,
// gives the same digest.
TEST(Sha256, PiecesGiveTheDigestOfTheWhole)
{
    std::string message;
    for (int i = 0; i < 130; ++i)
        message += static_cast<char>('A' + i % 57);
    for (std::size_t length = 0; length <= message.size(); ++length) {
        const std::string_view whole(message.data(), length);
        const std::string expected = sha256Hex(whole);
        for (std::size_t split = 0; split <= length; ++split) {
            Sha256 hash;
            hash.update(whole.substr(0, split));
            hash.update(whole.substr(split));
            ASSERT_EQ(hexDigest(hash.finish()), expected) << length << " split at " << split;
        }
    }
    // Lengths that end exactly where the length field still fits, and just past it.
    EXPECT_EQ(sha256Hex(std::string(55, 'a')),
              "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318");
    EXPECT_EQ(sha256Hex(std::string(56, 'a')),
              "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a");
    EXPECT_EQ(sha256Hex(std::string(64, 'a')),
              "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb");
}
