#pragma once

#include <cstddef>
#include <string_view>

class QString;

namespace tl {

// Document text for the screen: UTF-8 when the whole document is valid UTF-8, else one byte
// per character, decided once per document by the caller. A character cut in two at a
// section's edge shows as a replacement mark.
QString documentText(std::string_view bytes, bool utf8);

// How many bytes of `bytes` hold its first `chars` characters (all of them when it has no
// more): never part of a UTF-8 character.
std::size_t leadingCharsBytes(std::string_view bytes, bool utf8, std::size_t chars);

// The same for a text pane. Each line break (CR LF, or a CR left alone at a section's end)
// becomes one: a paragraph break after every few thousand characters, a line separator
// otherwise. A plain-text pane spends its time per paragraph, so a long section fills it
// many times faster this way; it looks the same and gives the same plain text back.
QString paneText(std::string_view bytes, bool utf8);

} // namespace tl
