#include "reader/section.h"

#include <algorithm>
#include <utility>

namespace tl::reader {

namespace {

// 0-based [begin, end) of entry k in a normalised text of `length` bytes: from the mark's
// second byte to K bytes before the next mark, or to one byte before the end of the text.
// Clamped so that no position can lead outside.
std::pair<Position, Position> sectionBounds(std::uint64_t length,
                                            const std::vector<Position> &markPos,
                                            std::size_t keyLength, std::size_t k)
{
    const auto size = static_cast<Position>(length);
    const auto clamp = [size](Position p) { return std::clamp<Position>(p, 0, size); };
    const auto key = static_cast<Position>(std::min<std::uint64_t>(keyLength, length + 1));
    return {clamp(markPos[k]),
            clamp(k + 1 == markPos.size() ? size - 1 : markPos[k + 1] - key - 1)};
}

} // namespace

std::string_view ShowSection(std::string_view docText, const std::vector<Position> &markPos,
                             std::size_t keyLength, std::size_t k)
{
    if (k >= markPos.size())
        return {};
    const auto [begin, end] = sectionBounds(docText.size(), markPos, keyLength, k);
    if (end <= begin)
        return {};
    std::string_view s =
        docText.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    s.remove_prefix(std::min(s.size(), keyLength > 0 ? keyLength - 1 : 0));
    s.remove_prefix(std::min(s.size(), s.find_first_not_of(' ')));
    return s;
}

SectionPlace sectionPlace(const DocumentText &text, const std::vector<Position> &markPos,
                          const std::vector<Position> &rawMarkPos, std::size_t keyLength,
                          std::size_t k)
{
    if (k >= markPos.size())
        return {};
    // The same bounds as ShowSection's, in the normalised text.
    const std::string_view bytes = text.bytes();
    const auto [begin, end] = sectionBounds(text.length(), markPos, keyLength, k);
    const auto at = static_cast<std::uint64_t>(begin);
    const auto rawAt =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(rawMarkPos[k]), bytes.size());
    const SectionPlace none{at, at, rawAt, rawAt};
    if (end <= begin)
        return none;
    // Up to its line's break a marked line has the same bytes in both: the rest of the key
    // and the spaces after it are passed over alike.
    auto from = static_cast<std::uint64_t>(
        begin + std::min<Position>(end - begin, keyLength > 0 ? Position(keyLength) - 1 : 0));
    std::uint64_t rawFrom = rawAt + (from - at);
    const auto to = static_cast<std::uint64_t>(end);
    while (from < to && rawFrom < bytes.size() && bytes[rawFrom] == ' ') {
        ++from;
        ++rawFrom;
    }
    if (from >= to)
        return none;
    // The end lies a few bytes before the next mark (or the end of the text): counted back
    // from there, a lone break being two bytes of the text.
    const bool last = k + 1 == markPos.size();
    std::uint64_t normalised =
        last ? text.length() : static_cast<std::uint64_t>(markPos[k + 1] - 1);
    std::uint64_t rawTo = last ? bytes.size() : static_cast<std::uint64_t>(rawMarkPos[k + 1] - 1);
    while (normalised > to && rawTo > 0) {
        const std::uint64_t width = 1 + text.positions().loneAt(bytes, rawTo - 1);
        if (normalised - width < to)
            break; // the section ends between the two bytes of a lone break: it holds the first
        normalised -= width;
        --rawTo;
    }
    return {from, to, rawFrom, rawTo};
}

} // namespace tl::reader
