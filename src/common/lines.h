#pragma once

#include <string>
#include <string_view>

#include "common/linelist.h"

namespace tl {

// Lines of a text: everything from the first NUL on is ignored; CR LF, a lone CR and a lone
// LF each end one line; a break at the very end adds no empty line.
LineList SplitLines(std::string_view text);

// Every line followed by CR LF, the last one included; an empty list gives "".
std::string JoinLines(const LineList &list);

} // namespace tl
