#include "reader/titlefilter.h"

#include "reader/findpattern.h"
#include "reader/state.h"

namespace tl::reader {

const std::vector<std::uint32_t> *TitleFilter::narrow(std::string_view utf8Query)
{
    if (utf8Query.empty())
        return nullptr;
    while (!steps_.empty() && !utf8Query.starts_with(steps_.back().query))
        steps_.pop_back();
    if (!steps_.empty() && steps_.back().query == utf8Query)
        return &steps_.back().entries;

    const FindPattern pattern(utf8Query, state_.encoding());
    // Each title a stretch of its own, among every entry or those the last query kept.
    const std::vector<Title> &titles = state_.titles();
    const std::vector<std::uint32_t> *among = steps_.empty() ? nullptr : &steps_.back().entries;
    const std::size_t count = among ? among->size() : titles.size();
    const auto entryAt = [among](std::size_t i) {
        return among ? (*among)[i] : static_cast<std::uint32_t>(i);
    };
    std::vector<std::uint32_t> kept;
    kept.reserve(count); // grown by doubling, a million entries would be copied many times
    pattern.eachStretchWithHits(
        state_.text().bytes(), count,
        [&](std::size_t i) {
            const Title &title = titles[entryAt(i)];
            return Stretch{title.offset, title.offset + title.length};
        },
        true, [&](std::size_t i, std::uint64_t) { kept.push_back(entryAt(i)); });
    kept.shrink_to_fit();
    steps_.push_back({std::string(utf8Query), std::move(kept)});
    return &steps_.back().entries;
}

} // namespace tl::reader
