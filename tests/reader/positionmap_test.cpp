#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "case_names.h"
#include "reader/positionmap.h"
#include "whole_text.h"

using namespace std::string_literals;
using tl::reader::PositionMap;

namespace {

// Block sizes small enough that every case crosses block edges everywhere, and the default.
const std::vector<std::size_t> blockSizes = {1, 2, 3, 4, 7, 64, PositionMap::defaultBlockBytes};

PositionMap mapOf(std::string_view raw, std::size_t blockBytes, std::size_t pieceBytes,
                  const tl::reader::kernels::Kernels &kernels = tl::reader::kernels::best())
{
    PositionMap map(blockBytes, kernels);
    for (std::size_t at = 0; at < raw.size(); at += pieceBytes)
        map.append(raw.substr(at, pieceBytes));
    map.finish();
    return map;
}

// Checks the map of `raw` against the copying normaliser's text: its length, every byte cut
// alone and the whole, each raw byte that is no break found at its normalised place, and
// each normalised byte led back to the raw byte it comes from.
void expectAgrees(std::string_view bytes, const PositionMap &map, const std::string &text)
{
    // Held exactly as long as they are, so that a sanitizer build sees any look past their
    // end: a mapped document may end on the edge of its last page.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    const std::string_view raw(exact.data(), exact.size());
    ASSERT_EQ(map.normalisedLength(), text.size());
    std::string whole;
    map.cut(raw, 0, text.size(), whole);
    ASSERT_EQ(whole, text);
    std::uint64_t last = 0;
    for (std::uint64_t r = 0; r < map.rawLength(); ++r) {
        const std::uint64_t at = map.normalisedOf(raw, r);
        ASSERT_LT(at, text.size()) << "raw " << r;
        ASSERT_TRUE(r == 0 || at > last) << "raw " << r; // strictly in order
        last = at;
        if (raw[r] == '\r') { // lone or not, a CR LF begins here
            ASSERT_EQ(text.substr(at, 2), "\r\n") << "raw " << r;
        } else if (raw[r] != '\n') {
            ASSERT_EQ(text[at], raw[r]) << "raw " << r;
        } else if (r > 0 && raw[r - 1] == '\r') { // the LF of a pair
            ASSERT_EQ(text[at], '\n') << "raw " << r;
        } else { // a lone LF, made a pair
            ASSERT_EQ(text.substr(at, 2), "\r\n") << "raw " << r;
        }
    }
    // Where the closing break begins, or the end.
    const bool closes = !text.empty() && map.rawLength() > 0 && raw[map.rawLength() - 1] != '\r' &&
                        raw[map.rawLength() - 1] != '\n';
    ASSERT_EQ(map.normalisedOf(raw, map.rawLength()), text.size() - (closes ? 2 : 0));
    for (std::uint64_t q = 0; q < text.size(); ++q) {
        std::string one;
        map.cut(raw, q, q + 1, one);
        ASSERT_EQ(one, text.substr(q, 1)) << "normalised " << q;
        const PositionMap::RawPlace place = map.rawOf(raw, q);
        ASSERT_EQ(map.normalisedOf(raw, place.offset) + place.second, q) << "normalised " << q;
        if (place.offset < map.rawLength() && text[q] != '\r' && text[q] != '\n') {
            ASSERT_EQ(raw[place.offset], text[q]) << "normalised " << q;
        }
    }
}

struct MapCase {
    std::string_view name;
    std::string raw;
};

using tl::test::cases::PrintTo;

class PositionMapTest : public testing::TestWithParam<MapCase> {};

TEST_P(PositionMapTest, AgreesWithTheCopyingNormaliser)
{
    const MapCase &c = GetParam();
    const std::string text(tl::test::normalised(c.raw).view());
    for (std::size_t v = 0; v < tl::test::variants().size(); ++v) {
        for (std::size_t block : blockSizes) {
            for (std::size_t piece :
                 {std::size_t(1), std::size_t(2), std::size_t(3), c.raw.size() + 1}) {
                SCOPED_TRACE("variant " + std::to_string(v) + ", blocks of " +
                             std::to_string(block) + ", pieces of " + std::to_string(piece));
                const PositionMap map = mapOf(c.raw, block, piece, *tl::test::variants()[v]);
                expectAgrees(c.raw, map, text);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PositionMapTest,
    testing::Values(MapCase{"empty", ""}, MapCase{"every_kind_of_break", "A\rB\nC\r\nD"},
                    MapCase{"lf_then_cr", "A\n\rB"}, MapCase{"cr_cr_lf", "A\r\r\nB"},
                    MapCase{"lone_cr_alone", "\r"}, MapCase{"lone_lf_alone", "\n"},
                    MapCase{"lf_first", "\nA"}, MapCase{"cr_lf_alone", "\r\n"},
                    MapCase{"cr_at_the_end", "A\r"}, MapCase{"lf_at_the_end", "A\n"},
                    MapCase{"final_line_without_break", "A\r\nBC"},
                    MapCase{"nul_ends_the_text", "A\0B\n"s}, MapCase{"nul_first", "\0## x\n"s},
                    MapCase{"nul_after_a_cr", "A\r\0\nB"s}, MapCase{"nul_after_a_lf", "A\n\0B"s},
                    MapCase{"blank_lines", "\n\n\r\r\r\n\r\n"},
                    // With blocks of 4 bytes the CR ends one block and its LF begins the next.
                    MapCase{"pair_across_a_block_edge", "abc\r\ndefg"},
                    MapCase{"lone_cr_at_a_block_edge", "abc\rdefg"},
                    MapCase{"lone_lf_at_a_block_start", "abcd\nefg"},
                    MapCase{"ends_on_a_block_edge_with_a_cr", "abc\r"},
                    MapCase{"ends_on_a_block_edge_without_a_break", "abcdefgh"},
                    MapCase{"nul_on_a_block_edge_after_a_cr", "abc\r\0\n"s},
                    MapCase{"headings", "Intro\n## One\nAlpha\n##Two\nBeta"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every variant of the byte loops, on texts long enough for whole vector blocks in blocks of
// the map both small and larger than a vector block.
TEST(PositionMap, AgreesOnArbitraryBytesInArbitraryPieces)
{
    std::mt19937 random(13);
    const std::string alphabet = "ab #\r\n\r\n"s + '\0';
    for (int round = 0; round < 3000; ++round) {
        const tl::reader::kernels::Kernels &kernels =
            *tl::test::variants()[static_cast<std::size_t>(round) % tl::test::variants().size()];
        std::string raw(random() % 400, ' ');
        // Now and then a NUL, now and then breaks alone.
        const std::size_t letters = round % 3 == 0 ? alphabet.size() : alphabet.size() - 1;
        for (char &c : raw)
            c = round % 7 == 0 ? alphabet[4 + random() % 2] : alphabet[random() % letters];
        const std::string text(tl::test::normalised(raw).view());
        const std::size_t block = round % 4 == 0 ? 1 + random() % 9 : 60 + random() % 300;
        const std::size_t piece = 1 + random() % (round % 2 ? 5 : 250);
        SCOPED_TRACE(testing::PrintToString(raw) + " in blocks of " + std::to_string(block) +
                     ", pieces of " + std::to_string(piece));
        const PositionMap map = mapOf(raw, block, piece, kernels);
        expectAgrees(raw, map, text);
        // Stretches cut anywhere, as sections are.
        for (int cut = 0; cut < 20 && !text.empty(); ++cut) {
            std::uint64_t from = random() % (text.size() + 1);
            std::uint64_t to = random() % (text.size() + 1);
            if (from > to)
                std::swap(from, to);
            std::string got = "kept";
            map.cut(raw, from, to, got);
            ASSERT_EQ(got, "kept" + text.substr(from, to - from)) << from << " to " << to;
        }
    }
}

// A document read in two parts at once: the map of the bytes from a point on, built apart
// from that of the bytes before it, then joined to it, agrees with one map of the whole,
// wherever the point falls (between the two bytes of a pair, after a lone CR, past a NUL).
TEST(PositionMap, AgreesWhenBuiltInTwoPartsAndJoined)
{
    std::mt19937 random(17);
    const std::string alphabet = "ab #\r\n\r\n"s + '\0';
    for (int round = 0; round < 2000; ++round) {
        const tl::reader::kernels::Kernels &kernels =
            *tl::test::variants()[static_cast<std::size_t>(round) % tl::test::variants().size()];
        std::string raw(random() % 600, ' ');
        const std::size_t letters = round % 4 == 0 ? alphabet.size() : alphabet.size() - 1;
        for (char &c : raw)
            c = alphabet[random() % letters];
        const std::vector<char> exact(raw.begin(), raw.end());
        const std::string_view bytes(exact.data(), exact.size());
        // On 64-byte steps, as the parts of a scan are, or anywhere.
        const std::size_t split =
            round % 2 ? 64 * (random() % (raw.size() / 64 + 1)) : random() % (raw.size() + 1);
        const std::size_t block = round % 3 == 0 ? 1 + random() % 9 : 64 * (1 + random() % 4);
        const std::size_t piece = round % 2 ? 64 * (1 + random() % 3) : 1 + random() % 100;
        SCOPED_TRACE(testing::PrintToString(raw) + " parted at " + std::to_string(split) +
                     ", blocks of " + std::to_string(block) + ", pieces of " +
                     std::to_string(piece));
        PositionMap earlier(block, kernels);
        for (std::size_t at = 0; at < split; at += piece)
            earlier.append(bytes.substr(at, std::min(piece, split - at)));
        PositionMap later(split, split > 0 && raw[split - 1] == '\r', block, kernels);
        for (std::size_t at = split; at < raw.size(); at += piece)
            later.append(bytes.substr(at, piece));
        const PositionMap whole = mapOf(bytes, block, raw.size() + 1, kernels);
        const std::uint64_t told = earlier.join(std::move(later));
        if (raw.find('\0') >= split) {
            // The lone breaks before the later part; a lone CR right before it is its.
            const bool crTold =
                split > 0 && raw[split - 1] == '\r' && (split == raw.size() || raw[split] != '\n');
            ASSERT_EQ(split + told + crTold, whole.normalisedOf(bytes, split));
        }
        earlier.finish();
        expectAgrees(bytes, earlier, std::string(tl::test::normalised(raw).view()));
    }
}

// Letters and breaks, the breaks twice as likely, so that pairs and lone ones of both kinds
// come often.
std::string randomBreaks(std::mt19937 &random, std::size_t maxLength)
{
    const std::string alphabet = "ab\r\n\r\n";
    std::string raw(random() % maxLength, ' ');
    for (char &c : raw)
        c = alphabet[random() % alphabet.size()];
    return raw;
}

// The cursor a scan uses for its marks, asked in order, some offsets close together and some
// far apart, gives what a lookup of each gives.
TEST(PositionMap, CursorAgreesWithLookups)
{
    std::mt19937 random(5);
    for (int round = 0; round < 500; ++round) {
        const tl::reader::kernels::Kernels &kernels =
            *tl::test::variants()[static_cast<std::size_t>(round) % tl::test::variants().size()];
        const std::string raw = randomBreaks(random, 2000);
        const std::vector<char> exact(raw.begin(), raw.end());
        const std::string_view bytes(exact.data(), exact.size());
        const PositionMap map = mapOf(bytes, 64 + random() % 200, 1 + random() % 500, kernels);
        PositionMap::Cursor cursor(map, bytes);
        for (std::uint64_t r = random() % 3; r <= raw.size();
             r += random() % (round % 2 ? 3 : 150)) {
            ASSERT_EQ(cursor.normalisedOf(r), map.normalisedOf(bytes, r))
                << testing::PrintToString(raw) << " at " << r;
        }
        ASSERT_EQ(cursor.normalisedOf(raw.size()), map.normalisedOf(bytes, raw.size()));
    }
}

// The cursor asked while the map is still being built, piece by piece, each time for offsets in
// the bytes taken so far.
TEST(PositionMap, CursorAgreesWhileTheMapGrows)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        const tl::reader::kernels::Kernels &kernels =
            *tl::test::variants()[static_cast<std::size_t>(round) % tl::test::variants().size()];
        const std::string raw = randomBreaks(random, 3000);
        const std::vector<char> exact(raw.begin(), raw.end());
        const std::string_view bytes(exact.data(), exact.size());
        const PositionMap whole = mapOf(bytes, 64, raw.size() + 1, kernels);
        // Pieces and blocks of whole 64-byte words, as a scan takes them, or of any size.
        const bool words = round % 3 != 0;
        const std::size_t block = words ? 64 * (1 + random() % 4) : 64 + random() % 200;
        PositionMap map(block, kernels);
        PositionMap::Cursor cursor(map, bytes);
        std::uint64_t next = 0;
        for (std::size_t at = 0; at < raw.size();) {
            const std::size_t piece = words ? 64 * (1 + random() % 6) : 1 + random() % 400;
            map.append(bytes.substr(at, piece));
            at = std::min(raw.size(), at + piece);
            for (; next < at; next += 1 + random() % (round % 2 ? 3 : 90))
                ASSERT_EQ(cursor.normalisedOf(next), whole.normalisedOf(bytes, next))
                    << testing::PrintToString(raw) << " at " << next;
        }
    }
}

// The one-step count over part of a block, with which a mark is placed, counts as the loop.
TEST(PositionMap, PartOfABlockCountsAsTheByteLoop)
{
    std::mt19937 random(17);
    for (const tl::reader::kernels::Kernels *kernels : tl::test::variants())
        for (int round = 0; round < 200; ++round) {
            std::string block = randomBreaks(random, 200);
            block.resize(64, '\n');
            for (std::size_t n = 0; n < 64; ++n)
                for (const bool crBefore : {false, true}) {
                    bool inBlock = crBefore;
                    bool inLoop = crBefore;
                    ASSERT_EQ(kernels->loneBreaksInBlock(block.data(), n, &inBlock),
                              kernels->loneBreaks(block.data(), n, &inLoop, nullptr, nullptr))
                        << testing::PrintToString(block) << " n " << n;
                    ASSERT_EQ(inBlock, inLoop) << testing::PrintToString(block) << " n " << n;
                }
        }
}

TEST(PositionMap, StopsTakingBytesAfterTheNul)
{
    PositionMap map(4);
    EXPECT_TRUE(map.append("ab\r"));
    EXPECT_FALSE(map.append("\ncd\0ef"s));
    EXPECT_FALSE(map.append("gh\n"));
    map.finish();
    const std::string raw = "ab\r\ncd";
    EXPECT_EQ(map.rawLength(), raw.size());
    std::string text;
    map.cut(raw, 0, map.normalisedLength(), text);
    EXPECT_EQ(text, "ab\r\ncd\r\n");
}

// One line of several blocks of the default size, without a break: every raw offset is its
// own normalised offset, and the text ends with the closing CR LF.
TEST(PositionMap, MapsOneHugeLine)
{
    std::string raw(5 * PositionMap::defaultBlockBytes + 123, 'x');
    for (std::size_t i = 0; i < raw.size(); i += 997)
        raw[i] = static_cast<char>('a' + i % 26);
    const PositionMap map = mapOf(raw, PositionMap::defaultBlockBytes, 65536);
    ASSERT_EQ(map.normalisedLength(), raw.size() + 2);
    for (std::uint64_t r : {std::uint64_t(0), std::uint64_t(PositionMap::defaultBlockBytes - 1),
                            std::uint64_t(PositionMap::defaultBlockBytes),
                            std::uint64_t(raw.size() - 1), std::uint64_t(raw.size())})
        EXPECT_EQ(map.normalisedOf(raw, r), r);
    EXPECT_EQ(map.rawOf(raw, raw.size() + 1), (PositionMap::RawPlace{raw.size(), 1}));
    std::string tail;
    map.cut(raw, raw.size() - 3, raw.size() + 2, tail);
    EXPECT_EQ(tail, raw.substr(raw.size() - 3) + "\r\n");
    std::string whole;
    map.cut(raw, 0, map.normalisedLength(), whole);
    EXPECT_EQ(whole, raw + "\r\n");
}

// Lone breaks all through several default blocks: the counts kept at the blocks' starts add
// up, and a place deep in the text is found the same as near its start.
TEST(PositionMap, CountsLoneBreaksAcrossManyBlocks)
{
    std::string raw;
    for (int i = 0; raw.size() < 3 * PositionMap::defaultBlockBytes; ++i)
        raw += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : i % 3 == 1 ? "\r" : "\r\n");
    const std::string text(tl::test::normalised(raw).view());
    for (std::size_t piece : {std::size_t(1000), raw.size()}) {
        const PositionMap map = mapOf(raw, PositionMap::defaultBlockBytes, piece);
        ASSERT_EQ(map.normalisedLength(), text.size());
        for (std::size_t r = 0; r < raw.size(); r += 101) {
            const std::uint64_t at = map.normalisedOf(raw, r);
            if (raw[r] != '\r' && raw[r] != '\n') {
                ASSERT_EQ(text[at], raw[r]) << "raw " << r;
            }
            ASSERT_EQ(map.normalisedOf(raw, map.rawOf(raw, at).offset), at) << "raw " << r;
        }
        std::string whole;
        map.cut(raw, 0, text.size(), whole);
        EXPECT_EQ(whole, text);
    }
}

} // namespace
