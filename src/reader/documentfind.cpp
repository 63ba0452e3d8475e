#include "reader/documentfind.h"

#include <algorithm>
#include <utility>

#include "reader/state.h"

namespace tl::reader {

DocumentFind::DocumentFind(const ReaderState &state, FindPattern pattern)
    : state_(state), pattern_(std::move(pattern)), hitsBefore_{0}
{
    if (pattern_.findsNothing())
        return;
    // Room for every entry at once, not grown by copying: the pages of the part not used are
    // never touched.
    entries_.reserve(state_.entries());
    hitsBefore_.reserve(state_.entries() + 1);
    pattern_.eachStretchWithHits(
        state_.doc_text(), state_.entries(), [this](std::size_t entry) { return sectionOf(entry); },
        false,
        [this](std::size_t entry, std::uint64_t hits) {
            entries_.push_back(static_cast<std::uint32_t>(entry));
            hitsBefore_.push_back(hitsBefore_.back() + hits);
        });
}

Stretch DocumentFind::sectionOf(std::size_t entry) const
{
    const std::string_view text = state_.doc_text();
    const std::string_view section = state_.section(entry);
    if (section.empty()) { // where its mark is, so that the sections stay in order
        const auto at = std::min(static_cast<std::size_t>(state_.mark_pos()[entry]), text.size());
        return {at, at};
    }
    const auto from = static_cast<std::size_t>(section.data() - text.data());
    return {from, from + section.size()};
}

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
    if (place == entries_.size() || entries_[place] != entry)
        return 0;
    return hitsBefore_[place + 1] - hitsBefore_[place];
}

DocumentFind::Found DocumentFind::firstIn(std::size_t place) const
{
    const std::size_t entry = entries_[place];
    const Stretch section = sectionOf(entry);
    const std::optional<Hit> hit =
        pattern_.next(state_.doc_text(), section.from, section.to, section.from);
    return {entry, hit.value_or(Hit{}), hitsBefore_[place] + 1};
}

DocumentFind::Found DocumentFind::lastIn(std::size_t place) const
{
    const std::size_t entry = entries_[place];
    const Stretch section = sectionOf(entry);
    const std::optional<Hit> hit =
        pattern_.lastBefore(state_.doc_text(), section.from, section.to, section.to);
    return {entry, hit.value_or(Hit{}), hitsBefore_[place + 1]};
}

std::optional<DocumentFind::Found> DocumentFind::firstFrom(std::size_t entry) const
{
    if (entries_.empty())
        return std::nullopt;
    const std::size_t place = placeFrom(entry);
    return firstIn(place == entries_.size() ? 0 : place);
}

std::optional<DocumentFind::Found> DocumentFind::lastUpTo(std::size_t entry) const
{
    if (entries_.empty())
        return std::nullopt;
    const std::size_t place = placeFrom(entry + 1);
    return lastIn(place == 0 ? entries_.size() - 1 : place - 1);
}

std::optional<DocumentFind::Found> DocumentFind::after(const Found &found) const
{
    if (entries_.empty())
        return std::nullopt;
    const Stretch section = sectionOf(found.entry);
    if (std::optional<Hit> hit =
            pattern_.next(state_.doc_text(), section.from, section.to, found.hit.end))
        return Found{found.entry, *hit, found.ordinal + 1};
    return firstFrom(found.entry + 1);
}

std::optional<DocumentFind::Found> DocumentFind::before(const Found &found) const
{
    if (entries_.empty())
        return std::nullopt;
    const Stretch section = sectionOf(found.entry);
    if (std::optional<Hit> hit =
            pattern_.lastBefore(state_.doc_text(), section.from, section.to, found.hit.begin))
        return Found{found.entry, *hit, found.ordinal - 1};
    if (found.entry == 0)
        return lastIn(entries_.size() - 1);
    return lastUpTo(found.entry - 1);
}

} // namespace tl::reader
