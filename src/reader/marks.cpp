#include "reader/marks.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tl {

std::size_t findKey(std::string_view text, std::size_t from, std::string_view key)
{
    const std::size_t k = key.size();
    if (k == 0 || k > text.size() || from > text.size() - k)
        return std::string_view::npos;
    const char *const base = text.data();
    if (k == 1) {
        const void *hit = std::memchr(base + from, key[0], text.size() - from);
        return hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - base)
                   : std::string_view::npos;
    }
    // A candidate needs both its first and its last byte right: on a text made of the key's
    // first byte this still skips 16 positions per step.
    const std::size_t lastStart = text.size() - k;
    const char first = key[0];
    const char last = key[k - 1];
    std::size_t p = from;
#if defined(__SSE2__)
    const __m128i firstV = _mm_set1_epi8(first);
    const __m128i lastV = _mm_set1_epi8(last);
    while (p <= lastStart && lastStart - p >= 15) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + p + k - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, firstV), _mm_cmpeq_epi8(b, lastV))));
        while (mask) {
            const std::size_t at = p + static_cast<std::size_t>(__builtin_ctz(mask));
            if (std::memcmp(base + at + 1, key.data() + 1, k - 2) == 0)
                return at;
            mask &= mask - 1;
        }
        p += 16;
    }
#endif
    for (; p <= lastStart; ++p)
        if (base[p] == first && base[p + k - 1] == last &&
            std::memcmp(base + p + 1, key.data() + 1, k - 2) == 0)
            return p;
    return std::string_view::npos;
}

Title cutTitle(std::string_view text, std::size_t mark, std::size_t keyLength, std::size_t lineEnd)
{
    std::size_t from = mark + keyLength;
    while (from < lineEnd && text[from] == ' ')
        ++from;
    return {from, lineEnd > from ? lineEnd - from : 0};
}

void VisitCounter::visit(std::uint64_t visits, ProgressSink &sink)
{
    // One advance per (interval + 1) visits, counted in bulk over stretches without marks.
    const std::uint64_t total = count_ + visits;
    for (std::uint64_t n = total / (interval_ + 1); n > 0; --n)
        sink.advance();
    count_ = total % (interval_ + 1);
}

Marks FindMarks(std::string_view text, std::string_view key, ProgressSink &sink)
{
    Marks marks;
    VisitCounter counter(text.size());
    const bool searchable = key.find_first_of("\r\n") == std::string_view::npos;
    std::size_t next = 0; // index of the next visit
    while (next < text.size()) {
        const std::size_t mark = searchable ? findKey(text, next, key) : std::string_view::npos;
        if (mark == std::string_view::npos) {
            counter.visit(text.size() - next, sink);
            break;
        }
        // Visits up to and including the mark; the rest of its line up to the CR is skipped.
        counter.visit(mark - next + 1, sink);
        const void *cr = std::memchr(text.data() + mark + key.size(), '\r',
                                     text.size() - mark - key.size());
        const std::size_t lineEnd =
            cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - text.data()) : text.size();
        marks.markPos.push_back(static_cast<Position>(mark) + 1);
        marks.titles.push_back(cutTitle(text, mark, key.size(), lineEnd));
        next = lineEnd + 1;
    }
    return marks;
}

} // namespace tl
