#pragma once

#include <string_view>

namespace tl {

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF). Runs of ASCII are skipped eight bytes at a time.
bool isValidUtf8(std::string_view bytes);

// Whether every byte is below 128: plain ASCII, and so valid UTF-8.
bool isAscii(std::string_view bytes);

} // namespace tl
