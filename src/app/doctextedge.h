#pragma once

#include <string_view>

class QString;

namespace tl {

// Document text for the screen: UTF-8 when the whole document is valid UTF-8, else one byte
// per character, decided once per document by the caller. A character cut in two at a
// section's edge shows as a replacement mark. CR LF and a lone CR both show as one line
// break in a plain-text pane, so the bytes need no rewriting.
QString documentText(std::string_view bytes, bool utf8);

} // namespace tl
