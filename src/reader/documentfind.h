#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "reader/findpattern.h"
#include "reader/section.h"

namespace tl::reader {

class ReaderState;

// The hits of a query in the open document, section by section: what the contents entries
// show (ShowSection), each hit inside one section. Text that no entry shows (before the first
// mark, the keys, the bytes cut before each next mark) holds no hit, and neither does a phrase
// that runs from one section into the next. Counting goes once over the sections; going from
// hit to hit searches again, within a section, from where it stands.
//
// Searches the document's bytes where they lie, each section in the bytes it is made from, and
// tells its hits by where they lie in the normalised text: the two differ only in the line
// breaks, and a break is white space either way, which a query matches as a whole run.
//
// Reads the state's text: valid while the state keeps the same document.
class DocumentFind {
public:
    struct Found {
        std::size_t entry = 0;
        Hit hit;                   // in the normalised text
        std::uint64_t ordinal = 0; // 1 for the first hit of the document
        bool operator==(const Found &) const = default;
    };

    DocumentFind(const ReaderState &state, FindPattern pattern);

    std::uint64_t total() const { return hitsBefore_.back(); }
    std::uint64_t hitsIn(std::size_t entry) const;
    // The entries whose sections hold hits, in order.
    const std::vector<std::uint32_t> &entriesWithHits() const { return entries_; }

    // The first hit in entry `entry`'s section or after it; past the last, the first of all.
    std::optional<Found> firstFrom(std::size_t entry) const;
    // The last hit in entry `entry`'s section or before it; before the first, the last of all.
    std::optional<Found> lastUpTo(std::size_t entry) const;
    // The hit after (before) `found`, going round at either end.
    std::optional<Found> after(const Found &found) const;
    std::optional<Found> before(const Found &found) const;

private:
    // The bytes section `entry` is made from.
    Stretch rawSectionOf(std::size_t entry) const;
    // Where a hit found in those bytes lies in the normalised text, inside the section.
    Hit shown(const Hit &raw, const SectionPlace &place) const;
    // Where the bytes of a hit shown [begin, end) begin and end.
    std::size_t rawBegin(std::size_t begin) const;
    std::size_t rawEnd(std::size_t end) const;
    // Place in entries_ of the first entry at or after `entry`.
    std::size_t placeFrom(std::size_t entry) const;
    Found firstIn(std::size_t place) const;
    Found lastIn(std::size_t place) const;

    const ReaderState &state_;
    FindPattern pattern_;
    std::vector<std::uint32_t> entries_;
    std::vector<std::uint64_t> hitsBefore_; // hitsBefore_[i]: hits in entries_[0..i)
};

} // namespace tl::reader
