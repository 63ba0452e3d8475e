/*
 * Keeps a table of each encoding's name and caption, and finds character boundaries in UTF-8 and
 * in the CJK code pages. In UTF-8 a boundary shows in the bits of the bytes themselves. In a CJK
 * page a character's length depends on its lead byte, so boundaries are found by walking forward
 * from the start of the line, where a character always begins. CharacterStarts keeps the last
 * start it walked to, so that rising positions are walked only once.
 */
#include "reader/encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tl::reader {

namespace {

struct Entry {
    TextEncoding encoding;
    std::string_view name;
    std::string_view caption;
};

// Indexed by the enum's value in entryOf(), so the rows must stay in the enum's order. Latin1's
// empty name is never matched, because encodingNamed() turns an empty name away first.
constexpr Entry entries[] = {
    {TextEncoding::Utf8, "UTF-8", "Unicode (UTF-8)"},
    {TextEncoding::Latin1, "", "One byte per character"},
    {TextEncoding::Utf16Le, "UTF-16LE", "Unicode (UTF-16 LE)"},
    {TextEncoding::Utf16Be, "UTF-16BE", "Unicode (UTF-16 BE)"},
    {TextEncoding::Windows1252, "windows-1252", "Western (Windows-1252)"},
    {TextEncoding::Iso8859_1, "ISO-8859-1", "Western (ISO-8859-1)"},
    {TextEncoding::Windows1250, "windows-1250", "Central European (Windows-1250)"},
    {TextEncoding::Iso8859_2, "ISO-8859-2", "Central European (ISO-8859-2)"},
    {TextEncoding::Windows1251, "windows-1251", "Cyrillic (Windows-1251)"},
    {TextEncoding::Koi8R, "KOI8-R", "Cyrillic (KOI8-R)"},
    {TextEncoding::Iso8859_5, "ISO-8859-5", "Cyrillic (ISO-8859-5)"},
    {TextEncoding::Ibm866, "IBM866", "Cyrillic (DOS 866)"},
    {TextEncoding::Windows1253, "windows-1253", "Greek (Windows-1253)"},
    {TextEncoding::Iso8859_7, "ISO-8859-7", "Greek (ISO-8859-7)"},
    {TextEncoding::Windows1254, "windows-1254", "Turkish (Windows-1254)"},
    {TextEncoding::Iso8859_9, "ISO-8859-9", "Turkish (ISO-8859-9)"},
    {TextEncoding::Windows1255, "windows-1255", "Hebrew (Windows-1255)"},
    {TextEncoding::Iso8859_8, "ISO-8859-8", "Hebrew (ISO-8859-8)"},
    {TextEncoding::Windows1256, "windows-1256", "Arabic (Windows-1256)"},
    {TextEncoding::Iso8859_6, "ISO-8859-6", "Arabic (ISO-8859-6)"},
    {TextEncoding::Gb18030, "GB18030", "Chinese Simplified (GB18030)"},
    {TextEncoding::Big5, "Big5", "Chinese Traditional (Big5)"},
    {TextEncoding::ShiftJis, "Shift_JIS", "Japanese (Shift_JIS)"},
    {TextEncoding::EucJp, "EUC-JP", "Japanese (EUC-JP)"},
    {TextEncoding::EucKr, "EUC-KR", "Korean (EUC-KR)"},
};

const Entry &entryOf(TextEncoding encoding)
{
    return entries[static_cast<std::size_t>(encoding)];
}

// Latin1 is left out: it is only what remains when nothing could be decided.
constexpr std::array choosable = {
    TextEncoding::Utf8,        TextEncoding::Utf16Le,     TextEncoding::Utf16Be,
    TextEncoding::Windows1252, TextEncoding::Iso8859_1,   TextEncoding::Windows1250,
    TextEncoding::Iso8859_2,   TextEncoding::Windows1251, TextEncoding::Koi8R,
    TextEncoding::Iso8859_5,   TextEncoding::Ibm866,      TextEncoding::Windows1253,
    TextEncoding::Iso8859_7,   TextEncoding::Windows1254, TextEncoding::Iso8859_9,
    TextEncoding::Windows1255, TextEncoding::Iso8859_8,   TextEncoding::Windows1256,
    TextEncoding::Iso8859_6,   TextEncoding::Gb18030,     TextEncoding::Big5,
    TextEncoding::ShiftJis,    TextEncoding::EucJp,       TextEncoding::EucKr,
};

bool continuesUtf8(unsigned char byte)
{
    // A continuation byte has the form 10xxxxxx, for example 0x82 and 0xAC in E2 82 AC.
    return (byte & 0xC0) == 0x80;
}

// The length of the character of a CJK code page that starts with `lead`, with `next` the
// byte after it (0 at the end). Lenient: any byte that may start a pair is taken as one,
// Korean included, whose Windows form (949) pairs more bytes than EUC.
std::size_t pairedLength(TextEncoding encoding, unsigned char lead, unsigned char next)
{
    switch (encoding) {
    case TextEncoding::ShiftJis:
        return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
    case TextEncoding::Gb18030:
        if (lead < 0x81 || lead == 0xFF)
            return 1;
        // A digit as the second byte marks GB18030's four-byte form; any other second byte makes a
        // pair.
        return next >= 0x30 && next <= 0x39 ? 4 : 2;
    case TextEncoding::EucJp:
        // 0x8F starts EUC-JP's three-byte form, and 0x8E a two-byte one.
        if (lead == 0x8F)
            return 3;
        return lead == 0x8E || (lead >= 0xA1 && lead <= 0xFE) ? 2 : 1;
    case TextEncoding::Big5:
    case TextEncoding::EucKr:
        return lead >= 0x81 && lead <= 0xFE ? 2 : 1;
    default:
        return 1;
    }
}

// Below this no byte continues a character of a CJK code page, so a character never runs
// over a line break or a control byte.
constexpr unsigned char lowestTrailByte = 0x30;

// The length of the CJK character at `at`, never past the end of the bytes.
std::size_t lengthAt(std::string_view bytes, std::size_t at, TextEncoding encoding)
{
    const auto byte = [&](std::size_t i) {
        return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
    };
    const std::size_t length = pairedLength(encoding, byte(at), byte(at + 1));
    std::size_t whole = 1;
    // A byte below 0x30 cuts the character short. For example, a Shift_JIS lead 0x82 followed by
    // LF gives 1, so the LF starts a character of its own.
    while (whole < length && byte(at + whole) >= lowestTrailByte)
        ++whole;
    return whole;
}

// Where the line holding `at` begins: a character always begins there. A lone CR ends a line
// too, in a document's own bytes.
std::size_t lineStart(std::string_view bytes, std::size_t from, std::size_t at)
{
    if (at <= from)
        return from;
    // memrchr (a GNU extension) finds the last LF in [from, at). A CR is then looked for only
    // after it, so whichever break comes last decides.
    const void *lf = memrchr(bytes.data() + from, '\n', at - from);
    const std::size_t after =
        lf ? static_cast<std::size_t>(static_cast<const char *>(lf) - bytes.data()) + 1 : from;
    const void *cr = memrchr(bytes.data() + after, '\r', at - after);
    return cr ? static_cast<std::size_t>(static_cast<const char *>(cr) - bytes.data()) + 1 : after;
}

} // namespace

std::string_view encodingName(TextEncoding encoding)
{
    return entryOf(encoding).name;
}

std::optional<TextEncoding> encodingNamed(std::string_view name)
{
    if (name.empty())
        return std::nullopt;
    for (const Entry &entry : entries)
        if (entry.name == name)
            return entry.encoding;
    return std::nullopt;
}

std::string_view encodingCaption(TextEncoding encoding)
{
    return entryOf(encoding).caption;
}

std::span<const TextEncoding> choosableEncodings()
{
    return choosable;
}

bool isMultiByte(TextEncoding encoding)
{
    // Relies on the enum's order: everything from Gb18030 on is a CJK code page.
    return encoding == TextEncoding::Utf8 || encoding >= TextEncoding::Gb18030;
}

bool isSingleByte(TextEncoding encoding)
{
    // Neither UTF-16 form is counted: they sit between Latin1 and Windows1252.
    return encoding == TextEncoding::Latin1 ||
           (encoding >= TextEncoding::Windows1252 && encoding < TextEncoding::Gb18030);
}

std::size_t characterStart(std::string_view bytes, std::size_t at, TextEncoding encoding)
{
    // A position past the end is clamped, and the end itself is always a start.
    at = std::min(at, bytes.size());
    if (at == bytes.size() || !isMultiByte(encoding))
        return at;
    if (encoding == TextEncoding::Utf8) {
        // At most three bytes continue a character.
        std::size_t start = at;
        // Backs over up to three continuation bytes. For E2 82 AC with at = 2, it steps to 1 and
        // then to 0, which is the lead, and gives 0.
        while (start > 0 && at - start < 3 &&
               continuesUtf8(static_cast<unsigned char>(bytes[start])))
            --start;
        return start;
    }
    // Walks forward from the line's start until the next character would end past `at`.
    std::size_t start = lineStart(bytes, 0, at);
    for (;;) {
        const std::size_t next = start + lengthAt(bytes, start, encoding);
        if (next > at)
            return start;
        start = next;
    }
}

std::size_t charactersBytes(std::string_view bytes, TextEncoding encoding, std::size_t characters)
{
    // With one byte per character, or no more bytes than characters asked for, the answer is just
    // the smaller count.
    if (!isMultiByte(encoding) || bytes.size() <= characters)
        return std::min(bytes.size(), characters);
    std::size_t at = 0;
    std::size_t seen = 0;
    if (encoding == TextEncoding::Utf8) {
        // Each character but the first starts at a byte that does not continue another.
        for (; at < bytes.size(); ++at) {
            if (continuesUtf8(static_cast<unsigned char>(bytes[at])))
                continue;
            // Gives the start of character number characters + 1. For C3 A9 21 with characters =
            // 1, the lead at 0 is counted, 0xA9 is skipped, and 2 is returned.
            if (seen == characters)
                return at;
            ++seen;
        }
        return bytes.size();
    }
    for (; at < bytes.size() && seen < characters; ++seen)
        at += lengthAt(bytes, at, encoding);
    return at;
}

bool CharacterStarts::at(std::string_view text, std::size_t position)
{
    // In encodings that need no check, every position counts as a start.
    if (!checks())
        return true;
    // lineStart() never goes back before known_, so an earlier line is not read again; a later
    // line restarts the walk at its own start.
    known_ = lineStart(text, known_, position);
    while (known_ < position) {
        const std::size_t next = known_ + lengthAt(text, known_, encoding_);
        // The walk stepped over `position`, so it lies inside a character.
        if (next > position)
            return false;
        known_ = next;
    }
    return known_ == position;
}

} // namespace tl::reader
