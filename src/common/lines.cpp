#include "common/lines.h"

namespace tl {

LineList SplitLines(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    LineList lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        lines.append(std::string(text.substr(pos, end - pos)));
        pos = end;
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
    return lines;
}

std::string JoinLines(const LineList &list)
{
    size_t size = 0;
    for (const std::string &line : list)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string &line : list) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace tl
