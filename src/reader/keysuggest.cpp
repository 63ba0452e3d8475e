#include "reader/keysuggest.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/error.h"
#include "common/fileio.h"
#include "common/messages.h"
#include "common/utf8.h"
#include "reader/detect.h"

namespace tl::reader {

namespace {

// Candidates whose marks are counted, the ones beginning the most lines; a few more than are
// offered, since some fail the tests.
constexpr std::size_t candidatesCounted = 16;
constexpr std::size_t minHeadings = 2;

// The code point at `at` of valid UTF-8, and its length in bytes.
char32_t codePointAt(std::string_view s, std::size_t at, std::size_t &length)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[at + i]); };
    const unsigned char c = byte(0);
    if (c < 0x80) {
        length = 1;
        return c;
    }
    length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
    char32_t cp = c & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// Punctuation and signs that mark headings (#, *, =, §, ¶, •, ■, ★, 【...), as against
// letters, digits and blanks.
bool isSign(char32_t c)
{
    if (c < 0x80)
        return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
               (c >= '{' && c <= '~');
    return (c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 ||
           c == 0xF7 || (c >= 0x2010 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) ||
           (c >= 0x3001 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) ||
           (c >= 0xFF1A && c <= 0xFF20);
}

bool isLetter(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return c != 0xA0 && c != 0x3000 && c != 0xFEFF && !isSign(c);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool titleFollows(std::string_view line, std::size_t from)
{
    while (from < line.size() && isBlank(line[from]))
        ++from;
    return from < line.size();
}

// The prefix of a line (blanks stripped) that could be a key: a run of signs ("##", "§"), or
// a word and its space ("Chapter "). Empty when the line has none, or nothing after it.
std::string_view candidateOf(std::string_view line)
{
    std::size_t end = 0;
    std::size_t length = 0;
    const bool signs = isSign(codePointAt(line, 0, length));
    while (end < line.size()) {
        const char32_t c = codePointAt(line, end, length);
        if (signs ? !isSign(c) : !isLetter(c))
            break;
        end += length;
    }
    if (end == 0)
        return {};
    if (!signs) {
        if (end == line.size() || line[end] != ' ')
            return {};
        ++end; // "Chapter " does not mark "Chapters"
    }
    return titleFollows(line, end) ? line.substr(0, end) : std::string_view();
}

// How many marks the scan finds for `key`: the lines that hold it, since the rest of a marked
// line is passed over.
std::uint64_t marksOf(std::string_view text, std::string_view key)
{
    std::uint64_t marks = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(key, from);
        if (at == std::string_view::npos)
            return marks;
        ++marks;
        from = text.find_first_of("\r\n", at + key.size());
        if (from == std::string_view::npos)
            return marks;
    }
}

struct Tally {
    std::uint64_t lines = 0;  // lines begun with a title after it
    std::uint64_t length = 0; // their bytes, blanks stripped
    std::uint64_t alone = 0;  // of them, those followed by a blank line or the end
};

// The text's lines, leading blanks stripped (a blank line is empty). CR LF, a lone CR and a
// lone LF each end one line, as the scan reads them.
std::vector<std::string_view> linesOf(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t from = text.starts_with("\xEF\xBB\xBF") ? 3 : 0; // a byte-order mark
    while (from < text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + (text.substr(end).starts_with("\r\n") ? 2 : 1);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        lines.push_back(line);
    }
    return lines;
}

// Quotation marks and brackets open speech and asides, a lone dash a list item or a reply:
// lines begin with them without being headings.
bool opensText(std::string_view key)
{
    static constexpr std::string_view dashes[] = {"-", "\xE2\x80\x93", "\xE2\x80\x94"};
    for (std::string_view dash : dashes)
        if (key == dash)
            return true;
    static constexpr std::string_view openers[] = {"\"",
                                                   "'",
                                                   "`",
                                                   "(",
                                                   "[",
                                                   "{",
                                                   "\xC2\xAB",
                                                   "\xC2\xBB",
                                                   "\xE2\x80\x9C",
                                                   "\xE2\x80\x9D",
                                                   "\xE2\x80\x9E",
                                                   "\xE2\x80\x98",
                                                   "\xE2\x80\x99",
                                                   "\xE2\x80\x9A",
                                                   "\xE2\x80\xB9",
                                                   "\xE2\x80\xBA",
                                                   "\xE3\x80\x8C",
                                                   "\xE3\x80\x8E"};
    while (!key.empty()) {
        bool opener = false;
        for (std::string_view mark : openers)
            if (key.starts_with(mark)) {
                key.remove_prefix(mark.size());
                opener = true;
                break;
            }
        if (!opener)
            return false;
    }
    return true;
}

} // namespace

std::vector<KeySuggestion> suggestKeys(std::string_view text, std::uint64_t documentBytes)
{
    // A text that the scan reads as UTF-16 holds no UTF-8 to offer keys from.
    const std::string_view head = text.substr(0, headBytes);
    if (const std::optional<ByteOrderMark> mark = byteOrderMark(head);
        mark ? mark->encoding != TextEncoding::Utf8 : utf16WithoutMark(head).has_value())
        return {};
    // The text ends at its first NUL, as the scan reads it.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
        documentBytes = text.size();
    }
    const bool whole = documentBytes <= text.size();
    if (!whole) { // only whole lines: a line cut short would hide its title
        const std::size_t lastBreak = text.find_last_of("\r\n");
        text = lastBreak == std::string_view::npos ? std::string_view() : text.substr(0, lastBreak);
    }
    if (!isValidUtf8(text))
        return {};
    const std::vector<std::string_view> lines = linesOf(text);

    // The candidates: what begins the lines, each line giving one.
    std::unordered_map<std::string_view, std::uint64_t> begun;
    Tally all;
    for (std::string_view line : lines) {
        if (line.empty())
            continue;
        ++all.lines;
        all.length += line.size();
        if (const std::string_view key = candidateOf(line); !key.empty() && !opensText(key))
            ++begun[key];
    }
    std::vector<std::pair<std::string_view, std::uint64_t>> ranked;
    for (const auto &candidate : begun)
        if (candidate.second >= minHeadings)
            ranked.push_back(candidate);
    const auto byLines = [](const auto &a, const auto &b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    };
    std::sort(ranked.begin(), ranked.end(), byLines);
    if (ranked.size() > candidatesCounted)
        ranked.resize(candidatesCounted);

    // Each candidate's lines again, now every line it begins: "##" begins the "###" lines too.
    std::vector<Tally> tallies(ranked.size());
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string_view line = lines[at];
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            const std::string_view key = ranked[i].first;
            if (line.starts_with(key) && titleFollows(line, key.size())) {
                ++tallies[i].lines;
                tallies[i].length += line.size();
                if (at + 1 == lines.size() || lines[at + 1].empty())
                    ++tallies[i].alone;
            }
        }
    }

    std::vector<std::pair<KeySuggestion, std::uint64_t>> found; // and the lines it begins
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const std::string_view key = ranked[i].first;
        const Tally &tally = tallies[i];
        if (tally.lines < minHeadings)
            continue;
        // Headings are shorter than the text's lines, or, marked by signs, stand alone above
        // their text. A line's first word ("The ") is neither.
        const bool short_ = tally.length * all.lines * 4 <= all.length * tally.lines * 3;
        const bool alone = tally.alone * 4 >= tally.lines * 3;
        const bool signs = key.back() != ' ';
        if (!short_ && !(signs && alone))
            continue;
        const std::uint64_t marks = marksOf(text, key);
        if (marks > 2 * tally.lines) // mostly found inside the text, not at headings
            continue;
        KeySuggestion suggestion{std::string(key), marks, !whole};
        if (!whole)
            suggestion.headings = static_cast<std::uint64_t>(
                std::llround(static_cast<double>(marks) * static_cast<double>(documentBytes) /
                             static_cast<double>(std::max<std::size_t>(text.size(), 1))));
        found.emplace_back(std::move(suggestion), tally.lines);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    std::vector<KeySuggestion> keys;
    for (auto &suggestion : found) {
        if (keys.size() == maxKeySuggestions)
            break;
        keys.push_back(std::move(suggestion.first));
    }
    return keys;
}

std::vector<KeySuggestion> suggestKeysFor(const std::string &path)
{
    // The reader's own way in: a FIFO or a device is refused before it can hold the read up.
    struct stat st {};
    const fileio::Fd fd = fileio::openToRead(path, st);
    if (!fd.valid())
        throw Error(msg::cannotOpenFile(path));
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::string sample(static_cast<std::size_t>(std::min<std::uint64_t>(size, keySampleBytes)),
                       '\0');
    const ssize_t got = fileio::readSome(fd.get(), sample.data(), sample.size());
    if (got < 0)
        throw Error(msg::cannotOpenFile(path));
    sample.resize(static_cast<std::size_t>(got));
    return suggestKeys(sample, std::max<std::uint64_t>(size, sample.size()));
}

} // namespace tl::reader
