#include "common/lines.h"

#include <algorithm>

namespace tl {

LineList SplitLines(std::string_view text)
{
    text = text.substr(0, text.find('\0'));
    LineList lines;
    // The next CR and the next LF are each looked for again only once passed, so memchr
    // scans the text once whatever mix of breaks it holds (find_first_of would call memchr
    // on the two breaks for every byte).
    size_t nextCr = text.find('\r');
    size_t nextLf = text.find('\n');
    size_t pos = 0;
    while (pos < text.size()) {
        if (nextCr < pos)
            nextCr = text.find('\r', pos);
        if (nextLf < pos)
            nextLf = text.find('\n', pos);
        const size_t end = std::min({nextCr, nextLf, text.size()});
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
