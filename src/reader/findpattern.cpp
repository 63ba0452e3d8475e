/*
 * Turns a UTF-8 query into units that are matched against a document's bytes in its own encoding,
 * and finds their hits. Each unit is either a run of white space or one character, given as the
 * bytes of every case variant the encoding can write; a unit whose variants merge into one masked
 * byte is matched directly. makeFilter() derives from the units a CandidateFilter of up to four
 * masked byte pairs and an optional last byte at a fixed offset. A processor-specific kernel uses
 * it to pick candidate positions, and scan() confirms each with matchAt(), skipping positions
 * inside earlier hits and, in the CJK code pages, inside characters. next(), lastBefore() and
 * count() are scan() with different callbacks.
 */
#include "reader/findpattern.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <set>

#include <unicode/uchar.h>

#include "reader/casefold.h"
#include "reader/codec.h"

namespace tl::reader {

namespace {

// The end matchers give for "no match".
constexpr std::size_t none = std::string_view::npos;

// The first bytes of hits are given up on as a filter beyond this many different ones.
constexpr std::size_t beginningsLimit = 64;

// Exactly the bytes isSpaceByte() accepts. beginnings() expands a space unit into each of them.
constexpr char spaceBytes[] = {' ', '\t', '\r', '\n', '\v', '\f'};

bool isSpaceByte(char c)
{
    // '\t' through '\r' covers tab, LF, VT, FF and CR.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The character at the start of `bytes` and its length in bytes; length 0 when the bytes do
// not begin with a whole, well-formed character.
struct Decoded {
    char32_t c = 0;
    std::size_t length = 0;
};

Decoded decodeUtf8(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80)
        return {lead, 1};
    // Leads 0x80 to 0xC1 give 0: these are continuation bytes and the leads of overlong two-byte
    // forms.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || bytes.size() < length)
        return {};
    // Keeps the lead's payload bits: with length 2 the mask is 0x1F, with 3 it is 0x0F, and with 4
    // it is 0x07.
    char32_t c = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return {};
        c = (c << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
    }
    // The smallest value each length may carry. E0 80 80 decodes to 0, which is below 0x800, so
    // this overlong form is rejected.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return {};
    return {c, length};
}

std::string encodeUtf8(char32_t c)
{
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return bytes;
}

bool isWordChar(char32_t c)
{
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
               c == '_';
    // Letters and digits of every script, and the marks set on them.
    const auto u = static_cast<UChar32>(c);
    // Marks count as word characters so that a combining accent does not split a word.
    return u_isalnum(u) || (U_GET_GC_MASK(u) & U_GC_M_MASK) != 0;
}

// The first character of `bytes`, one character of a CJK code page.
char32_t pagedCharacter(std::string_view bytes, TextEncoding encoding)
{
    char16_t units[4];
    // Four bytes hold any one character of these pages.
    const std::size_t n = decodeText(bytes.substr(0, 4), encoding, units);
    if (n == 0)
        return 0xFFFD;
    // Joins a surrogate pair back into one code point.
    if (n > 1 && units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 && units[1] < 0xE000)
        return 0x10000 + ((char32_t(units[0]) - 0xD800) << 10) + (units[1] - 0xDC00);
    return units[0];
}

// The character's bytes in the encoding; nothing when the encoding cannot write it.
std::optional<std::string> encode(char32_t c, TextEncoding encoding)
{
    if (encoding == TextEncoding::Utf8)
        return encodeUtf8(c);
    // These two map code points 0 to 0xFF to the same byte value.
    if (encoding == TextEncoding::Latin1 || encoding == TextEncoding::Iso8859_1) {
        if (c > 0xFF)
            return std::nullopt;
        return std::string(1, static_cast<char>(c));
    }
    // Every encoding that reaches this point keeps ASCII as it is.
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    // A code page gives the character back as typed when it lacks it: only bytes that read
    // back as the character are its own.
    const std::string utf8 = encodeUtf8(c);
    std::string bytes = keyInEncoding(utf8, encoding);
    if (!isSingleByte(encoding) && !isMultiByte(encoding)) // UTF-16: searched as UTF-8
        return bytes;
    // 0xD7C0 + (c >> 10) equals 0xD800 + ((c - 0x10000) >> 10). For U+1F600 it gives D83D DE00.
    const std::u16string character =
        c < 0x10000 ? std::u16string(1, static_cast<char16_t>(c))
                    : std::u16string{static_cast<char16_t>(0xD7C0 + (c >> 10)),
                                     static_cast<char16_t>(0xDC00 | (c & 0x3FF))};
    // A round trip that does not come back to the character means the page lacks it.
    if (decodeText(bytes, encoding) != character)
        return std::nullopt;
    return bytes;
}

bool oneBit(unsigned x)
{
    return std::has_single_bit(x);
}

// Merges two ways of passing into one where they differ in a single bit of one byte, which a
// mask then lets be either.
bool merge(kernels::BytePair &into, const kernels::BytePair &other)
{
    // Only pairs with equal masks merge. Identical pairs merge trivially, which drops duplicates.
    if (into.firstMask != other.firstMask || into.secondMask != other.secondMask)
        return false;
    const unsigned first = into.first ^ other.first;
    const unsigned second = into.second ^ other.second;
    if (first == 0 && second == 0)
        return true;
    if (first == 0 && oneBit(second)) {
        into.second |= second;
        into.secondMask |= second;
        return true;
    }
    // For example, 'A' (0x41) and 'a' (0x61) differ in bit 0x20 and become 0x61 with mask 0x20,
    // which both of them pass.
    if (second == 0 && oneBit(first)) {
        into.first |= first;
        into.firstMask |= first;
        return true;
    }
    return false;
}

std::vector<kernels::BytePair> merged(std::vector<kernels::BytePair> pairs)
{
    // Starts over after each merge, since a widened mask can make new merges possible. For 0x40,
    // 0x41, 0x60 and 0x61, the result is first 0x41/0x01, then 0x61/0x01, and at last 0x61/0x21.
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t i = 0; i < pairs.size() && !changed; ++i)
            for (std::size_t j = i + 1; j < pairs.size() && !changed; ++j)
                if (merge(pairs[i], pairs[j])) {
                    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(j));
                    changed = true;
                }
    }
    return pairs;
}

} // namespace

FindPattern::FindPattern(std::string_view utf8Query, TextEncoding encoding, bool wholeWords,
                         const kernels::FindKernels &k)
    : kernels_(&k), encoding_(encoding), wholeWords_(wholeWords)
{
    for (std::size_t i = 0; i < utf8Query.size();) {
        const Decoded d = decodeUtf8(utf8Query.substr(i));
        Unit unit;
        if (d.length == 0) { // not UTF-8: the byte stands for itself
            unit.alternatives.emplace_back(1, utf8Query[i]);
            units_.push_back(std::move(unit));
            ++i;
            continue;
        }
        i += d.length;
        // Any run of white space in the query becomes one space unit, which matches any run in the
        // text.
        if (d.c < 0x80 && isSpaceByte(static_cast<char>(d.c))) {
            if (units_.empty() || !units_.back().space) {
                unit.space = true;
                units_.push_back(std::move(unit));
            }
            continue;
        }
        unit.word = isWordChar(d.c);
        // Variants the encoding cannot write are dropped. The rest are tried in order by
        // matchUnits().
        for (char32_t variant : caseVariants(d.c))
            if (std::optional<std::string> bytes = encode(variant, encoding))
                unit.alternatives.push_back(std::move(*bytes));
        // With no units, scan() returns at once, so every search finds nothing.
        if (unit.alternatives.empty()) { // no such character in this document
            units_.clear();
            return;
        }
        units_.push_back(std::move(unit));
    }
    // A unit becomes one masked byte when all of its alternatives are single bytes that merge into
    // one pair, such as 'a' and 'A' giving 0x61 with mask 0x20.
    for (Unit &unit : units_) {
        if (unit.space || std::any_of(unit.alternatives.begin(), unit.alternatives.end(),
                                      [](const std::string &a) { return a.size() != 1; }))
            continue;
        std::vector<kernels::BytePair> bytes;
        for (const std::string &a : unit.alternatives)
            bytes.push_back({static_cast<unsigned char>(a[0]), 0});
        bytes = merged(std::move(bytes));
        if (bytes.size() == 1) {
            unit.oneByte = true;
            unit.byte = bytes.front().first;
            unit.mask = bytes.front().firstMask;
        }
    }
    // True for an empty query as well, but scan() returns before any matcher is used.
    oneBytePerUnit_ =
        std::all_of(units_.begin(), units_.end(), [](const Unit &unit) { return unit.oneByte; });
    // The shortest length a hit can have: each unit's shortest alternative, with a space run
    // counting 1. scan() puts its last candidate minLength_ before the end.
    for (const Unit &unit : units_) {
        std::size_t shortest = 1;
        if (!unit.space) {
            shortest = unit.alternatives.front().size();
            for (const std::string &a : unit.alternatives)
                shortest = std::min(shortest, a.size());
        }
        minLength_ += shortest;
    }
    makeFilter();
    checkStarts_ = CharacterStarts(encoding).checks();
    // Decodes all 256 byte values in the code page once, so that a word test is one table lookup.
    if (wholeWords_ && isSingleByte(encoding)) {
        char bytes[256];
        for (std::size_t b = 0; b < 256; ++b)
            bytes[b] = static_cast<char>(b);
        char16_t characters[256];
        decodeText(std::string_view(bytes, 256), encoding, characters);
        for (std::size_t b = 0; b < 256; ++b)
            wordBytes_[b] = isWordChar(characters[b]);
    }
    // A single character needs no look at the candidates: they are its hits, one byte each.
    const kernels::BytePair &pair = filter_.pairs[0];
    // When these hold, every position that passes the filter is a one-byte hit, so count() can
    // count passes alone.
    filterIsExact_ = oneBytePerUnit_ && units_.size() == 1 && !wholeWords_ && !checkStarts_ &&
                     filter_.pairCount == 1 && filter_.lastOffset == 0 &&
                     pair.first == units_[0].byte && pair.firstMask == units_[0].mask &&
                     pair.secondMask == 0xFF;
}

namespace {

// Adds to `out` the first `need` bytes of every hit of units[i...] after `prefix` (fewer where
// a hit can end sooner); false once there are more than the limit.
template <class Unit>
bool beginnings(const std::vector<Unit> &units, std::size_t i, std::size_t need,
                const std::string &prefix, std::set<std::string> &out)
{
    // The hit is complete, or enough bytes are known: this beginning is recorded.
    if (need == 0 || i == units.size()) {
        out.insert(prefix);
        return out.size() <= beginningsLimit;
    }
    const Unit &unit = units[i];
    if (unit.space) {
        for (char space : spaceBytes) {
            const std::string p = prefix + space;
            // At the last byte needed, which unit follows does not matter.
            if (need == 1) {
                out.insert(p);
            } else if (!beginnings(units, i, need - 1, p, out) || // the run goes on
                       !beginnings(units, i + 1, need - 1, p, out)) {
                return false;
            }
        }
        return out.size() <= beginningsLimit;
    }
    for (const std::string &a : unit.alternatives) {
        if (a.size() >= need)
            out.insert(prefix + a.substr(0, need));
        else if (!beginnings(units, i + 1, need - a.size(), prefix + a, out))
            return false;
    }
    return out.size() <= beginningsLimit;
}

} // namespace

void FindPattern::makeFilter()
{
    // Resets to one pair that passes every position, which is what stays if both attempts below
    // fail.
    filter_ = {};
    if (units_.empty())
        return;
    // The first two bytes of every hit, or failing that the first, as few masked pairs.
    for (std::size_t need : {std::size_t(2), std::size_t(1)}) {
        std::set<std::string> firsts;
        if (!beginnings(units_, 0, need, std::string(), firsts))
            continue;
        std::vector<kernels::BytePair> pairs;
        for (const std::string &b : firsts) {
            kernels::BytePair pair;
            pair.first = static_cast<unsigned char>(b[0]);
            pair.firstMask = 0;
            // A beginning of one byte is a hit that ends sooner, or the need-1 round; its second
            // byte stays open.
            if (b.size() > 1) {
                pair.second = static_cast<unsigned char>(b[1]);
                pair.secondMask = 0;
            }
            pairs.push_back(pair);
        }
        pairs = merged(std::move(pairs));
        if (pairs.size() > kernels::CandidateFilter::maxPairs)
            continue;
        std::copy(pairs.begin(), pairs.end(), filter_.pairs);
        filter_.pairCount = pairs.size();
        break;
    }
    // And the last byte of the longest beginning whose length is the same in every hit, so
    // that a text made of the first bytes still passes a block at a time.
    std::size_t fixed = 0;
    const Unit *lastFixed = nullptr;
    // The fixed prefix stops at the first space unit or at the first unit whose alternatives
    // differ in length.
    for (const Unit &unit : units_) {
        if (unit.space)
            break;
        const std::size_t length = unit.alternatives.front().size();
        if (std::any_of(unit.alternatives.begin(), unit.alternatives.end(),
                        [length](const std::string &a) { return a.size() != length; }))
            break;
        fixed += length;
        lastFixed = &unit;
    }
    // The last byte must lie past the pair, at offset 2 or more. For "abc" in single bytes, fixed
    // is 3 and lastOffset is 2.
    if (fixed < 3)
        return;
    std::vector<kernels::BytePair> lasts;
    for (const std::string &a : lastFixed->alternatives) {
        kernels::BytePair last;
        last.first = static_cast<unsigned char>(a.back());
        last.firstMask = 0;
        lasts.push_back(last);
    }
    lasts = merged(std::move(lasts));
    // Used only when the last unit's final bytes merge into one masked byte.
    if (lasts.size() != 1)
        return;
    filter_.lastOffset = fixed - 1;
    filter_.last = lasts.front().first;
    filter_.lastMask = lasts.front().firstMask;
}

std::size_t FindPattern::matchAt(std::string_view text, std::size_t at, std::size_t from,
                                 std::size_t to) const
{
    const std::size_t end = oneBytePerUnit_ ? matchBytes(text, at) : matchUnits(text, at, to);
    // Word edges are tested only on sides whose unit is a word character, so in "-x" only the side
    // after x is checked.
    if (end == none || (wholeWords_ && ((units_.front().word && wordBefore(text, at, from)) ||
                                        (units_.back().word && wordAfter(text, end, to)))))
        return none;
    return end;
}

std::size_t FindPattern::matchBytes(std::string_view text, std::size_t at) const
{
    // A candidate leaves room for every unit before the stretch's end.
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data() + at);
    // Reads without a bound: with one byte per unit, minLength_ equals units_.size(), and scan()
    // keeps every candidate that far from `to`.
    for (std::size_t i = 0; i < units_.size(); ++i)
        if ((bytes[i] | units_[i].mask) != units_[i].byte)
            return none;
    return at + units_.size();
}

std::size_t FindPattern::matchUnits(std::string_view text, std::size_t at, std::size_t to) const
{
    std::size_t pos = at;
    for (const Unit &unit : units_) {
        if (unit.oneByte) {
            if (pos == to || (static_cast<unsigned char>(text[pos]) | unit.mask) != unit.byte)
                return none;
            ++pos;
            continue;
        }
        if (unit.space) {
            if (pos == to || !isSpaceByte(text[pos]))
                return none;
            // The run is greedy and takes every following space byte up to `to`.
            do
                ++pos;
            while (pos < to && isSpaceByte(text[pos]));
            continue;
        }
        // The first alternative that fits wins. The check a.size() <= to - pos keeps memcmp inside
        // the stretch.
        const auto found = std::find_if(
            unit.alternatives.begin(), unit.alternatives.end(), [&](const std::string &a) {
                return a.size() <= to - pos &&
                       std::memcmp(text.data() + pos, a.data(), a.size()) == 0;
            });
        if (found == unit.alternatives.end())
            return none;
        pos += found->size();
    }
    return pos;
}

bool FindPattern::wordBefore(std::string_view text, std::size_t at, std::size_t from) const
{
    // A text before the stretch's start never counts as part of a word.
    if (at <= from)
        return false;
    if (isSingleByte(encoding_))
        return wordBytes_[static_cast<unsigned char>(text[at - 1])];
    if (checkStarts_) { // a CJK code page
        const std::size_t start = characterStart(text.substr(0, at), at - 1, encoding_);
        // A character that begins before `from` is treated as no word character.
        return start >= from &&
               isWordChar(pagedCharacter(text.substr(start, at - start), encoding_));
    }
    std::size_t start = at - 1;
    // Backs up over at most three continuation bytes, never before `from`. The decoded character
    // must end exactly at `at`.
    while (start > from && at - start < 4 && isContinuation(text[start]))
        --start;
    const Decoded d = decodeUtf8(text.substr(start, at - start));
    return d.length == at - start && isWordChar(d.c);
}

bool FindPattern::wordAfter(std::string_view text, std::size_t at, std::size_t to) const
{
    if (at >= to)
        return false;
    if (isSingleByte(encoding_))
        return wordBytes_[static_cast<unsigned char>(text[at])];
    if (checkStarts_) { // a CJK code page
        const std::string_view rest = text.substr(at, to - at);
        // charactersBytes(rest, encoding_, 1) is the first character's length.
        return isWordChar(
            pagedCharacter(rest.substr(0, charactersBytes(rest, encoding_, 1)), encoding_));
    }
    const Decoded d = decodeUtf8(text.substr(at, to - at));
    return d.length > 0 && isWordChar(d.c);
}

template <class OnHit>
void FindPattern::scan(std::string_view text, std::size_t from, std::size_t to, std::size_t start,
                       OnHit onHit) const
{
    // Empty queries, stretches too short for any hit, and starts outside [from, to) give no hits.
    if (units_.empty() || to > text.size() || start < from || start >= to ||
        to - start < minLength_)
        return;
    const std::size_t last = to - minLength_;
    std::size_t candidates[candidateBatch];
    std::size_t pos = start;
    std::size_t taken = start; // hits begin here or later: they do not overlap
    // Created fresh for each scan, because CharacterStarts needs positions that only rise, and
    // candidates come in order.
    CharacterStarts starts(encoding_);
    while (pos <= last) {
        const std::size_t n = kernels_->candidates(text.data(), text.size(), &pos, last, filter_,
                                                   candidates, candidateBatch);
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = candidates[i];
            // at < taken is tested first, so starts.at() is asked only for positions that rise.
            if (at < taken || (checkStarts_ && !starts.at(text, at)))
                continue;
            const std::size_t end = matchAt(text, at, from, to);
            if (end == none)
                continue;
            // A false return from the callback ends the scan.
            if (!onHit(Hit{at, end}))
                return;
            taken = end;
        }
        // Skips what a hit covered, so that the kernel does not produce candidates inside it.
        pos = std::max(pos, taken);
    }
}

std::optional<Hit> FindPattern::next(std::string_view text, std::size_t from, std::size_t to,
                                     std::size_t start) const
{
    std::optional<Hit> found;
    // The first hit at or after `start` stops the scan.
    scan(text, from, to, start, [&found](const Hit &hit) {
        found = hit;
        return false;
    });
    return found;
}

std::optional<Hit> FindPattern::lastBefore(std::string_view text, std::size_t from, std::size_t to,
                                           std::size_t before) const
{
    std::optional<Hit> found;
    // Scans from `from`, so that hits fall where count() sees them, and keeps the last hit that
    // begins before `before`.
    scan(text, from, to, from, [&](const Hit &hit) {
        if (hit.begin >= before)
            return false;
        found = hit;
        return true;
    });
    return found;
}

std::uint64_t FindPattern::count(std::string_view text, std::size_t from, std::size_t to) const
{
    // Each hit is one byte, so the last position passed to the kernel is to - 1.
    if (filterIsExact_)
        return from < to && to <= text.size()
                   ? kernels_->countPassing(text.data(), text.size(), from, to - 1, filter_)
                   : 0;
    std::uint64_t hits = 0;
    scan(text, from, to, from, [&hits](const Hit &) {
        ++hits;
        return true;
    });
    return hits;
}

} // namespace tl::reader
