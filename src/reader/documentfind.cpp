/*
 * Finds a pattern's hits entry by entry through a document and steps from hit to hit. The
 * constructor runs the search once, keeping each entry that has hits and a running total of hits
 * before it, so an entry's count and a hit's ordinal each come from a binary search and two
 * lookups. Searches run on the document's raw bytes within a section's raw bounds. Hits are turned
 * into normalised offsets, clamped to the section, for showing, and back into raw offsets to go on
 * from. Stepping past the last entry with hits wraps to the first, and before the first wraps to
 * the last.
 */
#include "reader/documentfind.h"

#include <algorithm>
#include <utility>

#include "reader/state.h"

namespace tl::reader {

// hitsBefore_ starts with a single 0, so it always holds one more total than entries_ has entries,
// and an entry's count is the difference of two neighbours.
DocumentFind::DocumentFind(const ReaderState &state, FindPattern pattern)
    : state_(state), pattern_(std::move(pattern)), hitsBefore_{0}
{
    // With nothing to find, entries_ stays empty, so hitsIn gives 0 and every step gives no hit.
    if (pattern_.findsNothing())
        return;
    // Room for every entry at once, not grown by copying: the pages of the part not used are
    // never touched.
    entries_.reserve(state_.entries());
    hitsBefore_.reserve(state_.entries() + 1);
    // placeFrom searches entries_ by bisection, so the entries must come here in ascending order.
    pattern_.eachStretchWithHits(
        state_.text().bytes(), state_.entries(),
        [this](std::size_t entry) { return rawSectionOf(entry); }, false,
        [this](std::size_t entry, std::uint64_t hits) {
            entries_.push_back(static_cast<std::uint32_t>(entry));
            // For example, 3 hits in entry 2 and 5 in entry 7 give entries_ {2, 7} and hitsBefore_
            // {0, 3, 8}, so hitsIn(7) is 8 - 3 = 5 and the first hit of entry 7 is number 4.
            hitsBefore_.push_back(hitsBefore_.back() + hits);
        });
}

Stretch DocumentFind::rawSectionOf(std::size_t entry) const
{
    const SectionPlace place = state_.sectionPlace(entry);
    return {static_cast<std::size_t>(place.rawFrom), static_cast<std::size_t>(place.rawTo)};
}

Hit DocumentFind::shown(const Hit &raw, const SectionPlace &place) const
{
    // A hit that takes in a lone break at the section's edge holds the one byte of it that
    // the section shows.
    const DocumentText &text = state_.text();
    // The end is clamped from begin up, so the shown hit never runs backwards or leaves the
    // section.
    const std::uint64_t begin = std::clamp(text.normalisedOf(raw.begin), place.from, place.to);
    const std::uint64_t end = std::clamp(text.normalisedOf(raw.end), begin, place.to);
    return {static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

std::size_t DocumentFind::rawBegin(std::size_t begin) const
{
    const DocumentText &text = state_.text();
    return static_cast<std::size_t>(text.positions().rawOf(text.bytes(), begin).offset);
}

std::size_t DocumentFind::rawEnd(std::size_t end) const
{
    const DocumentText &text = state_.text();
    const PositionMap::RawPlace place = text.positions().rawOf(text.bytes(), end);
    return static_cast<std::size_t>(place.offset + place.second);
}

// The index of the first entry with hits at or after `entry`, or entries_.size() when there is
// none.
std::size_t DocumentFind::placeFrom(std::size_t entry) const
{
    return static_cast<std::size_t>(
        std::lower_bound(entries_.begin(), entries_.end(), entry,
                         [](std::uint32_t e, std::size_t x) { return e < x; }) -
        entries_.begin());
}

std::uint64_t DocumentFind::hitsIn(std::size_t entry) const
{
    const std::size_t place = placeFrom(entry);
    // An entry without hits has no place of its own; the index found belongs to a later entry.
    if (place == entries_.size() || entries_[place] != entry)
        return 0;
    return hitsBefore_[place + 1] - hitsBefore_[place];
}

DocumentFind::Found DocumentFind::firstIn(std::size_t place) const
{
    const std::size_t entry = entries_[place];
    const SectionPlace section = state_.sectionPlace(entry);
    const std::optional<Hit> hit =
        pattern_.next(state_.text().bytes(), section.rawFrom, section.rawTo, section.rawFrom);
    return {entry, hit ? shown(*hit, section) : Hit{}, hitsBefore_[place] + 1};
}

DocumentFind::Found DocumentFind::lastIn(std::size_t place) const
{
    const std::size_t entry = entries_[place];
    const SectionPlace section = state_.sectionPlace(entry);
    const std::optional<Hit> hit =
        pattern_.lastBefore(state_.text().bytes(), section.rawFrom, section.rawTo, section.rawTo);
    return {entry, hit ? shown(*hit, section) : Hit{}, hitsBefore_[place + 1]};
}

std::optional<DocumentFind::Found> DocumentFind::firstFrom(std::size_t entry) const
{
    if (entries_.empty())
        return std::nullopt;
    const std::size_t place = placeFrom(entry);
    // Past the last entry with hits, the search wraps to the first, whose ordinal restarts at 1.
    return firstIn(place == entries_.size() ? 0 : place);
}

std::optional<DocumentFind::Found> DocumentFind::lastUpTo(std::size_t entry) const
{
    if (entries_.empty())
        return std::nullopt;
    // The first entry with hits above `entry` stands at place, so the one before it is the last at
    // or below `entry`.
    const std::size_t place = placeFrom(entry + 1);
    return lastIn(place == 0 ? entries_.size() - 1 : place - 1);
}

std::optional<DocumentFind::Found> DocumentFind::after(const Found &found) const
{
    if (entries_.empty())
        return std::nullopt;
    const SectionPlace section = state_.sectionPlace(found.entry);
    // First the rest of the same entry, after the current hit's raw end; only then the next entry
    // with hits.
    if (std::optional<Hit> hit = pattern_.next(state_.text().bytes(), section.rawFrom,
                                               section.rawTo, rawEnd(found.hit.end)))
        return Found{found.entry, shown(*hit, section), found.ordinal + 1};
    return firstFrom(found.entry + 1);
}

std::optional<DocumentFind::Found> DocumentFind::before(const Found &found) const
{
    if (entries_.empty())
        return std::nullopt;
    const SectionPlace section = state_.sectionPlace(found.entry);
    if (std::optional<Hit> hit = pattern_.lastBefore(state_.text().bytes(), section.rawFrom,
                                                     section.rawTo, rawBegin(found.hit.begin)))
        return Found{found.entry, shown(*hit, section), found.ordinal - 1};
    // Entry 0 has no entry before it, and entry - 1 would wrap the unsigned value, so the last
    // entry with hits is taken directly.
    if (found.entry == 0)
        return lastIn(entries_.size() - 1);
    return lastUpTo(found.entry - 1);
}

} // namespace tl::reader
