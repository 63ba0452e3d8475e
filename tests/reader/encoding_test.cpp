/*
 * Tests how ReaderState reads documents in legacy code pages and in UTF-16. It covers which
 * encoding is decided on or given, how a key typed in UTF-8 becomes the document's bytes, and
 * where heading marks land. The lower-level pieces are also tested on their own: byte order marks
 * and UTF-16 without one, UTF-16 to UTF-8 conversion in pieces, MarkScanner at multibyte
 * boundaries, decoding, character starts and counts, and encoding names. Expected texts are
 * compared as std::u16string after decodeText, so every case can be written in Unicode whatever
 * the document's bytes are.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "case_names.h"
#include "progress_sinks.h"
#include "reader/codec.h"
#include "reader/detect.h"
#include "reader/encoding.h"
#include "reader/marks.h"
#include "reader/state.h"
#include "tempdir.h"
#include "whole_text.h"

using namespace std::string_literals;

namespace {

using namespace tl::reader;
using tl::test::CountingSink;
using tl::test::cases::PrintTo;

// The documents in fixtures/ were written as UTF-8 and converted with iconv. Each has three
// headings that begin with a key typed in Unicode; those in CJK code pages have one more line
// where the bytes of the key span two other characters.
std::string fixture(std::string_view name)
{
    // TL_READER_FIXTURES must expand to a string literal, which joins with "/" before the
    // std::string is added.
    return TL_READER_FIXTURES "/" + std::string(name);
}

std::string fileBytes(const std::string &path)
{
    // Reads the file in binary mode, so line breaks come back exactly as stored.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::u16string> titlesOf(const ReaderState &state)
{
    std::vector<std::u16string> titles;
    for (std::size_t k = 0; k < state.entries(); ++k)
        titles.push_back(decodeText(state.title(k), state.encoding()));
    return titles;
}

std::u16string lastSectionOf(const ReaderState &state)
{
    // With no entries the last section is empty, so a document whose key was never found compares
    // equal to u"".
    return state.entries() == 0 ? u""
                                : decodeText(state.section(state.entries() - 1), state.encoding());
}

bool isUtf16(TextEncoding encoding)
{
    // UTF-16 documents are converted to UTF-8 when read, which is why encoding() and
    // documentEncoding() differ for them.
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// The key is typed in UTF-8. Titles leave out the key and the space after it, as the expected
// titles show.
const std::string chapterKey = "Глава";
const std::vector<std::u16string> chapters = {u"первая. Отъезд", u"вторая. Деревня",
                                              u"третья. Возвращение"};
// As every expected section here shows, a section's text ends with the CR of its last line break
// and leaves out the LF.
const std::u16string lastChapter =
    u"третья. Возвращение\r\nЧерез неделю мы отправились обратно, увозя с собой много новых "
    u"впечатлений.\r";
const std::vector<std::u16string> chineseChapters = {u"一章 初到山村", u"二章 老木匠",
                                                     u"三章 离别 ☃"};
const std::u16string lastChineseChapter =
    u"三章 离别 ☃\r\n冬天来临之前，我不得不离开山村，回到喧闹的城市。\r";

struct FixtureCase {
    std::string_view name; // the fixture's file
    std::string key;       // as typed
    TextEncoding document;
    std::vector<std::u16string> titles;
    std::u16string lastSection;
};

class DocumentEncodings : public testing::TestWithParam<FixtureCase> {};

TEST_P(DocumentEncodings, FindTheHeadingsOfAKeyTypedInUnicode)
{
    const FixtureCase &c = GetParam();
    const std::string path = fixture(c.name);
    ReaderState decided;
    CountingSink decidedProgress;
    // Opened without an encoding, the state decides one, so chosenEncoding stays empty. cur_mark
    // returns the key as typed, not as bytes in the document.
    decided.open(c.key, path, decidedProgress);
    EXPECT_EQ(decided.documentEncoding(), c.document);
    EXPECT_EQ(decided.encoding(), isUtf16(c.document) ? TextEncoding::Utf8 : c.document);
    EXPECT_EQ(decided.chosenEncoding(), std::nullopt);
    EXPECT_EQ(decided.cur_mark(), c.key);
    EXPECT_EQ(titlesOf(decided), c.titles);
    EXPECT_EQ(lastSectionOf(decided), c.lastSection);

    // Chosen instead of decided, the same encoding reads the same.
    ReaderState chosen;
    CountingSink chosenProgress;
    // Giving the decided encoding as a choice must read the same text and the same marks, and
    // report the same number of progress advances.
    chosen.open(c.key, path, chosenProgress, c.document);
    EXPECT_EQ(chosen.chosenEncoding(), c.document);
    EXPECT_EQ(tl::test::wholeText(chosen.text()), tl::test::wholeText(decided.text()));
    EXPECT_EQ(chosen.mark_pos(), decided.mark_pos());
    EXPECT_EQ(titlesOf(chosen), c.titles);
    EXPECT_EQ(chosenProgress.advances, decidedProgress.advances);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, DocumentEncodings,
    testing::Values(
        FixtureCase{"windows-1251.txt", chapterKey, TextEncoding::Windows1251, chapters,
                    lastChapter},
        FixtureCase{"koi8-r.txt", chapterKey, TextEncoding::Koi8R, chapters, lastChapter},
        FixtureCase{"iso-8859-1.txt",
                    "§",
                    TextEncoding::Iso8859_1,
                    {u"1. Accès aux salles", u"2. Prêt des ouvrages", u"3. Règles de conduite"},
                    u"3. Règles de conduite\r\nIl est interdit de manger, de boire ou de "
                    u"téléphoner dans les salles d'étude.\r"},
        FixtureCase{"gb18030.txt", "第", TextEncoding::Gb18030, chineseChapters,
                    lastChineseChapter},
        FixtureCase{"shift_jis.txt",
                    "第",
                    TextEncoding::ShiftJis,
                    {u"一話 出発の朝", u"二話 港町", u"三話 帰り道"},
                    u"三話 帰り道\r\n翌朝、雨の中を駅まで歩き、ゆっくりと家に帰った。\r"},
        FixtureCase{"euc-kr.txt",
                    "제",
                    TextEncoding::EucKr,
                    {u"1장 출발", u"2장 바닷가 마을", u"3장 돌아오는 길"},
                    u"3장 돌아오는 길\r\n다음 날 아침 비를 맞으며 역까지 걸어서 천천히 집으로 "
                    u"돌아왔다.\r"},
        FixtureCase{"utf-16le-bom.txt", chapterKey, TextEncoding::Utf16Le, chapters, lastChapter},
        FixtureCase{"utf-16be-bom.txt", chapterKey, TextEncoding::Utf16Be, chapters, lastChapter},
        FixtureCase{"utf-16le.txt", chapterKey, TextEncoding::Utf16Le, chapters, lastChapter},
        FixtureCase{"utf-16be.txt", chapterKey, TextEncoding::Utf16Be, chapters, lastChapter},
        FixtureCase{"utf-16le-chinese.txt", "第", TextEncoding::Utf16Le, chineseChapters,
                    lastChineseChapter}),
    [](const auto &info) {
        // Test names must be identifiers, so the name is the file name up to its first dot with
        // hyphens turned into underscores. For example, "utf-16le-bom.txt" becomes "utf_16le_bom".
        std::string name(info.param.name.substr(0, info.param.name.find('.')));
        for (char &c : name)
            c = c == '-' ? '_' : c;
        return name;
    });

struct ChoiceCase {
    std::string_view name;
    std::string_view file;
    std::string key;
    TextEncoding chosen;
    // An empty titles list is expected where the chosen encoding leaves no copy of the key's bytes
    // in the document.
    std::vector<std::u16string> titles;
};

class EncodingChosen : public testing::TestWithParam<ChoiceCase> {};

// The user's choice holds even where it reads the document wrong: the key is looked for in
// the chosen encoding, and the text shows in it.
TEST_P(EncodingChosen, ReadsTheDocumentAndItsKeyInThatEncoding)
{
    const ChoiceCase &c = GetParam();
    ReaderState state;
    CountingSink sink;
    state.open(c.key, fixture(c.file), sink, c.chosen);
    EXPECT_EQ(state.chosenEncoding(), c.chosen);
    // With an encoding given, documentEncoding reports that choice, even for UTF-16.
    EXPECT_EQ(state.documentEncoding(), c.chosen);
    EXPECT_EQ(titlesOf(state), c.titles);
}

// Windows-1252 reads the Latin-1 fixture's titles the same way. The other choices misread their
// documents and find no heading, except UTF-16 big-endian chosen for the big-endian fixture that
// has no mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodingChosen,
    testing::Values(
        ChoiceCase{"superset_of_the_decided",
                   "iso-8859-1.txt",
                   "§",
                   TextEncoding::Windows1252,
                   {u"1. Accès aux salles", u"2. Prêt des ouvrages", u"3. Règles de conduite"}},
        ChoiceCase{
            "another_cyrillic_page", "windows-1251.txt", chapterKey, TextEncoding::Koi8R, {}},
        ChoiceCase{"utf8_for_a_legacy_page", "gb18030.txt", "第", TextEncoding::Utf8, {}},
        ChoiceCase{"wrong_byte_order", "utf-16le.txt", chapterKey, TextEncoding::Utf16Be, {}},
        // Read as it is, UTF-16 ends at its first zero byte.
        ChoiceCase{"utf8_for_utf16", "utf-16le-bom.txt", chapterKey, TextEncoding::Utf8, {}},
        ChoiceCase{"utf16_without_a_mark_as_chosen", "utf-16be.txt", chapterKey,
                   TextEncoding::Utf16Be, chapters}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DecidedEncoding, ComesFromLinesFarIntoTheDocument)
{
    // Plain ASCII for longer than several read chunks, then the Russian text.
    std::string bytes;
    // Grows to at least 3 × 256 KiB, 786,432 bytes, of ASCII, so the only bytes that reveal the
    // code page come several chunks in.
    while (bytes.size() < 3 * (std::size_t(256) << 10))
        bytes += "Nothing but plain ASCII here, line after line.\n";
    const std::size_t before = bytes.size();
    bytes += fileBytes(fixture("windows-1251.txt"));
    tl::test::TempDir dir;
    ReaderState state;
    CountingSink sink;
    state.open(chapterKey, dir.write("doc.txt", bytes), sink);
    EXPECT_EQ(state.documentEncoding(), TextEncoding::Windows1251);
    EXPECT_EQ(titlesOf(state), chapters);
    // Positions are bytes of the text, each LF now CR LF.
    ASSERT_FALSE(state.mark_pos().empty());
    // Turning LF into CR LF can only push positions later, so the first mark must lie past the
    // ASCII prefix's byte count.
    EXPECT_GT(static_cast<std::size_t>(state.mark_pos().front()), before);
}

TEST(DecidedEncoding, UndecidedDocumentsAreReadAsTheyAre)
{
    struct Case {
        std::string_view name;
        std::string file;
        std::string key;
        std::vector<Position> marks;
    } cases[] = {
        // A few stray bytes are no evidence: shown one byte per character, the key as typed.
        {"broken_utf8_after_valid",
         "## caf\xC3\xA9\n" + std::string(3000, 'x') + "\n\xE9 ## b\n",
         "\xE9 ##",
         {3013}},
        {"key_as_typed", "## caf\xE9\n\xC3\xA9 x\n", "\xC3\xA9", {10}},
    };
    // Each mark is one more than the text offset where its key begins. In key_as_typed, "## caf"
    // plus one byte takes 7 bytes and the CR LF brings it to 9, so the key starts at 9 and the
    // mark is 10. In the other case, the first line takes 10 bytes, then 3000 x and a CR LF bring
    // the key to 3012, so the mark is 3013.
    tl::test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReaderState state;
        CountingSink sink;
        state.open(c.key, dir.write("doc.txt", c.file), sink);
        EXPECT_EQ(state.documentEncoding(), TextEncoding::Latin1);
        EXPECT_EQ(state.encoding(), TextEncoding::Latin1);
        EXPECT_EQ(state.mark_pos(), c.marks);
        // Neither document is decided, so keyLength is the typed key's byte count.
        EXPECT_EQ(state.keyLength(), c.key.size());
    }
}

TEST(Utf16Document, PositionsCountTheBytesOfItsUtf8Text)
{
    // Longer than the first bytes looked at and than a read chunk, so converted in pieces.
    const std::u16string text = u"Ж" + std::u16string(300000, u'x') + u"\r\n## Заголовок\r\nтело";
    // Writes a little-endian byte order mark, then each UTF-16 unit with its low byte first.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    tl::test::TempDir dir;
    ReaderState state;
    CountingSink sink;
    state.open("##", dir.write("doc.txt", bytes), sink);
    EXPECT_EQ(state.documentEncoding(), TextEncoding::Utf16Le);
    EXPECT_EQ(state.encoding(), TextEncoding::Utf8);
    // The mark counts bytes of the converted UTF-8 text, and the byte order mark is not among
    // them. Ж takes 2 bytes, then 300000 x and the CR LF's 2 put "##" at 300004, and the mark is
    // one past that.
    EXPECT_EQ(state.mark_pos(), std::vector<Position>{2 + 300000 + 2 + 1});
    EXPECT_EQ(state.title(0), "Заголовок");
    // Although the document ends in "тело" with no break, the section still ends with a CR.
    EXPECT_EQ(state.section(0), "Заголовок\r\nтело\r");
}

struct KeyCase {
    std::string_view name;
    std::string key;
    TextEncoding encoding;
    std::string bytes;
};

TEST(KeyInEncoding, IsTheKeyInTheDocumentsBytes)
{
    const KeyCase cases[] = {
        {"cyrillic_1251", "Глава", TextEncoding::Windows1251, "\xC3\xEB\xE0\xE2\xE0"},
        {"cyrillic_koi8", "Глава", TextEncoding::Koi8R, "\xE7\xCC\xC1\xD7\xC1"},
        {"western", "§", TextEncoding::Iso8859_1, "\xA7"},
        {"chinese", "第", TextEncoding::Gb18030, "\xB5\xDA"},
        {"japanese", "第", TextEncoding::ShiftJis, "\x91\xE6"},
        {"korean", "제", TextEncoding::EucKr, "\xC1\xA6"},
        {"ascii_alike_everywhere", "## ", TextEncoding::ShiftJis, "## "},
        // As typed where the encoding cannot hold it, or the key is no UTF-8.
        {"character_missing", "★", TextEncoding::Windows1251, "★"},
        {"not_utf8", "\xC3", TextEncoding::Windows1251, "\xC3"},
        {"undecided", "Глава", TextEncoding::Latin1, "Глава"},
        {"utf16_is_read_as_utf8", "Глава", TextEncoding::Utf16Be, "Глава"},
    };
    // An ASCII key keeps its bytes in Shift_JIS as well, and every fallback returns the key byte
    // for byte as typed.
    for (const KeyCase &c : cases)
        EXPECT_EQ(keyInEncoding(c.key, c.encoding), c.bytes) << c.name;
}

struct BoundaryCase {
    std::string_view name;
    TextEncoding encoding;
    std::string text; // the key's bytes span two characters before the real one
    std::string key;
    std::vector<Position> marks;
};

TEST(MarkScanner, TakesNoKeyFoundInsideAnotherCharacter)
{
    // In each text a copy of the key's bytes spans the ends of two characters before the real key.
    // In shift_jis the copy sits at byte 1, inside the first two characters, and the real key at
    // byte 5 gives mark 6. The GB18030 digits case finds its '0' inside the four-byte character
    // and takes only the one at 4, so the mark is 5.
    const BoundaryCase cases[] = {
        {"shift_jis",
         TextEncoding::ShiftJis,
         "\x8D\x91\xE6@ \x91\xE6\x88\xEA\x98"
         "b\r\n",
         "\x91\xE6",
         {6}},
        {"gb18030",
         TextEncoding::Gb18030,
         "\xD2\xB5\xDA\xA8 \xB5\xDA\xD2\xBB\xD5\xC2\r\n",
         "\xB5\xDA",
         {6}},
        {"euc_kr",
         TextEncoding::EucKr,
         "\xB1\xD7\xB7\xC1\xA6\xA1 \xC1\xA6"
         "1\xC0\xE5\r\n",
         "\xC1\xA6",
         {8}},
        // GB18030 keeps ASCII digits in the second and fourth bytes of its longest characters.
        {"gb18030_digits_inside_four_bytes",
         TextEncoding::Gb18030,
         "\x81\x30\x81\x30"
         "0 x\r\n",
         "0",
         {5}},
        // A character broken off by the end of its line takes nothing of the next one.
        {"broken_character_before_a_break",
         TextEncoding::ShiftJis,
         "a\x91\r\n\x91\xE6 z\r\n",
         "\x91\xE6",
         {5}},
    };
    for (const BoundaryCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every kernel variant must give the same marks, both when fed the whole text and when fed
        // a prefix that grows one byte at a time. The final flag is set only on the full text, so
        // a character cut at the end of one call must be judged the same as when whole.
        for (const kernels::Kernels *variant : tl::test::variants()) {
            MarkScanner whole(c.key, *variant, c.encoding);
            whole.scan(c.text, true);
            EXPECT_EQ(whole.takeMarks().markPos, c.marks);
            // The same while the text grows a byte at a time.
            MarkScanner growing(c.key, *variant, c.encoding);
            for (std::size_t size = 1; size <= c.text.size(); ++size)
                growing.scan(std::string_view(c.text).substr(0, size), size == c.text.size());
            EXPECT_EQ(growing.takeMarks().markPos, c.marks);
        }
    }
}

TEST(DocumentHead, TellsAMarkOrUtf16WithoutOne)
{
    // Encodes UTF-16 units in the requested byte order, with no mark.
    const auto utf16 = [](std::u16string_view text, bool bigEndian) {
        std::string bytes;
        for (char16_t unit : text) {
            const char high = static_cast<char>(unit >> 8);
            const char low = static_cast<char>(unit & 0xFF);
            bytes += bigEndian ? high : low;
            bytes += bigEndian ? low : high;
        }
        return bytes;
    };
    // A head must be long enough to judge: "too_short", four units, is refused. A single NUL,
    // UTF-32, a lone surrogate or control characters are no sign of UTF-16.
    struct Case {
        std::string_view name;
        std::string head;
        std::optional<TextEncoding> mark;
        std::optional<TextEncoding> withoutMark;
    } cases[] = {
        {"utf8_mark", "\xEF\xBB\xBF## a", TextEncoding::Utf8, std::nullopt},
        {"utf16le_mark", "\xFF\xFE#\0"s, TextEncoding::Utf16Le, std::nullopt},
        {"utf16be_mark", "\xFE\xFF\0#"s, TextEncoding::Utf16Be, std::nullopt},
        {"russian_le", utf16(u"Глава первая\r\nтекст", false), std::nullopt, TextEncoding::Utf16Le},
        {"russian_be", utf16(u"Глава первая\r\nтекст", true), std::nullopt, TextEncoding::Utf16Be},
        {"emoji_le", utf16(u"## 😀 smile\n", false), std::nullopt, TextEncoding::Utf16Le},
        {"plain_text", "## a\nplain text\n", std::nullopt, std::nullopt},
        {"one_nul_in_a_short_file", "A\0## x"s, std::nullopt, std::nullopt},
        {"one_nul_in_a_long_file", std::string(300, 'x') + "\0"s + std::string(300, 'y'),
         std::nullopt, std::nullopt},
        {"utf32le", "#\0\0\0#\0\0\0 \0\0\0a\0\0\0\n\0\0\0b\0\0\0c\0\0\0d\0\0\0"s, std::nullopt,
         std::nullopt},
        {"lone_surrogate", utf16(u"## a\nb\n\xD800 c\n", false), std::nullopt, std::nullopt},
        {"controls", utf16(u"## a\x01\x02\x03\x04\x05\x06\x07\n", false), std::nullopt,
         std::nullopt},
        {"too_short", utf16(u"## a", false), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ByteOrderMark> mark = byteOrderMark(c.head);
        EXPECT_EQ(mark ? std::optional(mark->encoding) : std::nullopt, c.mark);
        // utf16WithoutMark is checked only for heads where no mark was found.
        if (!mark) {
            EXPECT_EQ(utf16WithoutMark(c.head), c.withoutMark);
        }
    }
}

TEST(Utf16ToUtf8, GivesTheSameTextInPiecesOfAnySize)
{
    // A mark, a pair of surrogates, a lone one, and an odd byte at the end.
    const std::string bytes = "\xFF\xFE"
                              "a\0\x3D\xD8\x00\xDE"
                              "b\0\x00\xD8"
                              "c\0\x7F"s;
    const std::string expected = "a\xF0\x9F\x98\x80"
                                 "b\xEF\xBF\xBD"
                                 "c\xEF\xBF\xBD";
    // Every piece size from 1 byte to the whole input is tried, so the input is split at every
    // point, including inside the surrogate pair. The final call, with an empty piece and true,
    // flushes the odd byte. The mark is dropped, the pair becomes one four-byte character, and the
    // lone surrogate and the odd byte each become the three bytes of the replacement character.
    for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
        Utf16ToUtf8 converter(TextEncoding::Utf16Le);
        std::string text;
        for (std::size_t at = 0; at < bytes.size(); at += piece)
            text += converter.convert(std::string_view(bytes).substr(at, piece), false);
        text += converter.convert({}, true);
        EXPECT_EQ(text, expected) << "pieces of " << piece;
    }
}

TEST(DecodeText, ShowsEachBrokenOrUnknownCharacterAsOneReplacementMark)
{
    struct Case {
        std::string_view name;
        std::string bytes;
        TextEncoding encoding;
        std::u16string text;
    } cases[] = {
        {"cut_after_a_lead_byte", "\x91\xE6\x88", TextEncoding::ShiftJis, u"第\uFFFD"},
        {"cut_inside_four_bytes", "\xB5\xDA\x81\x37\xA3", TextEncoding::Gb18030, u"第\uFFFD"},
        {"four_bytes", "\x81\x37\xA3\x30", TextEncoding::Gb18030, u"☃"},
        {"unknown_byte_of_a_code_page", "a\xD2z", TextEncoding::Windows1253, u"a\uFFFDz"},
        {"one_byte_per_character", "caf\xE9", TextEncoding::Latin1, u"café"},
        {"cut_utf8", "caf\xC3", TextEncoding::Utf8, u"caf\uFFFD"},
        {"beyond_the_basic_plane", "\xF0\x9F\x98\x80", TextEncoding::Utf8, u"😀"},
    };
    // A lead byte cut off by the end, or an incomplete four-byte sequence, gives one replacement
    // character in total, not one per byte.
    for (const Case &c : cases)
        EXPECT_EQ(decodeText(c.bytes, c.encoding), c.text) << c.name;
}

TEST(Characters, StartAndCountByTheEncoding)
{
    // Shift_JIS: a pair whose second byte is '@', a half-width katakana, a pair.
    const std::string sjis = "\x8D\x40\xB1\x91\xE6";
    // GB18030: a four-byte character, then a pair.
    const std::string gb = "\x81\x37\xA3\x30\xB5\xDA";
    const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC";
    struct Case {
        std::string_view name;
        // bytes refers to one of the strings above, which outlive the table.
        const std::string &bytes;
        TextEncoding encoding;
        std::vector<std::size_t> starts;  // characterStart() of every position
        std::vector<std::size_t> leading; // charactersBytes() of 0, 1, 2, ... characters
    } cases[] = {
        {"shift_jis", sjis, TextEncoding::ShiftJis, {0, 0, 2, 3, 3, 5}, {0, 2, 3, 5, 5}},
        {"gb18030", gb, TextEncoding::Gb18030, {0, 0, 0, 0, 4, 4, 6}, {0, 4, 6, 6}},
        {"utf8", utf8, TextEncoding::Utf8, {0, 1, 1, 3, 3, 3, 6}, {0, 1, 3, 6, 6}},
        {"single_byte", sjis, TextEncoding::Windows1251, {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3}},
    };
    // In Shift_JIS, positions 0 and 1 lie in the first pair, so both start at 0; 2 is the
    // single-byte katakana and 5 is the end. Asking for more characters than exist stops at the
    // text's length, so 4 characters of the 3 in the Shift_JIS text give 5. Windows-1251 reads the
    // same bytes one per character.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> starts;
        for (std::size_t at = 0; at < c.starts.size(); ++at)
            starts.push_back(characterStart(c.bytes, at, c.encoding));
        EXPECT_EQ(starts, c.starts);
        std::vector<std::size_t> leading;
        for (std::size_t n = 0; n < c.leading.size(); ++n)
            leading.push_back(charactersBytes(c.bytes, c.encoding, n));
        EXPECT_EQ(leading, c.leading);
    }
}

TEST(EncodingNames, NameEveryChoosableEncodingOnce)
{
    // Each choosable encoding's name maps back to the same encoding and has a non-empty caption;
    // an empty or unknown name gives nullopt.
    for (TextEncoding encoding : choosableEncodings()) {
        SCOPED_TRACE(std::string(encodingName(encoding)));
        EXPECT_EQ(encodingNamed(encodingName(encoding)), encoding);
        EXPECT_FALSE(encodingCaption(encoding).empty());
    }
    EXPECT_EQ(encodingNamed(""), std::nullopt);
    EXPECT_EQ(encodingNamed("no-such-encoding"), std::nullopt);
}

} // namespace
