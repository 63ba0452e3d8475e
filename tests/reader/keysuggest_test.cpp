#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "common/error.h"
#include "common/messages.h"
#include "error_of.h"
#include "reader/keysuggest.h"
#include "reader/state.h"
#include "tempdir.h"

namespace tl::test {
using namespace tl::reader;
namespace {

// A line of running text, longer than any heading here.
const std::string prose =
    "and so the long day went on, one quiet hour after another, until evening came.\n";

std::string paragraphs(int lines)
{
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += prose;
    return text;
}

// `count` headings, each `marker` and a title, with running text between them.
std::string headed(const std::string &marker, int count, int linesBetween = 3)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += marker + "Part number " + std::to_string(i) + "\n" + paragraphs(linesBetween);
    return text;
}

// `days` entries of a diary: a heading about as long as the lines under it, a blank line, then
// a list.
std::string almanac(int days)
{
    std::string text;
    for (int day = 1; day <= days; ++day)
        text += "== January " + std::to_string(day) + ": Weather over the hill path\n\n" +
                "A hard frost whitens the grass until ten.\n" +
                "- Turn the compost heap and cover it.\n- Plant garlic in well-drained ground.\n\n";
    return text;
}

struct SuggestCase {
    const char *name;
    std::string text;
    std::vector<KeySuggestion> keys;
};
using tl::test::cases::PrintTo;

std::vector<SuggestCase> suggestCases()
{
    return {
        {"hashes_of_markdown", "# Notes\n" + headed("## ", 5), {{"##", 5}}},
        {"chapter_words", "CONTENTS\n\n" + headed("Chapter ", 4), {{"Chapter ", 4}}},
        {"paragraph_sign_without_space", headed("\xC2\xA7", 3), {{"\xC2\xA7", 3}}},
        {"cyrillic_word",
         headed("\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 ", 3),
         {{"\xD0\x93\xD0\xBB\xD0\xB0\xD0\xB2\xD0\xB0 ", 3}}},
        {"indented_headings", headed("   * ", 3), {{"*", 3}}},
        // "##" marks the "###" lines as well, so it gives more headings and comes first.
        {"two_levels",
         "## One\n" + headed("### ", 3) + "## Two\n" + headed("### ", 2),
         {{"##", 7}, {"###", 5}}},
        // Counted as the scan counts: a line holding the key inside its text is a mark too.
        {"key_inside_a_line_counts",
         headed("## ", 4) + "a line that talks about ## in passing, in the middle of the text.\n",
         {{"##", 5}}},
        {"crlf_line_breaks",
         "== One\r\n" + prose + prose + "== Two\r\n" + prose + "== Three\r\n" + prose,
         {{"==", 3}}},
        {"byte_order_mark", "\xEF\xBB\xBF" + headed("# ", 3), {{"#", 3}}},
        {"no_headings_at_all", paragraphs(40), {}},
        {"empty_text", "", {}},
        {"one_heading_is_no_key", headed("## ", 1, 10), {}},
        // A word that begins many lines of running text is not a key.
        {"first_word_of_prose",
         "The " + prose + prose + "The " + prose + prose + "The " + prose,
         {}},
        {"every_line_begins_alike", "> " + prose + "> " + prose + "> " + prose + "> " + prose, {}},
        {"numbers_are_not_keys",
         "1. One\n" + prose + "2. Two\n" + prose + "3. Three\n" + prose,
         {}},
        {"rules_without_titles", "=====\n" + prose + "=====\n" + prose + "=====\n" + prose, {}},
        // Found far more often inside the text than at the start of its lines.
        {"mostly_inside_the_text",
         headed("+ ", 2) + "one + two + three\nsix + seven\n+ x\neight + nine\nten + eleven\n",
         {}},
        // Headings no shorter than the text, but each standing alone above a blank line.
        {"headings_above_blank_lines", almanac(4), {{"==", 4}}},
        {"quotes_open_speech",
         "\"Come in,\" she said, " + prose + "\n\"Not yet,\" he answered, " + prose +
             "\n\"Why?\" " + prose + "\nAnd then " + prose,
         {}},
        {"dialogue_dashes", "\xE2\x80\x94 Yes.\n" + prose + "\xE2\x80\x94 No.\n" + prose, {}},
        {"list_items", "- one\n- two\n" + prose + "- three\n- four\n" + prose, {}},
        {"first_word_of_long_paragraphs",
         "The " + prose + "\nThe " + prose + "\nThe " + prose + "\nIn the end " + prose,
         {}},
        // Keys are kept as UTF-8, which a Latin-1 document's bytes are not.
        {"not_utf8", headed("\xA7", 3), {}},
        {"ends_at_nul", headed("## ", 2) + std::string(1, '\0') + headed("## ", 3), {{"##", 2}}},
        // Read as UTF-16 by its one zero byte among sixteen: no UTF-8 text to offer keys from.
        {"taken_for_utf16", std::string("\xC2\xA7ns\n\nn\n\xC2\xA7 Zwt\0e", 16), {}},
    };
}

class SuggestKeys : public testing::TestWithParam<SuggestCase> {};

TEST_P(SuggestKeys, OfAWholeText)
{
    const SuggestCase &c = GetParam();
    EXPECT_EQ(suggestKeys(c.text, c.text.size()), c.keys);
}

// The counts offered are the contents entries the scan then gives for the key.
TEST_P(SuggestKeys, CountWhatTheScanFinds)
{
    const SuggestCase &c = GetParam();
    TempDir dir;
    const std::string path = dir.write("doc.txt", c.text);
    struct : ProgressSink {
        void begin() override {}
        void advance() override {}
    } sink;
    for (const KeySuggestion &suggestion : suggestKeysFor(path)) {
        ReaderState state;
        state.open(suggestion.key, path, sink);
        EXPECT_EQ(state.entries(), suggestion.headings) << suggestion.key;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SuggestKeys, testing::ValuesIn(suggestCases()),
                         testing::PrintToStringParamName());

TEST(SuggestKeys, OffersTheMostFrequentFew)
{
    std::string text;
    const char *markers[] = {"@ ", "! ", "% ", "& ", "+ ", "~ ", "= "};
    int count = 2;
    for (const char *marker : markers)
        text += headed(marker, count++);
    const std::vector<KeySuggestion> keys = suggestKeys(text, text.size());
    ASSERT_EQ(keys.size(), maxKeySuggestions);
    EXPECT_EQ(keys.front(), (KeySuggestion{"=", 8}));
    EXPECT_EQ(keys.back(), (KeySuggestion{"%", 4}));
}

// Of a long document only the first part is looked at; its counts are scaled up to the whole
// and said to be estimates. The line cut at the sample's end is left out.
TEST(SuggestKeys, EstimateALongDocumentFromItsStart)
{
    const std::string start = headed("## ", 10, 4);
    const std::string sample = start + "## Cut sho";
    const std::vector<KeySuggestion> keys = suggestKeys(sample, 4 * start.size());
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "##");
    EXPECT_TRUE(keys[0].estimated);
    EXPECT_NEAR(static_cast<double>(keys[0].headings), 40.0, 1.0);
}

TEST(SuggestKeys, ReadOnlyTheStartOfALargeFile)
{
    TempDir dir;
    std::string text;
    while (text.size() <= keySampleBytes * 2)
        text += headed("## ", 100);
    const std::vector<KeySuggestion> keys = suggestKeysFor(dir.write("big.txt", text));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_TRUE(keys[0].estimated);
    const double whole = static_cast<double>(text.size()) / headed("## ", 1).size();
    EXPECT_NEAR(static_cast<double>(keys[0].headings), whole, whole / 100);
}

TEST(SuggestKeys, RefuseWhatIsNoRegularFile)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : {fifo, dir.path().string(), dir.file("missing.txt")})
        EXPECT_EQ(errorOf([&] { suggestKeysFor(path); }), msg::cannotOpenFile(path));
}

} // namespace
} // namespace tl::test
