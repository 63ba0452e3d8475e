/*
 * Tests the line rules of SplitLines and JoinLines, that splitting undoes joining, LineList's
 * bounds-checked edits, and withFullStop. SplitLines runs over a table of cases in a parameterized
 * suite whose test names come from each case's name field.
 */
#include <gtest/gtest.h>

#include "case_names.h"
#include "common/error.h"
#include "common/lines.h"

using tl::JoinLines;
using tl::LineList;
using tl::SplitLines;

namespace {

// name becomes the test's name, so it may hold only letters, digits and underscores; text is the
// input and lines the expected list.
struct SplitCase {
    std::string_view name;
    std::string text;
    LineList lines;
};

using tl::test::cases::PrintTo;

class SplitLinesTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLinesTest, SplitsAsTheLineRulesSay)
{
    EXPECT_EQ(SplitLines(GetParam().text), GetParam().lines);
}

using namespace std::string_literals;

// The NUL cases use the s literal so that the std::string keeps the NUL and the bytes after it. A
// plain literal would stop at the NUL. LF then CR counts as two breaks, while CR LF counts as one.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitLinesTest,
    testing::Values(SplitCase{"empty", "", {}},
                    SplitCase{"mixed_breaks", "A\rB\nC\r\nD", {"A", "B", "C", "D"}},
                    SplitCase{"lf_then_cr_ends_two_lines", "A\n\rB", {"A", "", "B"}},
                    SplitCase{"cr_cr_lf", "A\r\r\nB", {"A", "", "B"}},
                    SplitCase{"final_break_adds_nothing", "A\r\n", {"A"}},
                    SplitCase{"lone_break_is_one_empty_line", "\r\n", {""}},
                    SplitCase{"nul_ends_text", "A\0B\r\nC"s, {"A"}},
                    SplitCase{"nul_first", "\0abc"s, {}},
                    SplitCase{"blank_lines_kept", "\n\n x \n", {"", "", " x "}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(JoinLines, EndsEveryLineWithCrLf)
{
    EXPECT_EQ(JoinLines({}), "");
    // Even an empty line gets its CR LF, so a list of one empty line joins to two bytes.
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "", "b c"}), "a\r\n\r\nb c\r\n");
}

TEST(JoinLines, SplitGivesTheListBack)
{
    // Splitting gives the list back because a final break adds no line. For example, {"x", "",
    // "\ty ", ""} joins to text ending in two CR LFs, and the last of them only ends the trailing
    // empty line.
    for (const LineList &list : {LineList{}, LineList{""}, LineList{"x", "", "\ty ", ""}})
        EXPECT_EQ(SplitLines(JoinLines(list)), list);
}

TEST(LineList, EditsInPlaceAndRefusesIndexesOutside)
{
    LineList list{"a", "b", "a"};
    list.replace(1, "B");
    list.remove(0);
    EXPECT_EQ(list, (LineList{"B", "a"}));
    // After the edits two lines remain, so -1 and 2 are the first indexes outside on each side. A
    // failed replace or remove leaves the list unchanged, as the check after the loop confirms.
    for (int bad : {-1, 2}) {
        try {
            list.at(bad);
            FAIL() << "no error for index " << bad;
        } catch (const tl::Error &e) {
            EXPECT_EQ(std::string(e.what()),
                      "List index out of bounds (" + std::to_string(bad) + ")");
        }
        EXPECT_THROW(list.replace(bad, "x"), tl::Error);
        EXPECT_THROW(list.remove(bad), tl::Error);
    }
    EXPECT_EQ(list, (LineList{"B", "a"}));
}

TEST(ErrorReport, AppendsFullStopOnlyAfterBytesSortingAfterIt)
{
    // A full stop is added only when the last byte compares above '.' as an unsigned byte. A text
    // ending in '.' or in a lower byte, and an empty text, come back unchanged.
    EXPECT_EQ(tl::withFullStop("Cannot open file x"), "Cannot open file x.");
    EXPECT_EQ(tl::withFullStop("Done."), "Done.");
    EXPECT_EQ(tl::withFullStop("What!"), "What!");  // '!' sorts before '.'
    EXPECT_EQ(tl::withFullStop("a/"), "a/.");       // '/' sorts after '.'
    EXPECT_EQ(tl::withFullStop("x\xe9"), "x\xe9."); // bytes above 127 sort after '.'
    EXPECT_EQ(tl::withFullStop(""), "");
}

} // namespace
