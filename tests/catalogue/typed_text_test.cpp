/*
 * Checks typedLine and typedLabel, which turn typed text into the form the catalogue files read
 * back. According to the cases, both drop NUL bytes and replace each run of line breaks with one
 * blank, dropping a run at either end. Other bytes pass unchanged, whatever code page they come
 * from. typedLabel also strips leading blanks and tabs, so " \nX" gives "  X" as a line and "X" as
 * a label.
 */
#include "catalogue/typed_text.h"

#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace tl::catalogue {
namespace {

using namespace std::string_view_literals;

struct TypedCase {
    const char *name;
    std::string_view typed;
    // The expected result when the text is stored as an entry's name, key or path.
    std::string_view line;  // as an entry's name, key or path
    std::string_view label; // as a section label
};

// gtest prints a failing parameter through this, so a case is reported by its name rather than by
// its raw bytes.
void PrintTo(const TypedCase &c, std::ostream *os)
{
    *os << c.name;
}

class TypedText : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedText, KeepsWhatTheCatalogueFilesReadBack)
{
    // Both conversions get the same typed text, so each case shows where a line and a label
    // differ.
    const TypedCase &c = GetParam();
    EXPECT_EQ(typedLine(c.typed), c.line);
    EXPECT_EQ(typedLabel(c.typed), c.label);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, TypedText, testing::Values(
    TypedCase{"plain", "Intro", "Intro", "Intro"},
    TypedCase{"empty", "", "", ""},
    TypedCase{"bytes_of_any_code_page", "Caf\xe9 \xc3\xa9t\xc3\xa9", "Caf\xe9 \xc3\xa9t\xc3\xa9",
              "Caf\xe9 \xc3\xa9t\xc3\xa9"},
    TypedCase{"leading_blanks", "  X", "  X", "X"},
    TypedCase{"leading_tabs_and_blanks", "\t \tX y", "\t \tX y", "X y"},
    TypedCase{"only_blanks", " \t ", " \t ", ""},
    TypedCase{"trailing_blanks_stay", "X  ", "X  ", "X  "},
    TypedCase{"inner_blanks_and_tabs_stay", "a \t b", "a \t b", "a \t b"},
    TypedCase{"cr_lf_inside", "Part\r\nTwo", "Part Two", "Part Two"},
    TypedCase{"lone_cr", "a\rb", "a b", "a b"},
    TypedCase{"lone_lf", "a\nb", "a b", "a b"},
    TypedCase{"run_of_breaks_is_one_blank", "a\n\r\n\rb", "a b", "a b"},
    TypedCase{"breaks_at_the_start", "\r\nX", "X", "X"},
    TypedCase{"breaks_at_the_end", "Part\r\nTwo\n", "Part Two", "Part Two"},
    TypedCase{"only_breaks", "\r\n\n", "", ""},
    TypedCase{"blank_before_a_leading_break", " \nX", "  X", "X"},
    TypedCase{"nul_goes", "a\0b"sv, "ab", "ab"},
    TypedCase{"nul_inside_a_run_of_breaks", "a\n\0\nb"sv, "a b", "a b"},
    TypedCase{"nul_at_the_start_of_a_label", "\0 X"sv, " X", "X"}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

} // namespace
} // namespace tl::catalogue
