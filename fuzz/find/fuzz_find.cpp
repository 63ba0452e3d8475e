// A query, its options and a document from one input: byte 0 gives whole words (bit 0) and
// the encoding (the rest), byte 1 the key's length (low three bits) and the query's (the
// rest); then come the key, the query and the document. Every hit found in the document, with
// every variant of the find loop, is checked against a plain reading of the rules one position
// after the other, the text read character by character in the document's encoding.
#include <sys/mman.h>
#include <unistd.h>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/utf8.h"
#include "progress_sinks.h"
#include "reader/codec.h"
#include "reader/documentfind.h"
#include "reader/encoding.h"
#include "reader/findkernels.h"
#include "reader/findpattern.h"
#include "reader/state.h"

namespace {

using tl::reader::TextEncoding;

// Whole words in every code page and, in the CJK ones, hits held to where characters begin.
// Off, those pages are searched without whole words and hits may begin anywhere.
constexpr bool checkCodePageWordsAndCharacterStarts = true;

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_find: %s\n", what);
        std::abort();
    }
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A character and its bytes; length 0 for none.
struct Char {
    char32_t c = 0;
    std::size_t length = 0;
};

Char strictUtf8(std::string_view s)
{
    if (s.empty())
        return {};
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    std::size_t n = 0;
    char32_t c = 0;
    if (b(0) < 0x80)
        return {b(0), 1};
    if (b(0) >= 0xC0 && b(0) < 0xE0) {
        n = 2;
        c = b(0) & 0x1F;
    } else if (b(0) >= 0xE0 && b(0) < 0xF0) {
        n = 3;
        c = b(0) & 0x0F;
    } else if (b(0) >= 0xF0 && b(0) < 0xF8) {
        n = 4;
        c = b(0) & 0x07;
    } else {
        return {};
    }
    if (s.size() < n)
        return {};
    for (std::size_t i = 1; i < n; ++i) {
        if ((b(i) & 0xC0) != 0x80)
            return {};
        c = (c << 6) | (b(i) & 0x3F);
    }
    const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, n};
}

char32_t fold(char32_t c)
{
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

bool isWord(char32_t c)
{
    const auto type = u_charType(static_cast<UChar32>(c));
    return c == '_' || u_isalnum(static_cast<UChar32>(c)) || type == U_NON_SPACING_MARK ||
           type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

// Reads the characters of a text in one encoding.
class Characters {
public:
    explicit Characters(TextEncoding encoding) : encoding_(encoding)
    {
        if (encoding == TextEncoding::Utf8 || tl::reader::isMultiByte(encoding))
            return;
        for (unsigned b = 0; b < 256; ++b) {
            const char byte = static_cast<char>(b);
            const std::u16string u =
                encoding == TextEncoding::Latin1
                    ? std::u16string(1, static_cast<char16_t>(b))
                    : tl::reader::decodeText(std::string_view(&byte, 1), encoding);
            if (u.size() == 1 && u[0] != 0xFFFD)
                table_[b] = {u[0], 1};
        }
    }

    // The character that begins at text[at], ending at or before `to`.
    Char at(std::string_view text, std::size_t at, std::size_t to) const
    {
        if (at >= to)
            return {};
        if (encoding_ == TextEncoding::Utf8)
            return strictUtf8(text.substr(at, to - at));
        if (!tl::reader::isMultiByte(encoding_))
            return table_[static_cast<unsigned char>(text[at])];
        // The fewest bytes that read as one whole character.
        for (std::size_t n = 1; n <= 4 && at + n <= to; ++n) {
            const std::u16string u = tl::reader::decodeText(text.substr(at, n), encoding_);
            if (u.size() == 1 && u[0] != 0xFFFD && (u[0] < 0xD800 || u[0] > 0xDFFF))
                return {u[0], n};
            if (u.size() == 2 && u[0] >= 0xD800 && u[0] < 0xDC00 && u[1] >= 0xDC00 && u[1] < 0xE000)
                return {0x10000 + ((char32_t(u[0]) - 0xD800) << 10) + (u[1] - 0xDC00), n};
        }
        return {};
    }

    // The character that ends right before text[at], beginning at or after `from`.
    Char before(std::string_view text, std::size_t at, std::size_t from) const
    {
        if (tl::reader::isMultiByte(encoding_) && encoding_ != TextEncoding::Utf8) {
            // Characters counted from the start of the line.
            std::size_t start = at;
            while (start > 0 && text[start - 1] != '\r' && text[start - 1] != '\n')
                --start;
            Char last;
            std::size_t lastStart = 0;
            while (start < at) {
                const Char c = this->at(text, start, at);
                last = c;
                lastStart = start;
                start += c.length == 0 ? 1 : c.length;
            }
            return start == at && lastStart >= from ? last : Char{};
        }
        for (std::size_t start = at; start > from && at - start < 4;) {
            --start;
            const Char c = this->at(text, start, at);
            if (c.length == at - start)
                return c;
        }
        return {};
    }

    // Whether a character begins at text[at].
    bool begins(std::string_view text, std::size_t at) const
    {
        std::size_t start = at;
        while (start > 0 && text[start - 1] != '\r' && text[start - 1] != '\n')
            --start;
        while (start < at) {
            const Char c = this->at(text, start, text.size());
            start += c.length == 0 ? 1 : c.length;
        }
        return start == at;
    }

private:
    TextEncoding encoding_;
    Char table_[256];
};

// A piece of the query: a run of white space, a byte that is no UTF-8, or a character.
struct Piece {
    enum { space, byte, character } kind;
    char32_t c = 0;
};

std::vector<Piece> piecesOf(std::string_view query)
{
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < query.size();) {
        const Char c = strictUtf8(query.substr(i));
        if (c.length == 0) {
            pieces.push_back({Piece::byte, static_cast<unsigned char>(query[i])});
            ++i;
        } else if (isSpace(query[i])) {
            if (pieces.empty() || pieces.back().kind != Piece::space)
                pieces.push_back({Piece::space, 0});
            ++i;
        } else {
            pieces.push_back({Piece::character, fold(c.c)});
            i += c.length;
        }
    }
    return pieces;
}

using Hits = std::vector<tl::reader::Hit>;

// Left to right, position by position, each hit taken whole before the next is looked for.
Hits referenceHits(std::string_view text, std::size_t from, std::size_t to,
                   const std::vector<Piece> &pieces, bool wholeWords, const Characters &chars,
                   bool onlyWhereCharactersBegin)
{
    Hits hits;
    if (pieces.empty())
        return hits;
    for (std::size_t at = from; at < to;) {
        std::size_t pos = at;
        bool ok = !onlyWhereCharactersBegin || chars.begins(text, at);
        for (std::size_t p = 0; p < pieces.size() && ok; ++p) {
            const Piece &piece = pieces[p];
            if (piece.kind == Piece::space) {
                ok = pos < to && isSpace(text[pos]);
                while (pos < to && isSpace(text[pos]))
                    ++pos;
            } else if (piece.kind == Piece::byte) {
                ok = pos < to && static_cast<unsigned char>(text[pos]) == piece.c;
                ++pos;
            } else {
                const Char c = chars.at(text, pos, to);
                ok = c.length > 0 && fold(c.c) == piece.c;
                pos += c.length;
            }
        }
        if (ok && wholeWords) {
            const Char first = chars.at(text, at, pos);
            const Char before = chars.before(text, at, from);
            const Char last = chars.before(text, pos, at);
            const Char after = chars.at(text, pos, to);
            ok = !(first.length > 0 && isWord(first.c) && before.length > 0 && isWord(before.c)) &&
                 !(last.length > 0 && isWord(last.c) && after.length > 0 && isWord(after.c));
        }
        if (ok) {
            hits.push_back({at, pos});
            at = pos;
        } else {
            ++at;
        }
    }
    return hits;
}

struct Expected {
    std::size_t entry;
    tl::reader::Hit hit;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    static const std::vector<TextEncoding> encodings = [] {
        std::vector<TextEncoding> all{TextEncoding::Latin1};
        for (TextEncoding e : tl::reader::choosableEncodings())
            all.push_back(e);
        return all;
    }();
    const TextEncoding chosen = encodings[(data[0] >> 1) % encodings.size()];
    bool wholeWords = (data[0] & 1) != 0;
    const std::size_t keyLength = std::min<std::size_t>(data[1] & 7u, size - 2);
    const std::size_t queryLength = std::min<std::size_t>(data[1] >> 3, size - 2 - keyLength);
    const char *bytes = reinterpret_cast<const char *>(data);
    const std::string key(bytes + 2, keyLength);
    const std::string query(bytes + 2 + keyLength, queryLength);
    // Nobody types other control characters, which some code pages' tables move about.
    if (std::any_of(query.begin(), query.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && !isSpace(c)) || c == 0x7F;
        }))
        return 0;
    const std::string_view document(bytes + 2 + keyLength + queryLength,
                                    size - 2 - keyLength - queryLength);

    const int fd = memfd_create("fuzz_find", 0);
    check(fd >= 0 &&
              write(fd, document.data(), document.size()) == static_cast<ssize_t>(document.size()),
          "memfd");
    tl::reader::ReaderState state;
    tl::test::NoProgress sink;
    state.open(key, "/proc/self/fd/" + std::to_string(fd), sink, chosen);
    // Kept open while the document is: its path names the file only as long.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    const TextEncoding encoding = state.encoding();
    const bool codePage = encoding != TextEncoding::Utf8 && encoding != TextEncoding::Latin1 &&
                          encoding != TextEncoding::Iso8859_1;
    if (codePage && !checkCodePageWordsAndCharacterStarts)
        wholeWords = false;
    // Typed queries are UTF-8; other bytes find themselves, but are no word to judge, and in
    // the CJK code pages no character whose start could be checked: only a typed query is.
    if (!tl::isValidUtf8(query)) {
        if (tl::reader::isMultiByte(encoding) && encoding != TextEncoding::Utf8)
            return 0;
        wholeWords = false;
    }
    const bool onlyWhereCharactersBegin = checkCodePageWordsAndCharacterStarts &&
                                          tl::reader::isMultiByte(encoding) &&
                                          encoding != TextEncoding::Utf8;

    const std::string whole = state.text().cut(0, state.textLength());
    const std::string_view text = whole;
    // Bytes a CJK page does not define are paired leniently by find, as the scan pairs them
    // for marks, where the reference reads them one by one: there the kernels only have to
    // agree with each other.
    if (onlyWhereCharactersBegin &&
        tl::reader::decodeText(text, encoding).find(char16_t(0xFFFD)) != std::u16string::npos) {
        std::optional<std::uint64_t> total;
        for (const tl::reader::kernels::FindKernels *kernels :
             tl::reader::kernels::availableFind()) {
            const tl::reader::FindPattern pattern(query, encoding, wholeWords, *kernels);
            const tl::reader::DocumentFind find(state, pattern);
            check(!total || find.total() == *total, "kernels count differently");
            total = find.total();
        }
        return 0;
    }

    // The reference: every hit of every section, in order.
    const Characters chars(encoding);
    const std::vector<Piece> pieces = piecesOf(query);
    std::vector<tl::reader::Stretch> sections;
    std::vector<Expected> expected;
    std::vector<std::uint32_t> entriesWithHits;
    for (std::size_t k = 0; k < state.entries(); ++k) {
        const tl::reader::SectionPlace place = state.sectionPlace(k);
        const tl::reader::Stretch s{static_cast<std::size_t>(place.from),
                                    static_cast<std::size_t>(place.to)};
        check(state.section(k) == text.substr(s.from, s.to - s.from), "section differs");
        sections.push_back(s);
        const Hits hits =
            referenceHits(text, s.from, s.to, pieces, wholeWords, chars, onlyWhereCharactersBegin);
        if (!hits.empty())
            entriesWithHits.push_back(static_cast<std::uint32_t>(k));
        for (const tl::reader::Hit &hit : hits)
            expected.push_back({k, hit});
    }

    using Found = tl::reader::DocumentFind::Found;
    const auto expectedAt = [&](std::size_t i) {
        return Found{expected[i].entry, expected[i].hit, i + 1};
    };
    for (const tl::reader::kernels::FindKernels *kernels : tl::reader::kernels::availableFind()) {
        const tl::reader::FindPattern pattern(query, encoding, wholeWords, *kernels);
        const tl::reader::DocumentFind find(state, pattern);
        check(find.total() == expected.size(), "hits counted differ");
        check(find.entriesWithHits() == entriesWithHits, "sections with hits differ");
        std::vector<std::uint32_t> firstOnly;
        pattern.eachStretchWithHits(
            text, sections.size(), [&](std::size_t i) { return sections[i]; }, true,
            [&](std::size_t i, std::uint64_t hits) {
                check(hits == 1, "more than the first hit told");
                firstOnly.push_back(static_cast<std::uint32_t>(i));
            });
        check(firstOnly == entriesWithHits, "sections with a hit differ");
        for (std::size_t k = 0; k < sections.size(); ++k) {
            const auto n = static_cast<std::uint64_t>(std::count_if(
                expected.begin(), expected.end(), [k](const Expected &e) { return e.entry == k; }));
            check(find.hitsIn(k) == n, "hits in a section differ");
            check(pattern.count(text, sections[k].from, sections[k].to) == n,
                  "hits counted in a section differ");
        }
        if (expected.empty()) {
            check(!find.firstFrom(0) && !find.lastUpTo(0), "a hit where there is none");
            continue;
        }
        // Forwards and backwards through every hit, round at either end.
        std::optional<Found> at = find.firstFrom(0);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            check(at && *at == expectedAt(i), "hit going forwards differs");
            at = find.after(*at);
        }
        check(at && at->hit == expected.front().hit, "going forwards does not come round");
        at = find.lastUpTo(sections.size() - 1);
        for (std::size_t i = expected.size(); i-- > 0;) {
            check(at && *at == expectedAt(i), "hit going backwards differs");
            at = find.before(*at);
        }
        check(at && at->hit == expected.back().hit, "going backwards does not come round");
        for (std::size_t k = 0; k < sections.size(); ++k) {
            const auto next = std::find_if(expected.begin(), expected.end(),
                                           [k](const Expected &e) { return e.entry >= k; });
            const std::size_t i = next == expected.end() ? 0 : next - expected.begin();
            check(find.firstFrom(k) == expectedAt(i), "first hit from a section differs");
            const auto after = std::find_if(expected.begin(), expected.end(),
                                            [k](const Expected &e) { return e.entry > k; });
            const std::size_t j =
                after == expected.begin() ? expected.size() - 1 : after - expected.begin() - 1;
            check(find.lastUpTo(k) == expectedAt(j), "last hit up to a section differs");
        }
    }
    return 0;
}
