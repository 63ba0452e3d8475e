/*
 * Checks that each mark found by scanWhole, under every kernel variant, gives the expected section
 * from ShowSection. Each case first pins the mark positions, then cuts one section per mark by
 * passing the text, all the marks, the key's length and the mark's index.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "progress_sinks.h"
#include "reader/section.h"
#include "whole_text.h"

namespace {

using tl::test::NoProgress;

// A text and its key, the 1-based mark positions the scan must find, and the section expected for
// each mark, in order.
struct SectionCase {
    std::string_view name;
    std::string text;
    std::string key;
    std::vector<tl::reader::Position> marks;
    std::vector<std::string> sections;
};

using tl::test::cases::PrintTo;

class SectionTest : public testing::TestWithParam<SectionCase> {};

TEST_P(SectionTest, CutsEachEntryFromAfterItsKey)
{
    const SectionCase &c = GetParam();
    // Each variant of the byte loops must find the same marks, so every case runs once per
    // variant.
    for (std::size_t v = 0; v < tl::test::variants().size(); ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        NoProgress sink;
        const tl::reader::Marks marks =
            tl::test::scanWhole(c.text, c.key, sink, *tl::test::variants()[v]);
        // Stops this variant before sections are cut from wrong marks.
        ASSERT_EQ(marks.markPos, c.marks);
        std::vector<std::string> sections;
        for (std::size_t k = 0; k < marks.markPos.size(); ++k)
            sections.emplace_back(tl::reader::ShowSection(c.text, marks.markPos, c.key.size(), k));
        EXPECT_EQ(sections, c.sections);
    }
}

// In "two_byte_key" the second mark is at 23, byte 22 from zero. The first section starts after
// "## ", with its space dropped, and ends two bytes (the key's length) before byte 22, so the CR
// LF ahead of "##Two" is cut. The last section stops one byte short of the end, keeping "Beta\r".
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionTest,
    testing::Values(
        SectionCase{"two_byte_key",
                    "Intro\r\n## One\r\nAlpha\r\n##Two\r\nBeta\r\n",
                    "##",
                    {8, 23},
                    {"One\r\nAlpha", "Two\r\nBeta\r"}},
        SectionCase{"three_byte_key_cuts_into_the_line_before",
                    "%%% A\r\nxyz\r\n%%% B\r\n",
                    "%%%",
                    {1, 13},
                    {"A\r\nxy", "B\r"}},
        SectionCase{
            "one_byte_key_keeps_the_cr", "#A\r\nx\r\n#B\r\n", "#", {1, 8}, {"A\r\nx\r", "B\r"}},
        SectionCase{"bare_keys", "##\r\n##\r\n", "##", {1, 5}, {"", "\r"}},
        SectionCase{"mark_mid_line", "a ## b ## c\r\nrest\r\n", "##", {3}, {"b ## c\r\nrest\r"}},
        SectionCase{"heading_right_before_heading",
                    "## A\r\n## B\r\nbody\r\n",
                    "##",
                    {1, 7},
                    {"A", "B\r\nbody\r"}},
        SectionCase{"spaces_go_tab_stays", "##   \tx\r\n", "##", {1}, {"\tx\r"}},
        SectionCase{"only_spaces_give_nothing", "##    \r\n## b\r\n", "##", {1, 9}, {"", "b\r"}},
        SectionCase{"long_key_reaches_back_over_short_lines",
                    "#### a\r\nb\r\n#### c\r\n",
                    "####",
                    {1, 12},
                    {"a\r", "c\r"}}),
    [](const auto &info) { return std::string(info.param.name); });

// An index past the last mark, or an empty mark list, gives an empty string.
TEST(ShowSection, AnswersEmptyOutsideTheEntries)
{
    const std::string text = "## a\r\n";
    const std::vector<tl::reader::Position> marks{1};
    EXPECT_EQ(tl::reader::ShowSection(text, marks, 2, 1), "");
    EXPECT_EQ(tl::reader::ShowSection(text, {}, 2, 0), "");
    EXPECT_EQ(tl::reader::ShowSection(text, marks, 0, 0), "# a\r"); // keyless: nothing more removed
}

} // namespace
