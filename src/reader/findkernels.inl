// Body of the find kernel, compiled once per instruction set: the including file defines
// TL_KERNEL_NS and is built with the matching compiler flags. As in kernels.inl, no inline
// function or template of a library may be used here.
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "reader/findkernels.h"

namespace tl::reader::kernels::TL_KERNEL_NS {

namespace {

// Bit i: position p + i passes `pair` (its two bytes, each with its mask).
#if defined(__AVX512BW__)
using Vec = __m512i;
inline Vec load(const char *p)
{
    return _mm512_loadu_si512(p);
}
inline std::uint64_t equal(Vec bytes, unsigned char mask, unsigned char value)
{
    return _mm512_cmpeq_epi8_mask(_mm512_or_si512(bytes, _mm512_set1_epi8(char(mask))),
                                  _mm512_set1_epi8(char(value)));
}
#elif defined(__AVX2__)
struct Vec {
    __m256i lo, hi;
};
inline Vec load(const char *p)
{
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32))};
}
inline std::uint64_t equal(Vec bytes, unsigned char mask, unsigned char value)
{
    const __m256i m = _mm256_set1_epi8(char(mask));
    const __m256i v = _mm256_set1_epi8(char(value));
    const auto half = [&](__m256i b) {
        return std::uint64_t(
            unsigned(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_or_si256(b, m), v))));
    };
    return half(bytes.lo) | half(bytes.hi) << 32;
}
#elif defined(__SSE2__)
struct Vec {
    __m128i q[4];
};
inline Vec load(const char *p)
{
    Vec v;
    for (int i = 0; i < 4; ++i)
        v.q[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
    return v;
}
inline std::uint64_t equal(const Vec &bytes, unsigned char mask, unsigned char value)
{
    const __m128i m = _mm_set1_epi8(char(mask));
    const __m128i v = _mm_set1_epi8(char(value));
    std::uint64_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= std::uint64_t(
                    unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes.q[i], m), v))))
                << (16 * i);
    return bits;
}
#else
struct Vec {
    const char *p;
};
inline Vec load(const char *p)
{
    return {p};
}
inline std::uint64_t equal(Vec bytes, unsigned char mask, unsigned char value)
{
    std::uint64_t bits = 0;
    for (int i = 0; i < 64; ++i)
        bits |= std::uint64_t((static_cast<unsigned char>(bytes.p[i]) | mask) == value) << i;
    return bits;
}
#endif

inline bool passes(unsigned char byte, unsigned char mask, unsigned char value)
{
    return (byte | mask) == value;
}

// Bit i: position p + i passes the filter. The number of pairs and whether the last byte is
// checked are constants here, so that the loops below keep every value they compare with in a
// register.
template <std::size_t Pairs, bool CheckLast>
inline std::uint64_t passing(const char *p, const CandidateFilter &f)
{
    const Vec here = load(p);
    const Vec next = load(p + 1);
    std::uint64_t any = 0;
    for (std::size_t j = 0; j < Pairs; ++j) {
        const BytePair &pair = f.pairs[j];
        any |= equal(here, pair.firstMask, pair.first) & equal(next, pair.secondMask, pair.second);
    }
    if (CheckLast && any)
        any &= equal(load(p + f.lastOffset), f.lastMask, f.last);
    return any;
}

inline bool passesAt(const char *text, std::size_t size, std::size_t p, const CandidateFilter &f)
{
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    bool any = false;
    for (std::size_t j = 0; j < f.pairCount && !any; ++j) {
        const BytePair &pair = f.pairs[j];
        // A second byte past the text fails a pair that checks it: a hit of two bytes or more
        // cannot start at the last byte.
        any = passes(byte(p), pair.firstMask, pair.first) &&
              (pair.secondMask == 0xFF ||
               (p + 1 < size && passes(byte(p + 1), pair.secondMask, pair.second)));
    }
    return any && (f.lastOffset == 0 || passes(byte(p + f.lastOffset), f.lastMask, f.last));
}

// Bits of the positions from `pos` up to `last` in a block that begins at `pos`.
inline std::uint64_t upToLast(std::size_t pos, std::size_t last)
{
    return last - pos < 63 ? (std::uint64_t(1) << (last - pos + 1)) - 1 : ~std::uint64_t(0);
}

// Calls `block(pos, mask)` for whole blocks while every byte they read lies inside the text,
// until it says stop; gives the position where it stopped.
template <std::size_t Pairs, bool CheckLast, class Block>
std::size_t blocks(const char *text, std::size_t size, std::size_t pos, std::size_t last,
                   const CandidateFilter &filter, Block block)
{
    // A copy of its own: through `out` the compiler would otherwise have to assume every
    // store may change the filter.
    const CandidateFilter f = filter;
    const std::size_t reach = f.lastOffset > 1 ? f.lastOffset : 1;
    while (pos <= last && size - pos >= 64 + reach) {
        if (!block(pos, passing<Pairs, CheckLast>(text + pos, f) & upToLast(pos, last)))
            break;
        pos += 64;
    }
    return pos;
}

template <class Block>
std::size_t anyBlocks(const char *text, std::size_t size, std::size_t pos, std::size_t last,
                      const CandidateFilter &f, Block block)
{
    const bool checkLast = f.lastOffset != 0;
    switch (f.pairCount * 2 + checkLast) {
    case 2:
        return blocks<1, false>(text, size, pos, last, f, block);
    case 3:
        return blocks<1, true>(text, size, pos, last, f, block);
    case 4:
        return blocks<2, false>(text, size, pos, last, f, block);
    case 5:
        return blocks<2, true>(text, size, pos, last, f, block);
    case 6:
        return blocks<3, false>(text, size, pos, last, f, block);
    case 7:
        return blocks<3, true>(text, size, pos, last, f, block);
    case 8:
        return blocks<4, false>(text, size, pos, last, f, block);
    default:
        return blocks<4, true>(text, size, pos, last, f, block);
    }
}

std::size_t candidates(const char *text, std::size_t size, std::size_t *from, std::size_t last,
                       const CandidateFilter &filter, std::size_t *out, std::size_t maxOut)
{
    std::size_t n = 0;
    if (*from > last || maxOut == 0)
        return 0;
    std::size_t stopped = 0; // a position not given out for want of room, when not 0
    std::size_t pos =
        anyBlocks(text, size, *from, last, filter, [&](std::size_t at, std::uint64_t mask) {
            for (; mask; mask &= mask - 1) {
                const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctzll(mask));
                if (n == maxOut) {
                    stopped = candidate + 1;
                    return false;
                }
                out[n++] = candidate;
            }
            return true;
        });
    if (stopped) {
        *from = stopped - 1;
        return n;
    }
    for (; pos <= last; ++pos) {
        if (!passesAt(text, size, pos, filter))
            continue;
        if (n == maxOut) {
            *from = pos;
            return n;
        }
        out[n++] = pos;
    }
    *from = pos;
    return n;
}

std::uint64_t countPassing(const char *text, std::size_t size, std::size_t from, std::size_t last,
                           const CandidateFilter &filter)
{
    std::uint64_t count = 0;
    if (from > last)
        return 0;
    std::size_t pos =
        anyBlocks(text, size, from, last, filter, [&count](std::size_t, std::uint64_t mask) {
            count += static_cast<std::uint64_t>(__builtin_popcountll(mask));
            return true;
        });
    for (; pos <= last; ++pos)
        count += passesAt(text, size, pos, filter);
    return count;
}

} // namespace

extern const FindKernels findKernels{&candidates, &countPassing};

} // namespace tl::reader::kernels::TL_KERNEL_NS
