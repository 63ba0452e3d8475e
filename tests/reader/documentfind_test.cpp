/*
 * Tests DocumentFind and TitleFilter over an open ReaderState. DocumentFind counts the hits of a
 * FindPattern in each section and steps from hit to hit, while TitleFilter narrows the entries to
 * those whose titles hold a query. The fixtures open a document with the key "##" in a temporary
 * folder. Each hit carries its entry, a 1-based ordinal across the whole document, and a byte
 * range in the state's text. Stepping past either end wraps round, and only section text is
 * searched, never the text before the first heading or the keys.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "progress_sinks.h"
#include "reader/documentfind.h"
#include "reader/state.h"
#include "reader/titlefilter.h"
#include "tempdir.h"

namespace tl::test {
using namespace tl::reader;
namespace {

// Three sections, with "needle" also where no entry shows it: before the first heading.
constexpr std::string_view document = "Preface needle\n"
                                      "## One needle\n"
                                      "Needle in the body\n"
                                      "needle\n"
                                      "## Two\n"
                                      "nothing\n"
                                      "## Three NEEDLE\n"
                                      "the end needle";

class DocumentFindTest : public testing::Test {
protected:
    void SetUp() override
    {
        NoProgress sink;
        // The document is written with LF breaks, but its text has CR LF, as the "body\r\nneedle"
        // hit shows. The assertion guards every test that relies on three sections.
        state.open("##", dir.write("doc.txt", document), sink);
        ASSERT_EQ(state.entries(), 3u);
    }

    DocumentFind find(std::string_view query, bool wholeWords = false) const
    {
        // Builds the pattern in the state's encoding, so each test gives only the query and the
        // whole-word choice.
        return DocumentFind(state, FindPattern(query, state.encoding(), wholeWords));
    }

    std::string textOf(const DocumentFind::Found &found) const
    {
        return state.text().cut(found.hit.begin, found.hit.end);
    }

    // Where each hit lies: its entry and its ordinal, going forward from the first.
    std::vector<std::pair<std::size_t, std::uint64_t>> walk(const DocumentFind &f) const
    {
        std::vector<std::pair<std::size_t, std::uint64_t>> seen;
        std::optional<DocumentFind::Found> at = f.firstFrom(0);
        // The loop stops after total() steps because after() wraps from the last hit back to the
        // first and never runs out.
        for (std::uint64_t i = 0; at && i < f.total(); ++i, at = f.after(*at)) {
            seen.emplace_back(at->entry, at->ordinal);
            std::string text = textOf(*at);
            // Matching ignores case, so the hit's text is lowered before it is compared with
            // "needle".
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            EXPECT_EQ(text, "needle");
            // Every hit lies inside its entry's section.
            const tl::reader::SectionPlace section = state.sectionPlace(at->entry);
            EXPECT_GE(at->hit.begin, section.from);
            EXPECT_LE(at->hit.end, section.to);
        }
        return seen;
    }

    TempDir dir;
    ReaderState state;
};

TEST_F(DocumentFindTest, CountsTheHitsOfEachSection)
{
    const DocumentFind f = find("needle");
    EXPECT_EQ(f.total(), 5u);
    // Section 0 holds "One needle", "Needle in the body" and "needle", three hits. The needle in
    // the preface belongs to no section and is not counted.
    EXPECT_EQ(f.hitsIn(0), 3u);
    EXPECT_EQ(f.hitsIn(1), 0u);
    EXPECT_EQ(f.hitsIn(2), 2u); // the last one at the very end of the document
    // An entry past the last one counts zero hits rather than failing.
    EXPECT_EQ(f.hitsIn(3), 0u); // past the entries
    EXPECT_EQ(f.entriesWithHits(), (std::vector<std::uint32_t>{0, 2}));
}

TEST_F(DocumentFindTest, GoesFromHitToHitAndRound)
{
    const DocumentFind f = find("needle");
    using Seen = std::vector<std::pair<std::size_t, std::uint64_t>>;
    // Ordinals run from 1 to 5 across the document, so section 2's hits are numbers 4 and 5.
    EXPECT_EQ(walk(f), (Seen{{0, 1}, {0, 2}, {0, 3}, {2, 4}, {2, 5}}));

    const std::optional<DocumentFind::Found> first = f.firstFrom(0);
    ASSERT_TRUE(first);
    const std::optional<DocumentFind::Found> last = f.before(*first); // round to the end
    ASSERT_TRUE(last);
    EXPECT_EQ(last->entry, 2u);
    EXPECT_EQ(last->ordinal, 5u);
    // The document has no final line break, yet its text ends in CR LF, so the last hit ends two
    // bytes before the end.
    EXPECT_EQ(last->hit.end, state.textLength() - 2); // before the final CR LF
    EXPECT_EQ(f.after(*last), first);
    // Walks back from ordinal 5 to 1, checking at each step that before() and after() undo each
    // other.
    for (std::optional<DocumentFind::Found> at = last; at && at->ordinal > 1;) {
        const std::optional<DocumentFind::Found> earlier = f.before(*at);
        ASSERT_TRUE(earlier);
        EXPECT_EQ(earlier->ordinal, at->ordinal - 1);
        EXPECT_EQ(f.after(*earlier), at);
        at = earlier;
    }
}

TEST_F(DocumentFindTest, StartsFromASectionEitherWay)
{
    const DocumentFind f = find("needle");
    const auto ordinal = [](const std::optional<DocumentFind::Found> &found) {
        return found ? found->ordinal : 0;
    };
    // From section 1, which has no hits, firstFrom moves on to section 2's first hit. From 3, past
    // the last entry, it wraps to ordinal 1. lastUpTo searches backward, so from 1 it takes
    // section 0's last hit, ordinal 3.
    EXPECT_EQ(ordinal(f.firstFrom(1)), 4u); // the next section with hits
    EXPECT_EQ(ordinal(f.firstFrom(3)), 1u); // round to the first
    EXPECT_EQ(ordinal(f.lastUpTo(1)), 3u);  // the last hit of the one before
    EXPECT_EQ(ordinal(f.lastUpTo(2)), 5u);
    const DocumentFind later = find("nothing");
    // "nothing" has its only hit in section 1, so looking back from section 0 wraps round to it.
    EXPECT_EQ(ordinal(later.lastUpTo(0)), 1u); // round to the last
}

TEST_F(DocumentFindTest, OnlyWhatTheSectionsShowIsSearched)
{
    EXPECT_EQ(find("preface").total(), 0u);    // before the first heading
    EXPECT_EQ(find("##").total(), 0u);         // the keys
    EXPECT_EQ(find("needle two").total(), 0u); // from one section into the next
    EXPECT_EQ(find("one").total(), 1u);        // a heading's text begins its section
}

TEST_F(DocumentFindTest, PhraseAcrossALineBreakOrAsWholeWords)
{
    // A space in the query matches the CR LF between two lines, and case is ignored. With whole
    // words, "need" inside "needle" no longer counts.
    const DocumentFind phrase = find("BODY needle");
    EXPECT_EQ(phrase.total(), 1u);
    const std::optional<DocumentFind::Found> hit = phrase.firstFrom(0);
    ASSERT_TRUE(hit);
    EXPECT_EQ(textOf(*hit), "body\r\nneedle");
    EXPECT_EQ(find("need", true).total(), 0u);
    EXPECT_EQ(find("needle", true).total(), 5u);
}

TEST_F(DocumentFindTest, NoHits)
{
    // An empty query finds nothing, just like an absent word.
    for (const DocumentFind &f : {find("absent"), find("")}) {
        EXPECT_EQ(f.total(), 0u);
        EXPECT_TRUE(f.entriesWithHits().empty());
        EXPECT_EQ(f.firstFrom(0), std::nullopt);
        EXPECT_EQ(f.lastUpTo(2), std::nullopt);
    }
}

// Shift_JIS, whose characters may end in an ASCII letter: "\x83\x41" is a katakana, not "A".
TEST(DocumentFind, HitsBeginWhereCharactersDoInCountsStepsAndTitles)
{
    TempDir dir;
    ReaderState state;
    NoProgress sink;
    state.open("##",
               dir.write("doc.txt", "## \x83\x41\n\x83\x41 a\n"
                                    "## b\n\x83\x41\x83\x41\n"
                                    "## c A\n"),
               sink, TextEncoding::ShiftJis);
    ASSERT_EQ(state.entries(), 3u);
    // Only two hits count: the " a" in section 0 and the "A" in section 2. Bytes equal to 'A' that
    // end other characters are skipped.
    const DocumentFind f(state, FindPattern("a", state.encoding()));
    EXPECT_EQ(f.total(), 2u);
    EXPECT_EQ(f.entriesWithHits(), (std::vector<std::uint32_t>{0, 2}));
    EXPECT_EQ(f.hitsIn(1), 0u);
    std::vector<std::size_t> stepped;
    // With two hits, the third step must wrap back to the first; the size bound keeps the loop
    // from running on.
    for (std::optional<DocumentFind::Found> at = f.firstFrom(0); at && stepped.size() < 3;
         at = f.after(*at)) {
        stepped.push_back(at->hit.begin);
        // OR-ing with 0x20 folds 'A' into 'a', so each hit must begin on a real letter a of either
        // case.
        EXPECT_EQ(state.text().cut(at->hit.begin, at->hit.begin + 1)[0] | 0x20, 'a');
    }
    EXPECT_EQ(stepped.size(), 3u); // round to the first again
    EXPECT_EQ(stepped.front(), stepped.back());
    // Section 1 has no hits, so lastUpTo(1) goes back to section 0's hit, the same one the
    // stepping began with.
    const std::optional<DocumentFind::Found> last = f.lastUpTo(1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->hit.begin, stepped.front());
    TitleFilter titles(state);
    // The title filter respects the same character boundaries: entry 0's title matches nothing,
    // and only "c A" in entry 2 does.
    EXPECT_EQ(*titles.narrow("a"), (std::vector<std::uint32_t>{2}));
}

TEST(DocumentFind, NothingOpenHasNoHits)
{
    const ReaderState state;
    // A ReaderState that was never opened has no entries, so nothing is found.
    const DocumentFind f(state, FindPattern("a", TextEncoding::Utf8));
    EXPECT_EQ(f.total(), 0u);
    EXPECT_EQ(f.firstFrom(0), std::nullopt);
}

class TitleFilterTest : public testing::Test {
protected:
    void SetUp() override
    {
        NoProgress sink;
        // There are seven titles, and the last is empty because nothing follows its key.
        state.open("##",
                   dir.write("doc.txt", "## Alpha\n## beta\n## ALPHABET\n## Gamma ray\n"
                                        "## \xCE\xA9mega\n## omega\n## \n"),
                   sink);
        ASSERT_EQ(state.entries(), 7u);
    }

    TempDir dir;
    ReaderState state;
};

using Entries = std::vector<std::uint32_t>;

TEST_F(TitleFilterTest, NarrowsAsTheQueryIsTypedAndWidensAsItIsErased)
{
    TitleFilter filter(state);
    // A query need not extend the one before it. From "alphab" back to "alp" the filter widens
    // again, and from "alpx" to "m" it starts over. Case is folded for Greek too: the lowercase
    // omega matches entry 4's capital but not the Latin "omega".
    const std::pair<std::string, Entries> steps[] = {
        {"a", {0, 1, 2, 3, 4, 5}},
        {"al", {0, 2}},
        {"alp", {0, 2}},
        {"alphab", {2}},
        {"alp", {0, 2}},
        {"ALP", {0, 2}},
        {"alpx", {}},
        {"m", {3, 4, 5}},
        {"a r", {3}},
        {"\xCF\x89", {4}}, // omega, the letter
    };
    for (const auto &[query, expected] : steps) {
        const Entries *narrowed = filter.narrow(query);
        ASSERT_NE(narrowed, nullptr) << query;
        EXPECT_EQ(*narrowed, expected) << query;
        // The same as a filter that starts afresh.
        TitleFilter fresh(state);
        // The filter narrowed step by step must agree with a fresh filter given the whole query at
        // once.
        EXPECT_EQ(*fresh.narrow(query), expected) << query;
    }
    // An empty query gives nullptr, which means every entry is kept, rather than a list of all
    // seven.
    EXPECT_EQ(filter.narrow(""), nullptr); // every entry
    // "BET" matches both "beta" and "ALPHABET".
    EXPECT_EQ(*filter.narrow("BET"), (Entries{1, 2}));
}

TEST_F(TitleFilterTest, TitlesOnlyNotTheirKeys)
{
    TitleFilter filter(state);
    EXPECT_EQ(*filter.narrow("#"), Entries{});
    // Entry 6's title is empty because spaces after the key are dropped, so only the space inside
    // "Gamma ray" matches.
    EXPECT_EQ(*filter.narrow(" "), (Entries{3})); // "Gamma ray"; leading spaces are not kept
}

TEST(TitleFilter, NothingOpen)
{
    const ReaderState state;
    TitleFilter filter(state);
    // With nothing open, a query gives a list that exists but is empty, while an empty query still
    // gives nullptr.
    EXPECT_EQ(*filter.narrow("a"), Entries{});
    EXPECT_EQ(filter.narrow(""), nullptr);
}

} // namespace
} // namespace tl::test
