#pragma once

#include <string>
#include <string_view>

// What the catalogue keeps of a text typed into one of its single-line fields. A paste can
// bring line breaks and NUL bytes into such a field, but both catalogue files hold a text on
// one line; and the tree file reads a label's leading blanks and TABs as its depth.
namespace tl::catalogue {

// The text on one line: NUL bytes go, and each run of line breaks (CR, LF) between two
// pieces of text becomes one blank; breaks before the first piece or after the last leave
// nothing. A text without CR, LF or NUL stays as it is, byte for byte.
std::string typedLine(std::string_view typed);

// A section label: the text on one line, then without its leading blanks and TABs, so that
// the tree file reads it back at its own level. Trailing blanks stay.
std::string typedLabel(std::string_view typed);

} // namespace tl::catalogue
