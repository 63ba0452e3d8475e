/*
 * Tests isValidUtf8 on well-formed text and on each kind of malformed UTF-8, and tests that
 * isAscii finds a byte above 127 wherever it lies in a 37-byte text.
 */
#include <gtest/gtest.h>

#include "common/utf8.h"

namespace {

TEST(IsValidUtf8, TellsWellFormedFromOtherBytes)
{
    struct Case {
        std::string_view bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ascii text, longer than one word", true},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
        {"caf\xe9", false},          // Latin-1
        {"\xc0\xaf", false},         // overlong
        {"\xed\xa0\x80", false},     // surrogate
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
        {"abcdefgh\xe2\x82", false}, // cut at the end
        {"\xe2\x28\xa1", false},     // bad continuation
    };
    for (const Case &c : cases)
        EXPECT_EQ(tl::isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(IsAscii, FindsAHighByteAnywhere)
{
    std::string text(37, 'a');
    EXPECT_TRUE(tl::isAscii(text));
    EXPECT_TRUE(tl::isAscii(""));
    // Each copy gets one high byte: at either end, on both sides of the step from byte 7 to byte
    // 8, or next to the end.
    for (std::size_t at : {0u, 7u, 8u, 35u, 36u}) {
        std::string high = text;
        high[at] = '\x80';
        EXPECT_FALSE(tl::isAscii(high)) << at;
    }
}

} // namespace
