// A text pane selects what a stretch of its section's bytes shows as: line breaks of two
// bytes shown as one, characters of several bytes, and long lines divided softly.
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include "app/sectionpane.h"
#include "case_names.h"
#include "gui_driver.h"

namespace tl::test {
using namespace tl::app;
namespace {

struct SelectCase {
    std::string_view name;
    std::string bytes;
    reader::TextEncoding encoding;
    std::size_t from;
    std::size_t to;
    QString selected; // line breaks as "\n"; a soft break shows as a paragraph separator
};

using tl::test::cases::PrintTo;

class PaneSelection : public testing::TestWithParam<SelectCase> {};

QString selectedIn(const SectionPane &pane)
{
    QString text = pane.textCursor().selectedText();
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

TEST_P(PaneSelection, SelectsWhatTheBytesShowAs)
{
    const SelectCase &c = GetParam();
    SectionPane pane;
    pane.showText(c.bytes, c.encoding);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.filling(); }, patientMs));
    pane.selectBytes(c.from, c.to);
    EXPECT_EQ(selectedIn(pane), c.selected);
}

// A line long enough to be divided after a space right before "bb" and again before "dd".
const std::string longLine = std::string(PaneTextSlices::longLineChars - 1, 'a') + " bb " +
                             std::string(PaneTextSlices::longLineChars - 3, 'c') + " dd";
constexpr std::size_t bb = PaneTextSlices::longLineChars;

INSTANTIATE_TEST_SUITE_P(
    Cases, PaneSelection,
    testing::Values(
        SelectCase{"after_line_breaks", "ab\r\ncd\r\nef", reader::TextEncoding::Utf8, 4, 6, "cd"},
        SelectCase{"across_a_line_break", "ab\r\ncd", reader::TextEncoding::Utf8, 1, 5, "b\nc"},
        SelectCase{"the_very_end", "ab\r\ncd", reader::TextEncoding::Utf8, 4, 6, "cd"},
        SelectCase{"cr_left_at_the_end", "ab\r", reader::TextEncoding::Utf8, 0, 3, "ab\n"},
        SelectCase{"characters_of_several_bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80x\r\ny",
                   reader::TextEncoding::Utf8, 5, 13, QString::fromUtf8("\xF0\x9F\x98\x80x\ny")},
        SelectCase{"one_byte_per_character", "caf\xE9 x\r\nz", reader::TextEncoding::Latin1, 3, 9,
                   QString::fromUtf8("\xC3\xA9 x\nz")},
        SelectCase{"right_after_a_soft_break", longLine, reader::TextEncoding::Utf8, bb, bb + 2,
                   "bb"},
        SelectCase{"across_a_soft_break", longLine, reader::TextEncoding::Utf8, bb - 2, bb + 2,
                   QStringLiteral("a \u2029bb")},
        SelectCase{"past_two_soft_breaks", longLine, reader::TextEncoding::Utf8,
                   longLine.size() - 2, longLine.size(), "dd"},
        SelectCase{"nothing", "ab", reader::TextEncoding::Utf8, 1, 1, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PaneSelection, SoftBreaksComeWhereTheCasesSayTheyDo)
{
    SectionPane pane;
    pane.showText(longLine, reader::TextEncoding::Utf8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.filling(); }, patientMs));
    // The line is divided right before "bb" and before "dd": the cases above select just after
    // a soft break, and across one.
    QStringList starts;
    for (QTextBlock block = pane.document()->firstBlock(); block.isValid(); block = block.next())
        starts << block.text().left(2);
    EXPECT_EQ(starts, (QStringList{"aa", "bb", "dd"}));
}

TEST(PaneSelection, NothingOnceTypedIntoOrEmptied)
{
    SectionPane pane;
    pane.showText("one two", reader::TextEncoding::Utf8);
    QTextCursor start(pane.document());
    start.insertText("typed ");
    pane.selectBytes(4, 7);
    EXPECT_FALSE(pane.textCursor().hasSelection());
    pane.showText("one two", reader::TextEncoding::Utf8); // shown again
    pane.selectBytes(4, 7);
    EXPECT_EQ(pane.textCursor().selectedText(), "two");
    pane.clear();
    pane.selectBytes(0, 3);
    EXPECT_FALSE(pane.textCursor().hasSelection());
}

} // namespace
} // namespace tl::test
