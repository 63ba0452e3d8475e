#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/encoding.h"
#include "reader/findkernels.h"

namespace tl::reader {

// A stretch of the document text by 0-based byte offsets: [begin, end).
struct Hit {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const Hit &) const = default;
};

// A stretch of the document text to search, by 0-based byte offsets: [from, to).
struct Stretch {
    std::size_t from = 0;
    std::size_t to = 0;
};

// What the user looks for, made ready for the bytes of one document's encoding.
//
// - Case is ignored: a character of the query matches every character that Unicode's simple
//   case folding takes to the same one, as far as the encoding can write them.
// - A run of white space in the query matches a run of one or more white-space bytes in the
//   text (space, tab, CR, LF, vertical tab, form feed): a phrase is found where the text
//   breaks its line, and the hit takes the whole run.
// - With whole words, a hit that begins with a word character (a letter or digit of any
//   script, or "_") has none right before it, and one that ends with a word character has
//   none right after it; the edges of the stretch searched count as no character. The
//   characters beside a hit are those the document's encoding writes.
// - Hits are taken from left to right and never overlap: "aa" is found twice in "aaaa".
// - A hit begins where a character begins: in the CJK code pages, the query's bytes may also
//   stand as the second half of one character, or across two.
class FindPattern {
public:
    FindPattern() = default; // finds nothing
    FindPattern(std::string_view utf8Query, TextEncoding encoding, bool wholeWords = false,
                const kernels::FindKernels &k = kernels::bestFind());

    // An empty query, or one with a character the encoding cannot write.
    bool findsNothing() const { return units_.empty(); }

    // The stretch searched is text[from, to), in a text that begins with a whole character;
    // `start` is `from` or the end of a hit found before in it, so that the hits stay those a
    // search from `from` takes.

    // The first hit that begins at or after `start`.
    std::optional<Hit> next(std::string_view text, std::size_t from, std::size_t to,
                            std::size_t start) const;
    // The last hit that begins before `before`.
    std::optional<Hit> lastBefore(std::string_view text, std::size_t from, std::size_t to,
                                  std::size_t before) const;
    std::uint64_t count(std::string_view text, std::size_t from, std::size_t to) const;
    // Whether text[from, to) holds a hit: stops at the first.
    bool occursIn(std::string_view text, std::size_t from, std::size_t to) const
    {
        return next(text, from, to, from).has_value();
    }
    // For `stretches` stretches that lie in order along the text, each ending before the next
    // one begins (`stretchOf(i)` gives stretch i), calls `found(i, hits)` in order for each
    // that holds hits, with their number; with `firstOnly`, with 1 as soon as it has one. One
    // pass over the text they span where they lie close together, else a search of each.
    template <class StretchOf, class Found>
    void eachStretchWithHits(std::string_view text, std::size_t stretches, StretchOf stretchOf,
                             bool firstOnly, Found found) const;

private:
    // Candidates taken from the byte loop per call.
    static constexpr std::size_t candidateBatch = 256;
    // Stretches lying closer than this on average are searched in one pass over the text they
    // span: fewer calls, and the text read in order.
    static constexpr std::size_t onePassSpan = 256;

    struct Unit {
        bool space = false;                    // a run of white space
        bool word = false;                     // a character that counts for whole words
        std::vector<std::string> alternatives; // the character's case variants, as bytes
        // When one masked byte stands for all the alternatives: (b | mask) == byte.
        bool oneByte = false;
        unsigned char byte = 0;
        unsigned char mask = 0;
    };

    template <class OnHit>
    void scan(std::string_view text, std::size_t from, std::size_t to, std::size_t start,
              OnHit onHit) const;
    // Where a hit that begins at `at` ends, or npos.
    std::size_t matchAt(std::string_view text, std::size_t at, std::size_t from,
                        std::size_t to) const;
    std::size_t matchBytes(std::string_view text, std::size_t at) const;
    std::size_t matchUnits(std::string_view text, std::size_t at, std::size_t to) const;
    bool wordBefore(std::string_view text, std::size_t at, std::size_t from) const;
    bool wordAfter(std::string_view text, std::size_t at, std::size_t to) const;
    void makeFilter();

    const kernels::FindKernels *kernels_ = nullptr;
    TextEncoding encoding_ = TextEncoding::Utf8;
    bool wholeWords_ = false;
    std::vector<Unit> units_;
    std::size_t minLength_ = 0; // bytes of the shortest hit
    kernels::CandidateFilter filter_;
    bool oneBytePerUnit_ = false; // every unit a masked byte: a hit is a fixed run of them
    bool checkStarts_ = false;    // a candidate may begin inside a character
    // In a one-byte encoding: which bytes stand for word characters.
    std::array<bool, 256> wordBytes_{};
    bool filterIsExact_ = false; // every candidate a hit, none overlapping another
};

template <class StretchOf, class Found>
void FindPattern::eachStretchWithHits(std::string_view text, std::size_t stretches,
                                      StretchOf stretchOf, bool firstOnly, Found found) const
{
    if (units_.empty() || stretches == 0)
        return;
    const Stretch first = stretchOf(0);
    const std::size_t spanTo = stretchOf(stretches - 1).to;
    if ((spanTo - first.from) / stretches >= onePassSpan) {
        for (std::size_t i = 0; i < stretches; ++i) {
            const Stretch s = stretchOf(i);
            if (const std::uint64_t hits =
                    firstOnly ? occursIn(text, s.from, s.to) : count(text, s.from, s.to))
                found(i, hits);
        }
        return;
    }
    if (spanTo - first.from < minLength_)
        return;
    // Candidates over the whole span, each taken by the stretch it lies in.
    std::size_t candidates[candidateBatch];
    std::size_t pos = first.from;
    const std::size_t last = spanTo - minLength_;
    std::size_t i = 0;
    Stretch s = first;
    std::size_t taken = s.from; // hits begin here or later: they do not overlap
    CharacterStarts starts(encoding_);
    std::uint64_t hits = 0;
    const auto moveOn = [&] {
        if (hits > 0)
            found(i, hits);
        hits = 0;
        ++i;
    };
    while (pos <= last) {
        const std::size_t n = kernels_->candidates(text.data(), text.size(), &pos, last, filter_,
                                                   candidates, candidateBatch);
        for (std::size_t c = 0; c < n; ++c) {
            const std::size_t at = candidates[c];
            if (s.to < at + minLength_) { // no hit from here fits: on to the stretch it may lie in
                do
                    moveOn();
                while (i < stretches && (s = stretchOf(i)).to < at + minLength_);
                if (i == stretches)
                    return;
                taken = s.from;
            }
            if (at < taken || (checkStarts_ && !starts.at(text, at)))
                continue;
            const std::size_t end = filterIsExact_ ? at + 1 : matchAt(text, at, s.from, s.to);
            if (end == std::string_view::npos)
                continue;
            ++hits;
            taken = end;
            if (firstOnly) {
                moveOn();
                if (i == stretches)
                    return;
                s = stretchOf(i);
                taken = s.from;
            }
        }
    }
    if (hits > 0)
        found(i, hits);
}

} // namespace tl::reader
