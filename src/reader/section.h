#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "reader/scan.h"

namespace tl::reader {

// The text of contents entry k (0-based, k < markPos.size()): from just after the key of
// its mark to K bytes before the next mark (or one byte before the end for the last),
// leading spaces removed. A view into docText; possibly empty.
std::string_view ShowSection(std::string_view docText, const std::vector<Position> &markPos,
                             std::size_t keyLength, std::size_t k);

} // namespace tl::reader
