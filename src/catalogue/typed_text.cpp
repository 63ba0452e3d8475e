/*
 * Cleans typed text in one pass: a line break only raises a flag, which turns into a single blank
 * when the next kept character arrives, so breaks at either end add nothing.
 */
#include "catalogue/typed_text.h"

namespace tl::catalogue {

std::string typedLine(std::string_view typed)
{
    std::string out;
    out.reserve(typed.size());
    bool pendingBreak = false;
    for (char c : typed) {
        if (c == '\r' || c == '\n') {
            pendingBreak = true;
            continue;
        }
        if (c == '\0')
            continue;
        // Example: "\r\nab\r\ncd\n" gives "ab cd"; a NUL does not reset the flag, so "a\n\0b"
        // gives "a b".
        if (pendingBreak && !out.empty())
            out += ' ';
        pendingBreak = false;
        out += c;
    }
    return out;
}

std::string typedLabel(std::string_view typed)
{
    std::string label = typedLine(typed);
    const size_t first = label.find_first_not_of(" \t");
    // A text of only blanks and TABs has no first kept character (npos), so all of it is erased.
    label.erase(0, first == std::string::npos ? label.size() : first);
    return label;
}

} // namespace tl::catalogue
