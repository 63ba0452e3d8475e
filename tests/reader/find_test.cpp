/*
 * Checks the reader's text search. Each FindPattern is built from a query, an encoding and a
 * whole-words flag, and is run on every find-kernel variant the processor offers. The
 * parameterized cases call next (through hitsOf), count, occursIn, lastBefore and
 * eachStretchWithHits on the same text, and every one must report the same hits. The remaining
 * tests cover stretch bounds, resuming after a hit, stepping back before one, and patterns that
 * find nothing. They also compare random ASCII texts against a position-by-position reference, run
 * the raw candidate loop of each kernel whole and in small batches, and check the simple
 * case-folding table.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "reader/casefold.h"
#include "reader/findkernels.h"
#include "reader/findpattern.h"

using namespace std::string_literals;

namespace tl::test {
using namespace tl::reader;
namespace {

// Every instruction-set variant of the find loop this processor runs, the baseline first.
const std::vector<const kernels::FindKernels *> &findVariants()
{
    // The static local calls availableFind once, and every test iterates the same list by
    // reference.
    static const std::vector<const kernels::FindKernels *> all = kernels::availableFind();
    return all;
}

using Hits = std::vector<std::pair<std::size_t, std::size_t>>;

// Resumes next from each hit's end until it returns nothing, so hits come back in text order and
// never overlap. For example, "aa" in "aaaaa": start 0 gives {0,2}, start 2 gives {2,4}, and start
// 4 finds nothing.
Hits hitsOf(const FindPattern &pattern, std::string_view text, std::size_t from, std::size_t to)
{
    Hits hits;
    for (std::size_t start = from;;) {
        // from and to bound the stretch searched, and start is where this call resumes inside it.
        const std::optional<Hit> hit = pattern.next(text, from, to, start);
        if (!hit)
            return hits;
        hits.emplace_back(hit->begin, hit->end);
        start = hit->end;
    }
}

// Expected hits are half-open [begin, end) byte offsets into text, and name becomes the generated
// test name.
struct PatternCase {
    std::string_view name;
    std::string text;
    std::string query;
    Hits hits;
    // By default a case is a plain case-insensitive search in UTF-8.
    bool wholeWords = false;
    TextEncoding encoding = TextEncoding::Utf8;
};

using tl::test::cases::PrintTo;

class FindPatternTest : public testing::TestWithParam<PatternCase> {};

// Within each variant, count must equal the number of hits, occursIn must be true exactly when
// there is a hit, and lastBefore from the text's end must return the final expected hit.
TEST_P(FindPatternTest, FindsTheHitsInOrderWithoutOverlap)
{
    const PatternCase &c = GetParam();
    for (std::size_t v = 0; v < findVariants().size(); ++v) {
        // Tags every failure below with the index of the kernel variant that produced it.
        SCOPED_TRACE("variant " + std::to_string(v));
        const FindPattern pattern(c.query, c.encoding, c.wholeWords, *findVariants()[v]);
        EXPECT_EQ(hitsOf(pattern, c.text, 0, c.text.size()), c.hits);
        EXPECT_EQ(pattern.count(c.text, 0, c.text.size()), c.hits.size());
        EXPECT_EQ(pattern.occursIn(c.text, 0, c.text.size()), !c.hits.empty());
        // Putting the limit at text.size() makes lastBefore search backward over the whole text.
        const std::optional<Hit> last = pattern.lastBefore(c.text, 0, c.text.size(), c.text.size());
        EXPECT_EQ(last.has_value(), !c.hits.empty());
        if (last && !c.hits.empty()) {
            EXPECT_EQ(std::make_pair(last->begin, last->end), c.hits.back());
        }
        // Counting section by section takes the same hits.
        std::uint64_t counted = 0;
        // Asks for one section whose stretch is the whole text, so the single count the callback
        // reports must equal the number of expected hits.
        pattern.eachStretchWithHits(
            c.text, 1,
            [&c](std::size_t) {
                return Stretch{0, c.text.size()};
            },
            false, [&counted](std::size_t, std::uint64_t hits) { counted = hits; });
        EXPECT_EQ(counted, c.hits.size());
    }
}

// Offsets are bytes, so a character in a multibyte encoding spans several of them. A white-space
// run in the query matches one or more white-space bytes: "word " in "word \r\n next" spans 0..8,
// taking the space, CR, LF and space. Non-overlap leaves the last "a" of "aaaaa" unmatched, and
// "aba" in "ababa" is taken only at 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindPatternTest,
    testing::Values(
        PatternCase{"no_hit", "nothing here\r\n", "absent", {}},
        PatternCase{"one_hit", "a needle here\r\n", "needle", {{2, 8}}},
        PatternCase{"hit_at_the_start", "needle\r\n", "needle", {{0, 6}}},
        PatternCase{"hit_at_the_very_end", "the end", "end", {{4, 7}}},
        PatternCase{"one_byte_hit_at_the_very_end", "abc", "c", {{2, 3}}},
        PatternCase{
            "case_ignored_in_ascii", "Hello hELLO hello", "HeLLo", {{0, 5}, {6, 11}, {12, 17}}},
        PatternCase{"hits_never_overlap", "aaaaa", "aa", {{0, 2}, {2, 4}}},
        PatternCase{"overlapping_phrase_taken_once", "ababa", "aba", {{0, 3}}},
        PatternCase{"text_of_the_first_byte", std::string(200, 'a') + "ab", "ab", {{200, 202}}},
        PatternCase{"punctuation_matches_itself_only", "a@b a`b", "a@b", {{0, 3}}},
        // White space in the query stands for any run of it, line breaks included.
        PatternCase{
            "phrase_across_a_line_break", "the quick\r\nbrown fox", "quick brown", {{4, 16}}},
        PatternCase{"phrase_across_spaces_and_tabs", "quick \t  brown", "quick brown", {{0, 14}}},
        PatternCase{"space_needs_white_space", "quickbrown", "quick brown", {}},
        PatternCase{"runs_in_the_query_are_one", "a b", "a  \t b", {{0, 3}}},
        PatternCase{"trailing_space_takes_the_run", "word \r\n next", "word ", {{0, 8}}},
        PatternCase{"leading_space", "x  y", " y", {{1, 4}}},
        PatternCase{"blank_line_between", "end.\r\n\r\nNext", ". next", {{3, 12}}},
        // UTF-8: Unicode's simple case folding, one character for one.
        PatternCase{"utf8_accents", "Caf\xC3\xA9 CAF\xC3\x89", "caf\xC3\xA9", {{0, 5}, {6, 11}}},
        PatternCase{"utf8_cyrillic_with_lead_bytes_that_differ",
                    "\xD0\xA0\xD0\xBE\xD0\xBC \xD1\x80\xD0\x9E\xD0\x9C",
                    "\xD1\x80\xD0\xBE\xD0\xBC",
                    {{0, 6}, {7, 13}}},
        PatternCase{"greek_final_sigma",
                    "\xCF\x82 \xCE\xA3 \xCF\x83",
                    "\xCF\x83",
                    {{0, 2}, {3, 5}, {6, 8}}},
        PatternCase{"kelvin_sign_and_long_s", "\xE2\x84\xAA \xC5\xBF k s", "k", {{0, 3}, {7, 8}}},
        PatternCase{"long_s_is_s", "\xC5\xBF s S", "S", {{0, 2}, {3, 4}, {5, 6}}},
        PatternCase{"sharp_s_stays_one_character",
                    "stra\xC3\x9F"
                    "e strasse",
                    "stra\xC3\x9F"
                    "e",
                    {{0, 7}}},
        PatternCase{"byte_that_is_no_utf8_finds_itself", "\xE2\x82\xAC", "\x82", {{1, 2}}},
        // One byte per character: the query's characters as the encoding writes them.
        PatternCase{"latin1_accents",
                    "caf\xE9 CAF\xC9",
                    "caf\xC3\xA9",
                    {{0, 4}, {5, 9}},
                    false,
                    TextEncoding::Latin1},
        PatternCase{"latin1_cannot_write_the_euro",
                    "5 \x80",
                    "\xE2\x82\xAC",
                    {},
                    false,
                    TextEncoding::Latin1},
        // A code page's letters, capitals and small ones alike; one it lacks finds nothing.
        PatternCase{"windows1251_cyrillic",
                    "\xC4\xEE\xEC \xE4\xEE\xEC",
                    "\xD0\xB4\xD0\xBE\xD0\xBC",
                    {{0, 3}, {4, 7}},
                    false,
                    TextEncoding::Windows1251},
        PatternCase{"koi8r_cyrillic_any_case",
                    "\xE4\xEF\xED \xC4\xCF\xCD \xE4\xCF\xCD",
                    "\xD0\xB4\xD0\x9E\xD0\x9C",
                    {{0, 3}, {4, 7}, {8, 11}},
                    false,
                    TextEncoding::Koi8R},
        PatternCase{"windows1251_yo_any_case",
                    "\xA8\xEB\xEA\xE0 \xB8\xEB\xEA\xE0 \xA8\xCB\xCA\xC0",
                    "\xD1\x91\xD0\x9B\xD0\x9A\xD0\xB0",
                    {{0, 4}, {5, 9}, {10, 14}},
                    false,
                    TextEncoding::Windows1251},
        PatternCase{"windows1251_cannot_write_greek",
                    "\xC4\xEE\xEC ?",
                    "\xCE\xA9",
                    {},
                    false,
                    TextEncoding::Windows1251},
        // Where a character takes two bytes or more, a hit begins where a character does, not
        // at the second half of one.
        PatternCase{"shift_jis_letter_as_second_byte",
                    "\x83\x41 a \x83\x41",
                    "A",
                    {{3, 4}},
                    false,
                    TextEncoding::ShiftJis},
        PatternCase{"shift_jis_kanji_after_a_half",
                    "\x83\x95\x5C \x95\x5C",
                    "\xE8\xA1\xA8",
                    {{4, 6}},
                    false,
                    TextEncoding::ShiftJis},
        PatternCase{"euc_kr_across_two_characters",
                    "\xC7\xB0\xB0\xA1 \xB0\xB0",
                    "\xEA\xB0\x99",
                    {{5, 7}},
                    false,
                    TextEncoding::EucKr},
        PatternCase{"gb18030_digit_inside_four_bytes",
                    "\x81\x30\x81\x30 0",
                    "0",
                    {{5, 6}},
                    false,
                    TextEncoding::Gb18030},
        PatternCase{"big5_letter_as_second_byte",
                    "\xA4\x61"
                    "a",
                    "a",
                    {{2, 3}},
                    false,
                    TextEncoding::Big5},
        PatternCase{"euc_jp_across_two_characters",
                    "\xA4\xA2\xA4\xA4 \xA2\xA4",
                    "\xE2\x96\xB3",
                    {{5, 7}},
                    false,
                    TextEncoding::EucJp},
        // Not as the bytes of its UTF-8 either: here they are two half-width katakana.
        PatternCase{"shift_jis_cannot_write_e_acute",
                    "x\xC3\xA9",
                    "\xC3\xA9",
                    {},
                    false,
                    TextEncoding::ShiftJis},
        // Whole words: word characters of any script, and "_".
        PatternCase{
            "whole_words", "cat concat cat_ cat. (cat)", "cat", {{0, 3}, {16, 19}, {22, 25}}, true},
        PatternCase{"whole_words_utf8",
                    "\xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB8\xD0\xBA \xD0\x94\xD0\x9E\xD0\x9C",
                    "\xD0\xB4\xD0\xBE\xD0\xBC",
                    {{11, 17}},
                    true},
        PatternCase{"whole_words_latin1", "caf\xE9 cafe", "caf", {}, true, TextEncoding::Latin1},
        // A code page's letters are judged as the page writes them, not as Latin-1 would.
        PatternCase{"whole_words_koi8r",
                    "\xD7\xCF\xC4\xC1 \xB5\xCF\xC4\xC1 \xCF\xC4\xC1",
                    "\xD0\xBE\xD0\xB4\xD0\xB0",
                    {{6, 9}, {10, 13}},
                    true,
                    TextEncoding::Koi8R},
        PatternCase{"whole_words_windows1251",
                    "\xB8\xE6 \xE6",
                    "\xD0\xB6",
                    {{3, 4}},
                    true,
                    TextEncoding::Windows1251},
        PatternCase{"whole_words_windows1252",
                    "\x9C"
                    "uvre uvre",
                    "uvre",
                    {{6, 10}},
                    true,
                    TextEncoding::Windows1252},
        PatternCase{"whole_words_iso8859_7",
                    "\xB6\xE1 \xE1",
                    "\xCE\xB1",
                    {{3, 4}},
                    true,
                    TextEncoding::Iso8859_7},
        PatternCase{"whole_words_shift_jis",
                    "\x95\x5C"
                    "a a a\x95\x5C",
                    "a",
                    {{4, 5}},
                    true,
                    TextEncoding::ShiftJis},
        PatternCase{"whole_words_gb18030_four_bytes",
                    "\x81\x30\x89\x38"
                    "a \x81\x30\x84\x38"
                    "a",
                    "a",
                    {{10, 11}},
                    true,
                    TextEncoding::Gb18030},
        // Punctuation of other scripts ends a word; a combining accent does not.
        PatternCase{"whole_word_before_an_arabic_comma",
                    "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8\xD8\x8C \xD9\x83\xD8\xAA\xD8\xA8",
                    "\xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8",
                    {{0, 8}},
                    true},
        PatternCase{
            "whole_word_before_a_greek_question_mark", "cat\xCD\xBE", "cat", {{0, 3}}, true},
        PatternCase{"whole_word_goes_on_with_a_combining_accent", "cafe\xCC\x81", "cafe", {}, true},
        PatternCase{"whole_word_edges_that_are_not_letters",
                    "c++ c++x xc++",
                    "c++",
                    {{0, 3}, {4, 7}},
                    true},
        PatternCase{"whole_word_at_both_ends_of_the_text", "word", "word", {{0, 4}}, true},
        PatternCase{"whole_word_after_a_rejected_one", "ab ab", "ab", {{0, 2}, {3, 5}}, true},
        PatternCase{"whole_word_phrase_across_a_break", "big\r\ncat", "big cat", {{0, 8}}, true},
        PatternCase{"empty_query", "text", "", {}}, PatternCase{"empty_text", "", "a", {}},
        PatternCase{"query_longer_than_the_text", "ab", "abc", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// The stretch [from, to) limits both where a hit may lie and what the whole-word test may look at.
TEST(FindPattern, StretchBoundsTheHitsAndTheirWords)
{
    // Offsets in this text: "cat" lies at 1..4, 5..8 and 9..12, with "x" at 0 and 12.
    const std::string text = "xcat cat catx";
    const FindPattern words("cat", TextEncoding::Utf8, true);
    // The stretch's edges stand for no character: "cat" in "x|cat" is a whole word.
    EXPECT_EQ(hitsOf(words, text, 1, 9), (Hits{{1, 4}, {5, 8}}));
    // A hit must end inside the stretch.
    EXPECT_EQ(hitsOf(FindPattern("cat", TextEncoding::Utf8), text, 0, 7), (Hits{{1, 4}}));
    // A run of white space stops at the stretch's end.
    const FindPattern trailing("cat ", TextEncoding::Utf8);
    // The run after "cat" would reach 6, but with the stretch ending at 5 the hit becomes {0,5}.
    EXPECT_EQ(hitsOf(trailing, "cat   x", 0, 5), (Hits{{0, 5}}));
}

// Text offsets: "one" begins at 0, 8 and 16, and the text size is 19.
TEST(FindPattern, GoesOnFromAHitAndBackBeforeOne)
{
    const std::string text = "one two one two one";
    const FindPattern pattern("one", TextEncoding::Utf8);
    // Starting at 3 skips the hit at 0 and lands on the next one, at 8.
    const std::optional<Hit> second = pattern.next(text, 0, text.size(), 3);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (Hit{8, 11}));
    // The hit that begins at the limit 8 is not counted, so lastBefore returns the one at 0.
    EXPECT_EQ(pattern.lastBefore(text, 0, text.size(), 8), (Hit{0, 3}));
    EXPECT_EQ(pattern.lastBefore(text, 0, text.size(), 0), std::nullopt);
    // Starting at 17 lies past the last hit's begin at 16, so nothing remains.
    EXPECT_EQ(pattern.next(text, 0, text.size(), 17), std::nullopt);
}

TEST(FindPattern, NothingToFind)
{
    // findsNothing holds for a default pattern, an empty query and a query the encoding cannot
    // write; a lone space still matches a white-space run.
    EXPECT_TRUE(FindPattern().findsNothing());
    EXPECT_TRUE(FindPattern("", TextEncoding::Utf8).findsNothing());
    EXPECT_TRUE(FindPattern("\xE2\x82\xAC", TextEncoding::Latin1).findsNothing());
    EXPECT_FALSE(FindPattern(" ", TextEncoding::Utf8).findsNothing());
    EXPECT_EQ(FindPattern().count("abc", 0, 3), 0u);
}

// The obvious reading of the rules, one position after the other, for ASCII texts.
Hits naiveHits(std::string_view text, std::size_t from, std::size_t to, std::string_view query,
               bool wholeWords)
{
    // ASCII white space: space plus tab through carriage return, which includes LF, VT and FF.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    // Word bytes for the whole-word rule are ASCII letters, digits and underscore.
    const auto word = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    };
    const auto lower = [](char c) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    Hits hits;
    if (query.empty())
        return hits;
    // After a match the loop jumps to its end to keep hits apart; otherwise it moves on one byte.
    for (std::size_t at = from; at < to;) {
        std::size_t pos = at;
        bool ok = true;
        for (std::size_t q = 0; q < query.size() && ok;) {
            // A query run of white space needs at least one white-space byte in the text and then
            // takes all of that run, stopping at to.
            if (space(query[q])) {
                while (q < query.size() && space(query[q]))
                    ++q;
                ok = pos < to && space(text[pos]);
                while (pos < to && space(text[pos]))
                    ++pos;
            } else {
                // On a failed comparison ok turns false and the inner loop ends, so pos running
                // one past the end does no harm.
                ok = pos < to && lower(text[pos]) == lower(query[q]);
                ++pos;
                ++q;
            }
        }
        // An edge is only checked where the query's own end byte is a word byte, so "c++" is never
        // rejected for what follows its pluses.
        if (ok && wholeWords) {
            // Bytes before from count as no character, like the start of the text.
            if (word(query.front()) && at > from && word(text[at - 1]))
                ok = false;
            if (word(query.back()) && pos < to && word(text[pos]))
                ok = false;
        }
        if (ok) {
            hits.emplace_back(at, pos);
            at = pos;
        } else {
            ++at;
        }
    }
    return hits;
}

// Random texts of a few letters in both cases, spaces and line breaks, in stretches that
// begin and end anywhere, against the obvious reading: the block loops, their edges and the
// ends of the stretches.
TEST(FindPattern, AgreesWithTheObviousReadingOnRandomTexts)
{
    // The fixed seed makes every round reproducible.
    std::mt19937 random(20240611);
    // Two letters in both cases, space, CR, LF and underscore, so queries meet case folding,
    // white-space runs and word edges.
    const std::string letters = "aAbB \r\n_";
    // Draws uniformly from 0 to n, both ends included.
    const auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n)(random);
    };
    for (int round = 0; round < 400; ++round) {
        std::string text(pick(300), ' ');
        for (char &c : text)
            c = letters[pick(letters.size() - 1)];
        // Queries are 1 to 5 bytes long and may be all white space.
        std::string query(1 + pick(4), ' ');
        for (char &c : query)
            c = letters[pick(letters.size() - 1)];
        // from falls in the first quarter and to in the last, so both stretch edges cut the text
        // at random places.
        const std::size_t from = pick(text.size() / 4);
        const std::size_t to = text.size() - pick(text.size() / 4);
        // Odd rounds search for whole words.
        const bool wholeWords = round % 2 == 1;
        const Hits expected = naiveHits(text, from, to, query, wholeWords);
        for (std::size_t v = 0; v < findVariants().size(); ++v) {
            const FindPattern pattern(query, TextEncoding::Utf8, wholeWords, *findVariants()[v]);
            // ASSERT stops the test at the first mismatch and prints the query, the text and the
            // stretch to reproduce it.
            ASSERT_EQ(hitsOf(pattern, text, from, to), expected)
                << "variant " << v << " query \"" << query << "\" text \"" << text << "\" " << from
                << "-" << to;
        }
    }
}

// The byte loop on its own: every position that passes, in order, whether taken all at once
// or a few at a time, and never a byte read past the text (the sanitizer build watches).
TEST(FindKernels, CandidatesAllAtOnceOrAFewAtATime)
{
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        const std::size_t size = 1 + random() % 400;
        const std::unique_ptr<char[]> text(new char[size]); // exactly as long as the text
        for (std::size_t i = 0; i < size; ++i)
            text[i] = "abAB\r\n"[random() % 6];
        kernels::CandidateFilter filter;
        // As the expected loop below reads the filter, the first pair passes 'a' in any case
        // followed by exactly 'b', and the second passes a lone CR.
        filter.pairs[0] = {'a', 0x20, 'b', 0};
        filter.pairs[1] = {'\r', 0, 0xFF, 0xFF};
        filter.pairCount = 2;
        // Odd rounds add a third test, 'b' in any case two bytes after the position; size > 3
        // keeps last non-negative.
        if (round % 2 && size > 3) {
            filter.lastOffset = 2;
            filter.last = 'b';
            filter.lastMask = 0x20;
        }
        // last is the final position whose check at lastOffset stays inside the text. For example,
        // size 10 with offset 2 gives 7, and 7+2 is byte 9.
        const std::size_t last = size - 1 - filter.lastOffset;
        std::vector<std::size_t> expected;
        for (std::size_t p = 0; p <= last; ++p) {
            const auto is = [&](std::size_t at, char c, bool anyCase) {
                return at < size && (anyCase ? (text[at] | 0x20) == c : text[at] == c);
            };
            // is() fails past the text's end, so a pair starting at the final byte cannot pass.
            const bool pair = (is(p, 'a', true) && is(p + 1, 'b', false)) || is(p, '\r', false);
            if (pair && (filter.lastOffset == 0 || is(p + 2, 'b', true)))
                expected.push_back(p);
        }
        for (std::size_t v = 0; v < findVariants().size(); ++v) {
            // A batch of 1000 takes every candidate at once, since size is at most 400. A batch of
            // 3 forces resuming through from between calls.
            for (std::size_t batch : {std::size_t(1000), std::size_t(3)}) {
                std::vector<std::size_t> got;
                std::size_t out[1000];
                // from is passed by pointer so candidates can advance it, and the next call
                // resumes after the positions already returned.
                for (std::size_t from = 0; from <= last;) {
                    const std::size_t n = findVariants()[v]->candidates(text.get(), size, &from,
                                                                        last, filter, out, batch);
                    got.insert(got.end(), out, out + n);
                    // A short batch means the range is exhausted. A full batch that ended exactly
                    // at last leads to one more call returning 0.
                    if (n < batch)
                        break;
                }
                ASSERT_EQ(got, expected) << "variant " << v << " batch " << batch;
            }
        }
    }
}

TEST(CaseFolding, OneCharacterForOne)
{
    // Each code point folds to exactly one code point; those without a one-character simple fold,
    // such as U+00DF, map to themselves.
    const std::pair<char32_t, char32_t> table[] = {
        {U'A', U'a'},           {U'z', U'z'},           {U'\u00C9', U'\u00E9'},
        {U'\u00DF', U'\u00DF'}, {U'\u1E9E', U'\u00DF'}, {U'\u03A3', U'\u03C3'},
        {U'\u03C2', U'\u03C3'}, {U'\u0130', U'\u0130'}, {U'\u212A', U'k'},
        {U'\u017F', U's'},      {U'\u0416', U'\u0436'}, {U'1', U'1'},
    };
    for (const auto &[c, folded] : table)
        EXPECT_EQ(foldCase(c), folded) << std::hex << unsigned(c);
    // caseVariants gives every code point that folds together with the argument, in ascending code
    // point order in these cases, including the argument itself.
    EXPECT_EQ(caseVariants(U'k'), (std::vector<char32_t>{U'K', U'k', U'\u212A'}));
    EXPECT_EQ(caseVariants(U'\u03C2'), (std::vector<char32_t>{U'\u03A3', U'\u03C2', U'\u03C3'}));
    EXPECT_EQ(caseVariants(U'7'), (std::vector<char32_t>{U'7'}));
}

} // namespace
} // namespace tl::test
