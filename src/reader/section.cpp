#include "reader/section.h"

#include <algorithm>

namespace tl::reader {

std::string_view ShowSection(std::string_view docText, const std::vector<Position> &markPos,
                             std::size_t keyLength, std::size_t k)
{
    if (k >= markPos.size())
        return {};
    // 0-based [begin, end): from the mark's second byte to K bytes before the next mark, or
    // to one byte before the end of the text. Clamped so that no position can lead outside.
    const auto length = static_cast<Position>(docText.size());
    const auto clamp = [length](Position p) { return std::clamp<Position>(p, 0, length); };
    const auto key = static_cast<Position>(std::min<std::size_t>(keyLength, docText.size() + 1));
    const Position begin = clamp(markPos[k]);
    const Position end = clamp(k + 1 == markPos.size() ? length - 1 : markPos[k + 1] - key - 1);
    if (end <= begin)
        return {};
    std::string_view s =
        docText.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
    s.remove_prefix(std::min(s.size(), keyLength > 0 ? keyLength - 1 : 0));
    s.remove_prefix(std::min(s.size(), s.find_first_not_of(' ')));
    return s;
}

} // namespace tl::reader
