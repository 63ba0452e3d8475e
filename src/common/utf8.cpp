#include "common/utf8.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tl {

namespace {
// Bytes are looked at a word at a time where that can tell at once that all are below 128.
using Word = std::uint64_t;
constexpr std::size_t wordBytes = sizeof(Word);
constexpr Word highBits = 0x8080808080808080ULL; // the top bit of each byte
} // namespace

bool isAscii(std::string_view bytes)
{
    // One OR over whole words, without an early exit, so the compiler can vectorise it.
    const char *p = bytes.data();
    const std::size_t n = bytes.size();
    Word seen = 0;
    std::size_t i = 0;
    for (; i + wordBytes <= n; i += wordBytes) {
        Word word;
        std::memcpy(&word, p + i, wordBytes);
        seen |= word;
    }
    for (; i < n; ++i)
        seen |= static_cast<unsigned char>(p[i]);
    return (seen & highBits) == 0;
}

bool isValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *end = p + bytes.size();
    while (p < end) {
        if (end - p >= static_cast<std::ptrdiff_t>(wordBytes)) {
            Word word;
            std::memcpy(&word, p, wordBytes);
            if ((word & highBits) == 0) {
                p += wordBytes;
                continue;
            }
        }
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0;
            else if (c == 0xED)
                hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            else if (c == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= extra; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += extra + 1;
    }
    return true;
}

} // namespace tl
