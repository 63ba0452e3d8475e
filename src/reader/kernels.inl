// Body of the kernels, compiled once per instruction set: the including file defines
// TL_KERNEL_NS and is built with the matching compiler flags. No inline function or template
// of a library may be used here: its copy built for a wider instruction set could be the one
// the linker keeps for the whole program.
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "reader/kernels.h"

namespace tl::reader::kernels::TL_KERNEL_NS {

namespace {

struct Masks {
    std::uint64_t cr = 0;
    std::uint64_t lf = 0;
    std::uint64_t nul = 0;
};

#if defined(__AVX2__)
inline std::uint64_t bits(__m256i lo, __m256i hi)
{
    return std::uint64_t(unsigned(_mm256_movemask_epi8(lo))) |
           std::uint64_t(unsigned(_mm256_movemask_epi8(hi))) << 32;
}
#elif defined(__SSE2__)
inline std::uint64_t bits(__m128i a, __m128i b, __m128i c, __m128i d)
{
    return std::uint64_t(unsigned(_mm_movemask_epi8(a))) |
           std::uint64_t(unsigned(_mm_movemask_epi8(b))) << 16 |
           std::uint64_t(unsigned(_mm_movemask_epi8(c))) << 32 |
           std::uint64_t(unsigned(_mm_movemask_epi8(d))) << 48;
}
#endif

// Bit i: byte i of the 64 at s.
inline Masks masksOf(const char *s)
{
    Masks m;
#if defined(__AVX512BW__)
    const __m512i v = _mm512_loadu_si512(s);
    m.cr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r'));
    m.lf = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
    m.nul = _mm512_testn_epi8_mask(v, v);
#elif defined(__AVX2__)
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + 32));
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i zero = _mm256_setzero_si256();
    m.cr = bits(_mm256_cmpeq_epi8(lo, cr), _mm256_cmpeq_epi8(hi, cr));
    m.lf = bits(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf));
    const __m256i nlo = _mm256_cmpeq_epi8(lo, zero);
    const __m256i nhi = _mm256_cmpeq_epi8(hi, zero);
    if (!_mm256_testz_si256(_mm256_or_si256(nlo, nhi), _mm256_or_si256(nlo, nhi)))
        m.nul = bits(nlo, nhi);
#elif defined(__SSE2__)
    __m128i v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 16 * i));
    const auto eq = [&v](char c, int i) { return _mm_cmpeq_epi8(v[i], _mm_set1_epi8(c)); };
    m.cr = bits(eq('\r', 0), eq('\r', 1), eq('\r', 2), eq('\r', 3));
    m.lf = bits(eq('\n', 0), eq('\n', 1), eq('\n', 2), eq('\n', 3));
    const __m128i anyNul =
        _mm_or_si128(_mm_or_si128(eq(0, 0), eq(0, 1)), _mm_or_si128(eq(0, 2), eq(0, 3)));
    if (_mm_movemask_epi8(anyNul))
        m.nul = bits(eq(0, 0), eq(0, 1), eq(0, 2), eq(0, 3));
#else
    for (int i = 0; i < 64; ++i) {
        m.cr |= std::uint64_t(s[i] == '\r') << i;
        m.lf |= std::uint64_t(s[i] == '\n') << i;
        m.nul |= std::uint64_t(s[i] == '\0') << i;
    }
#endif
    return m;
}

// Bit i: byte p + i is c.
inline std::uint64_t bytesEqual(const char *p, char c)
{
#if defined(__AVX512BW__)
    return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(c));
#elif defined(__AVX2__)
    const __m256i v = _mm256_set1_epi8(c);
    return bits(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), v),
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)), v));
#elif defined(__SSE2__)
    const __m128i v = _mm_set1_epi8(c);
    const auto eq = [&](int i) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i)), v);
    };
    return bits(eq(0), eq(1), eq(2), eq(3));
#else
    std::uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        m |= std::uint64_t(p[i] == c) << i;
    return m;
#endif
}

// Bit i: byte p + i is above 127.
inline std::uint64_t highBytes(const char *p)
{
#if defined(__AVX512BW__)
    return _mm512_movepi8_mask(_mm512_loadu_si512(p));
#elif defined(__AVX2__)
    return bits(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)));
#elif defined(__SSE2__)
    const auto at = [&](int i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * i));
    };
    return bits(at(0), at(1), at(2), at(3));
#else
    std::uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        m |= std::uint64_t(static_cast<unsigned char>(p[i]) >> 7) << i;
    return m;
#endif
}

// Bit i: position p + i has the key's first, second and last bytes (k >= 2). Three bytes, so
// that a text made of the key's first byte still passes 64 positions per step.
inline std::uint64_t candidatesAt(const char *p, std::size_t k, char first, char second, char last)
{
#if defined(__AVX512BW__)
    // Most blocks hold no first byte: the other two loads are left out there.
    const __mmask64 a = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), _mm512_set1_epi8(first));
    if (_ktestz_mask64_u8(a, a))
        return 0;
    const __m512i b = _mm512_loadu_si512(p + 1);
    const __m512i c = _mm512_loadu_si512(p + k - 1);
    return _cvtmask64_u64(a) & _mm512_cmpeq_epi8_mask(b, _mm512_set1_epi8(second)) &
           _mm512_cmpeq_epi8_mask(c, _mm512_set1_epi8(last));
#elif defined(__AVX2__)
    const auto half = [&](const char *q) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + k - 1));
        return _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(first)),
                                                 _mm256_cmpeq_epi8(b, _mm256_set1_epi8(second))),
                                _mm256_cmpeq_epi8(c, _mm256_set1_epi8(last)));
    };
    return bits(half(p), half(p + 32));
#elif defined(__SSE2__)
    const auto quarter = [&](const char *q) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + k - 1));
        return _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, _mm_set1_epi8(first)),
                                           _mm_cmpeq_epi8(b, _mm_set1_epi8(second))),
                             _mm_cmpeq_epi8(c, _mm_set1_epi8(last)));
    };
    return bits(quarter(p), quarter(p + 16), quarter(p + 32), quarter(p + 48));
#else
    std::uint64_t m = 0;
    for (int i = 0; i < 64; ++i)
        m |= std::uint64_t(p[i] == first && p[i + 1] == second && p[i + k - 1] == last) << i;
    return m;
#endif
}

// Whether any of the 256 bytes at p is c.
inline bool anyIn256(const char *p, char c)
{
#if defined(__AVX512BW__)
    const __m512i v = _mm512_set1_epi8(c);
    const __mmask64 a = _kor_mask64(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p), v),
                                    _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 64), v));
    const __mmask64 b = _kor_mask64(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 128), v),
                                    _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 192), v));
    return !_kortestz_mask64_u8(a, b);
#else
    return (bytesEqual(p, c) | bytesEqual(p + 64, c) | bytesEqual(p + 128, c) |
            bytesEqual(p + 192, c)) != 0;
#endif
}

// Bit i: byte p + i ends a line (CR or LF). In a normalised text the CR of each pair comes
// first, so a line's end is its CR there, and in a document's own bytes whichever break it has.
inline std::uint64_t lineBreaksAt(const char *p)
{
    return bytesEqual(p, '\r') | bytesEqual(p, '\n');
}

// The state lives in locals of the caller: through `out` (a char pointer) the compiler would
// otherwise have to assume every store may change it.
inline char *block(const char *s, std::size_t n, char *out, bool &crBefore, bool &ended)
{
    const Masks m = masksOf(s);
    std::uint64_t valid = n == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << n) - 1;
    if (const std::uint64_t nul = m.nul & valid) { // the text ends before the first NUL
        n = static_cast<std::size_t>(__builtin_ctzll(nul));
        valid = (std::uint64_t(1) << n) - 1;
        ended = true;
    }
    const std::uint64_t lfAfterCr = m.lf & ((m.cr << 1) | std::uint64_t(crBefore));
    const std::uint64_t crBeforeLf = m.cr & ((m.lf >> 1) | (std::uint64_t(s[64] == '\n') << 63));
    // Pairs stay as they are; a lone CR or lone LF becomes CR LF.
    std::uint64_t odd = ((m.lf & ~lfAfterCr) | (m.cr & ~crBeforeLf)) & valid;
    crBefore = n > 0 && ((m.cr >> (n - 1)) & 1);
    std::size_t from = 0;
    for (; odd; odd &= odd - 1) {
        const auto at = static_cast<std::size_t>(__builtin_ctzll(odd));
        std::memcpy(out, s + from, 64); // only the first (at - from) bytes count
        out += at - from;
        std::memcpy(out, "\r\n", 2);
        out += 2;
        from = at + 1;
    }
    std::memcpy(out, s + from, 64);
    return out + (n - from);
}

char *normaliseBlock(const char *in, std::size_t n, char *out, NormaliseState &state)
{
    bool crBefore = state.crBefore, ended = state.ended;
    out = block(in, n, out, crBefore, ended);
    state.crBefore = crBefore;
    state.ended = ended;
    return out;
}

char *normaliseBlocks(const char **in, const char *end, char *out, NormaliseState &state)
{
    const char *p = *in;
    bool crBefore = state.crBefore, ended = state.ended;
    while (!ended && end - p >= 128) {
        out = block(p, 64, out, crBefore, ended);
        p += 64;
    }
    *in = p;
    state.crBefore = crBefore;
    state.ended = ended;
    return out;
}

constexpr std::size_t none = static_cast<std::size_t>(-1);

// The key's bytes between its second and its last, which the candidate masks do not check.
// A plain loop, not memcmp: a call inside the block loops would make the compiler keep their
// vectors in memory.
inline bool middleMatches(const char *at, const char *key, std::size_t k)
{
    for (std::size_t i = 2; i + 1 < k; ++i)
        if (at[i] != key[i])
            return false;
    return true;
}

// Bits at and above `from` (none when from >= 64).
inline std::uint64_t bitsFrom(std::size_t from)
{
    return from >= 64 ? 0 : ~std::uint64_t(0) << from;
}

// Works a block of 64 positions at a time. After a mark the rest of its line is passed over,
// so the marks are exactly the candidates that come first after a CR, and the line ends the
// CRs that come first after a candidate: with the candidates and CRs of a block as two masks,
// both are picked out of the masks at once (BMI2) rather than one after the other.
std::size_t scanMarks(const char *text, std::size_t size, std::size_t *from, const char *key,
                      std::size_t k, MarkHit *hits, std::size_t maxHits)
{
    const std::size_t endOfSearch = size >= k ? size - k + 1 : 0;
    std::size_t pos = *from; // the next visit while searching
    if (pos >= endOfSearch || maxHits == 0)
        return 0;
    const std::size_t lastStart = size - k;
    const char first = key[0], second = k > 1 ? key[1] : key[0], last = key[k - 1];
    const auto matches = [text, key, k](std::size_t at) {
        return middleMatches(text + at, key, k);
    };
    const auto candidatesOf = [&](std::size_t block) {
        std::uint64_t c = k == 1 ? bytesEqual(text + block, first)
                                 : candidatesAt(text + block, k, first, second, last);
        if (k > 3)
            for (std::uint64_t m = c; m; m &= m - 1)
                if (!matches(block + static_cast<std::size_t>(__builtin_ctzll(m))))
                    c &= ~(m & -m);
        return c;
    };
    std::size_t n = 0;
    bool inLine = false;
    std::size_t mark = 0;
    std::size_t block = pos;
#if defined(__BMI2__)
    if (maxHits >= 128) {
        std::size_t ends = 0; // hits whose line end is known; n - ends is 1 while in a line
        for (; block <= lastStart && lastStart - block >= 63; block += 64) {
            if (n + 64 > maxHits) { // stop after the last whole line
                n = ends;
                *from = inLine ? hits[ends - 1].lineEnd + 1 : block;
                return n;
            }
            const std::uint64_t c = candidatesOf(block);
            if (!inLine && !c) { // the common case: nothing to find here
                // Nor, often, in the blocks after it: passed over four at a time while none
                // holds the key's first byte.
                while (lastStart - block >= 64 + 255 && !anyIn256(text + block + 64, first))
                    block += 256;
                continue;
            }
            const std::uint64_t r = lineBreaksAt(text + block);
            if (inLine && !r)
                continue;
            // In the order of the events (candidates and breaks) a mark is a candidate after a
            // break, a line end a break after a candidate.
            const std::uint64_t events = c | r;
            const std::uint64_t cd = _pext_u64(c, events);
            const std::uint64_t rd = _pext_u64(r, events);
            std::uint64_t marks = _pdep_u64(cd & ((rd << 1) | std::uint64_t(!inLine)), events);
            std::uint64_t lineEnds = _pdep_u64(rd & ((cd << 1) | std::uint64_t(inLine)), events);
            inLine = (c >> (63 - __builtin_clzll(events))) & 1;
            for (; lineEnds; lineEnds &= lineEnds - 1)
                hits[ends++].lineEnd = block + static_cast<std::size_t>(__builtin_ctzll(lineEnds));
            for (; marks; marks &= marks - 1)
                hits[n++].mark = block + static_cast<std::size_t>(__builtin_ctzll(marks));
        }
        if (inLine)
            mark = hits[--n].mark; // its line goes on into the last positions
        pos = block;
    }
#endif
    for (; block <= lastStart && lastStart - block >= 63; block += 64) {
        const std::uint64_t candidates = candidatesOf(block);
        if (!candidates && !inLine) {
            pos = block + 64;
            continue;
        }
        const std::uint64_t crs = lineBreaksAt(text + block);
        for (;;) {
            if (inLine) {
                const std::uint64_t end = crs & bitsFrom(mark + 1 > block ? mark + 1 - block : 0);
                if (!end)
                    break;
                const std::size_t cr = block + static_cast<std::size_t>(__builtin_ctzll(end));
                hits[n++] = {mark, cr};
                inLine = false;
                pos = cr + 1;
                if (n == maxHits) {
                    *from = pos;
                    return n;
                }
            }
            const std::uint64_t next = candidates & bitsFrom(pos - block);
            if (!next)
                break;
            mark = block + static_cast<std::size_t>(__builtin_ctzll(next));
            inLine = true;
        }
        if (!inLine)
            pos = block + 64;
    }
    // The last positions one by one, where a whole block would read past the text.
    const std::size_t resume = inLine ? mark + 1 : pos;
    for (std::size_t at = resume > block ? resume : block; at < size; ++at) {
        if (inLine) {
            if (text[at] != '\r' && text[at] != '\n')
                continue;
            hits[n++] = {mark, at};
            inLine = false;
            pos = at + 1;
            if (n == maxHits) {
                *from = pos;
                return n;
            }
        } else if (at <= lastStart && text[at] == first && text[at + k - 1] == last &&
                   (k < 2 || text[at + 1] == second) && matches(at)) {
            mark = at;
            inLine = true;
        }
    }
    if (inLine) {
        hits[n++] = {mark, none};
        *from = size;
    } else {
        *from = pos > endOfSearch ? pos : endOfSearch;
    }
    return n;
}

// A byte after a CR is LF or not, and an LF has a CR before it or not: each is a lone break
// exactly when the two differ.
template <bool tellSeen, bool byWord>
std::uint64_t countLoneBreaks(const char *in, std::size_t n, bool *crBefore, unsigned *seen,
                              std::uint32_t *words)
{
    std::uint64_t lone = 0;
    std::uint64_t cr = *crBefore;
    std::uint64_t highs = 0;
    std::uint64_t nuls = 0;
    std::size_t at = 0;
#if defined(__AVX512BW__)
    // The masks stay in mask registers and what else is seen in vectors: moving each mask out
    // costs more than the comparisons.
    {
        const __m512i crByte = _mm512_set1_epi8('\r');
        const __m512i lfByte = _mm512_set1_epi8('\n');
        __m512i ored = _mm512_setzero_si512();
        __m512i least = _mm512_set1_epi8(-1);
        __mmask64 crMask = _cvtu64_mask64(cr);
        for (; n - at >= 64; at += 64) {
            if constexpr (byWord)
                *words++ = static_cast<std::uint32_t>(lone);
            const __m512i v = _mm512_loadu_si512(in + at);
            const __mmask64 crs = _mm512_cmpeq_epi8_mask(v, crByte);
            const __mmask64 lfs = _mm512_cmpeq_epi8_mask(v, lfByte);
            const __mmask64 odd = _kxor_mask64(_kor_mask64(_kshiftli_mask64(crs, 1), crMask), lfs);
            lone += static_cast<std::uint64_t>(__builtin_popcountll(_cvtmask64_u64(odd)));
            crMask = _kshiftri_mask64(crs, 63);
            if constexpr (tellSeen) {
                ored = _mm512_or_si512(ored, v);
                least = _mm512_min_epu8(least, v);
            }
        }
        cr = _cvtmask64_u64(crMask);
        if constexpr (tellSeen) {
            highs = _mm512_movepi8_mask(ored);
            nuls = _mm512_testn_epi8_mask(least, least);
        }
    }
#else
    for (; n - at >= 64; at += 64) {
        if constexpr (byWord)
            *words++ = static_cast<std::uint32_t>(lone);
        const std::uint64_t crs = bytesEqual(in + at, '\r');
        const std::uint64_t lfs = bytesEqual(in + at, '\n');
        lone += static_cast<std::uint64_t>(__builtin_popcountll(((crs << 1) | cr) ^ lfs));
        cr = crs >> 63;
        if constexpr (tellSeen) {
            highs |= highBytes(in + at);
            nuls |= bytesEqual(in + at, '\0');
        }
    }
#endif
    if constexpr (byWord)
        if (at < n)
            *words = static_cast<std::uint32_t>(lone);
    for (; at < n; ++at) {
        const std::uint64_t lf = in[at] == '\n';
        lone += cr ^ lf;
        cr = in[at] == '\r';
        highs |= static_cast<unsigned char>(in[at]) >> 7;
        nuls |= in[at] == '\0';
    }
    *crBefore = cr != 0;
    if constexpr (tellSeen)
        *seen |= (highs ? seenHigh : 0) | (nuls ? seenNul : 0);
    return lone;
}

// Looking for what else the bytes hold costs a little: only where it is asked for.
std::uint64_t loneBreaks(const char *in, std::size_t n, bool *crBefore, unsigned *seen,
                         std::uint32_t *words)
{
    if (words)
        return seen ? countLoneBreaks<true, true>(in, n, crBefore, seen, words)
                    : countLoneBreaks<false, true>(in, n, crBefore, seen, words);
    return seen ? countLoneBreaks<true, false>(in, n, crBefore, seen, words)
                : countLoneBreaks<false, false>(in, n, crBefore, seen, words);
}

} // namespace

std::uint64_t loneBreaksInBlock(const char *in, std::size_t n, bool *crBefore)
{
    if (n == 0)
        return 0;
    const std::uint64_t below = (std::uint64_t(1) << n) - 1;
    const std::uint64_t crs = bytesEqual(in, '\r');
    const std::uint64_t lfs = bytesEqual(in, '\n');
    const std::uint64_t lone = (((crs << 1) | std::uint64_t(*crBefore)) ^ lfs) & below;
    *crBefore = (crs >> (n - 1)) & 1;
    return static_cast<std::uint64_t>(__builtin_popcountll(lone));
}

extern const Kernels kernels{&normaliseBlock, &normaliseBlocks, &scanMarks, &loneBreaks,
                             &loneBreaksInBlock};

} // namespace tl::reader::kernels::TL_KERNEL_NS
