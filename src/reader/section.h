#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/documenttext.h"
#include "reader/scan.h"

namespace tl::reader {

// The text of contents entry k (0-based, k < markPos.size()): from just after the key of
// its mark to K bytes before the next mark (or one byte before the end for the last),
// leading spaces removed. A view into docText, a normalised text; possibly empty.
std::string_view ShowSection(std::string_view docText, const std::vector<Position> &markPos,
                             std::size_t keyLength, std::size_t k);

// Where ShowSection's text lies, for a text read in place: [from, to) in the normalised text
// and [rawFrom, rawTo) the document's bytes it is made from (they take in a lone break of
// which the section holds one byte). An empty section lies where its mark is, so that the
// sections stay in order.
struct SectionPlace {
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    std::uint64_t rawFrom = 0;
    std::uint64_t rawTo = 0;
    bool empty() const { return from == to; }
};
SectionPlace sectionPlace(const DocumentText &text, const std::vector<Position> &markPos,
                          const std::vector<Position> &rawMarkPos, std::size_t keyLength,
                          std::size_t k);

} // namespace tl::reader
