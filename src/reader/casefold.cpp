/*
 * Folds case one character at a time: ASCII by arithmetic, everything else by binary search in a
 * table sorted by source character, which a compile-time check keeps sorted. caseVariants reads
 * the same table backwards, scanning every entry for those that fold to the same target.
 */
#include "reader/casefold.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace tl::reader {

namespace {

struct Folding {
    std::uint32_t from;
    std::uint32_t to;
};

constexpr Folding foldings[] = {
#include "reader/casefold_table.inc"
};

// The binary search in foldCase would miss entries if the included table were out of order; this
// check fails the build instead.
static_assert(std::is_sorted(std::begin(foldings), std::end(foldings),
                             [](const Folding &a, const Folding &b) { return a.from < b.from; }));

} // namespace

char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    const auto *found = std::lower_bound(std::begin(foldings), std::end(foldings), c,
                                         [](const Folding &f, char32_t x) { return f.from < x; });
    return found != std::end(foldings) && found->from == c ? found->to : c;
}

std::vector<char32_t> caseVariants(char32_t c)
{
    const char32_t folded = foldCase(c);
    std::vector<char32_t> variants{folded};
    // The whole table is scanned because it is ordered by source, not target; for 'Σ', which folds
    // to 'σ', this adds 'Σ' and 'ς'.
    for (const Folding &f : foldings)
        if (f.to == folded)
            variants.push_back(f.from);
    std::sort(variants.begin(), variants.end());
    return variants;
}

} // namespace tl::reader
