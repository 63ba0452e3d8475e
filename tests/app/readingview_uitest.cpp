// The "View" menu: text size and joined lines in the text panes.
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/contentsdrop.h"
#include "app/readingview.h"
#include "app/sectionpane.h"
#include "app_driver.h"
#include "case_names.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Fixture for the View menu tests. Tests that never call show() measure the panes with no section
// loaded, which is enough for font sizes.
class ReadingViewTest : public AppFixture {
protected:
    // Writes `text` as the document of a one-entry catalogue, opens it and shows entry 0.
    void show(std::string_view text)
    {
        // The catalogue ties the entry "Books"/"Doc" to doc.txt with "##" as its section mark, so
        // each "## " line starts a section.
        dir.write("doc.txt", text);
        writeCatalogue(dir.dir(), {{"Books", "Doc", "##", "doc.txt"}});
        ScriptedMessages quiet;
        openThroughMenu("Books", "Doc");
        // Clicking row 0 of the contents list is what loads the first section into p_text.
        clickIndex(main->area_list, main->area_list->model()->index(0, 0));
        // The pane may still be filling after the click returns, so the wait comes before any test
        // reads toPlainText.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->p_text->filling(); }, patientMs));
    }

    // Sizes are read as qreal points so that one text-size step compares exactly as one point, as
    // in normal + 2.
    qreal paneSize(const QPlainTextEdit *pane) const { return pane->font().pointSizeF(); }
};

TEST_F(ReadingViewTest, ViewMenuSitsBeforeHelpWithItsItemsAndKeys)
{
    const QList<QAction *> bar = main->MainMenu1->actions();
    // The View menu must come after Interface, and Help must come right after View.
    const auto view = bar.indexOf(main->View1->menuAction());
    ASSERT_GT(view, bar.indexOf(main->Interface1->menuAction()));
    EXPECT_EQ(bar.indexOf(main->Help1->menuAction()), view + 1);
    EXPECT_EQ(main->View1->title(), "&View");

    QStringList items;
    // Separators are recorded as "-" so that the whole menu compares as one list.
    for (QAction *item : main->View1->actions())
        items << (item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(items, (QStringList{"&Larger text", "&Smaller text", "&Normal size", "-",
                                  "&Join wrapped lines", "&Encoding"}));
    EXPECT_EQ(main->Largertext1->shortcut(), QKeySequence(QKeySequence::ZoomIn));
    // Ctrl+= is checked among all the shortcuts rather than as the main one, which is the platform
    // ZoomIn key.
    EXPECT_TRUE(main->Largertext1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Equal)));
    EXPECT_EQ(main->Smallertext1->shortcut(), QKeySequence(QKeySequence::ZoomOut));
    EXPECT_EQ(main->Normalsize1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
    EXPECT_TRUE(main->Joinwrappedlines1->isCheckable());
    EXPECT_FALSE(main->Joinwrappedlines1->isChecked());
    // The Encoding submenu's action must be the last item in the menu.
    EXPECT_EQ(main->Encoding1->menuAction(), main->View1->actions().last());
}

TEST_F(ReadingViewTest, TextSizeKeysChangeBothPanesAndNothingElse)
{
    show("## s\nbody\n");
    const qreal normal = paneSize(main->p_text);
    const QFont listFont = main->area_list->font();
    ASSERT_GT(normal, 0);

    // Ctrl+= and Ctrl++ each add one step, so after both textSize is 2 and both panes are two
    // points larger, while the contents list keeps its font.
    pressKeyIn(main, Qt::Key_Equal, Qt::ControlModifier);
    pressKeyIn(main, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(paneSize(main->p_text), normal + 2);
    EXPECT_EQ(paneSize(main->pd_text), normal + 2);
    EXPECT_EQ(main->readingView()->textSize(), 2);
    EXPECT_EQ(main->area_list->font(), listFont);

    pressKeyIn(main, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_EQ(paneSize(main->p_text), normal + 1);
    pressKeyIn(main, Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(paneSize(main->p_text), normal);
    EXPECT_EQ(main->readingView()->textSize(), 0);
    // Sizing changes only the font, and the text stays the same. The "## s" heading shows as "s".
    EXPECT_EQ(main->p_text->toPlainText(), "s\nbody\n");

    // The menu item does what the key does, and pd_text follows even though the pane shown is
    // p_text.
    chooseMenu(main, "&View", "&Larger text");
    EXPECT_EQ(paneSize(main->pd_text), normal + 1);
}

TEST_F(ReadingViewTest, TextSizeStopsAtItsBounds)
{
    ReadingView *view = main->readingView();
    const qreal normal = paneSize(main->p_text);
    // A hundred steps each way is enough to reach both limits. The lower limit holds both as a
    // step count and as a point size, and it is still below normal.
    for (int i = 0; i < 100; ++i)
        view->smaller();
    EXPECT_GE(view->textSize(), ReadingView::minTextSize);
    EXPECT_GE(paneSize(main->p_text), ReadingView::smallestPoints);
    EXPECT_LT(paneSize(main->p_text), normal);
    for (int i = 0; i < 100; ++i)
        view->larger();
    EXPECT_EQ(view->textSize(), ReadingView::maxTextSize);
    // Above normal, one step still adds exactly one point, so the largest size is normal +
    // maxTextSize.
    EXPECT_EQ(paneSize(main->p_text), normal + ReadingView::maxTextSize);
}

TEST_F(ReadingViewTest, CtrlWithTheWheelZoomsBothPanesAlike)
{
    const qreal normal = paneSize(main->p_text);
    for (QPlainTextEdit *pane : {static_cast<QPlainTextEdit *>(main->p_text),
                                 static_cast<QPlainTextEdit *>(main->pd_text)}) {
        // The event goes to the viewport's centre so that it lands inside the pane.
        const QPoint at = pane->viewport()->rect().center();
        // Two half notches make one step.
        for (int delta : {60, 60}) {
            QWheelEvent wheel(at, pane->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(pane->viewport(), &wheel);
        }
    }
    EXPECT_EQ(main->readingView()->textSize(), 2);
    EXPECT_EQ(paneSize(main->p_text), normal + 2);
    EXPECT_EQ(paneSize(main->pd_text), normal + 2);
}

// With lines joined, what each section shows after its heading "s".
struct Joining {
    // Used as the test's name through the lambda at the end of the instantiation.
    const char *name;
    // The text after the "## s" heading line.
    std::string body;
    // What p_text must show after "s\n" once lines are joined.
    QString shown;
};
using test::cases::PrintTo;

class JoinedLines : public ReadingViewTest, public ::testing::WithParamInterface<Joining> {};

TEST_P(JoinedLines, ShowAsParagraphsAndCopyAsTheyAre)
{
    show("## s\n" + GetParam().body);
    // The unjoined text is taken first. Both the copy and turning joining off again must give it
    // back unchanged.
    const QString asTheyAre = main->p_text->toPlainText();
    chooseMenu(main, "&View", "&Join wrapped lines");
    EXPECT_TRUE(main->Joinwrappedlines1->isChecked());
    EXPECT_EQ(main->p_text->toPlainText(), "s\n" + GetParam().shown);
    EXPECT_EQ(copyAll(main->p_text), asTheyAre);

    chooseMenu(main, "&View", "&Join wrapped lines");
    EXPECT_EQ(main->p_text->toPlainText(), asTheyAre);
}

// The cases show that every kind of line end joins with one space, and blank or whitespace-only
// lines keep paragraphs apart. Indented lines and list items keep their breaks, but a plain line
// after an item joins it. "Mr.", "1000." and "-e" are not taken as marks.
INSTANTIATE_TEST_SUITE_P(
    ReadingView, JoinedLines,
    ::testing::Values(Joining{"Prose", "one two\nthree four\nfive\n", "one two three four five\n"},
                      Joining{"LineEndsOfEveryKind", "a\r\nb\rc\n", "a b c\n"},
                      Joining{"BlankLinesPartParagraphs", "a\nb\n\nc\nd\n", "a b\n\nc d\n"},
                      Joining{"SpacesOnlyLineIsBlank", "a\n \t\nb\n", "a\n \t\nb\n"},
                      Joining{"IndentedLinesKeepTheirBreaks", "a\n  code\n\tmore\nb\nc\n",
                              "a\n  code\n\tmore\nb c\n"},
                      Joining{
                          "ListItems",
                          "- one\n* two\n+ three\n\xE2\x80\xA2 four\n1. x\n22) y\n(3) z\nb. w\nw\n",
                          "- one\n* two\n+ three\n\u2022 four\n1. x\n22) y\n(3) z\nb. w w\n"},
                      Joining{"ListItemGoesOnAfterItsBreak", "- item\nwrapped\n- next\n",
                              "- item wrapped\n- next\n"},
                      Joining{"WordsThatOnlyLookLikeMarks", "a\nMr. B\nc\n1000. d\n-e\n",
                              "a Mr. B c 1000. d -e\n"},
                      Joining{"OneLine", "only\n", "only\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Joining is one setting. It carries over to another section, and to a document reopened in
// drop-down mode.
TEST_F(ReadingViewTest, JoinedLinesStayJoinedForTheNextSectionAndInBothModes)
{
    show("## s\na\nb\n## t\nc\nd\n");
    chooseMenu(main, "&View", "&Join wrapped lines");
    clickIndex(main->area_list, main->area_list->model()->index(1, 0));
    EXPECT_EQ(main->p_text->toPlainText(), "t\nc d\n");

    ScriptedMessages quiet;
    chooseMenu(main, "Interface", "Drop down contents");
    openThroughMenu("Books", "Doc");
    main->area_drop->setCurrentIndex(0);
    // This section ends at the "## t" line, so the pane shows no final line break, and the copy
    // gives the original breaks.
    EXPECT_EQ(main->pd_text->toPlainText(), "s\na b");
    EXPECT_EQ(copyAll(main->pd_text), "s\na\nb");
}

TEST_F(ReadingViewTest, TypingIntoJoinedLinesKeepsTheOtherBreaksInTheCopy)
{
    ScriptedMessages quiet;
    chooseMenu(main, "Interface", "Drop down contents");
    dir.write("doc.txt", "## s\nab\ncd\nef\n");
    writeCatalogue(dir.dir(), {{"Books", "Doc", "##", "doc.txt"}});
    openThroughMenu("Books", "Doc");
    // Joining is set before the section is chosen, so pd_text fills already joined.
    main->readingView()->setJoinLines(true);
    main->area_drop->setCurrentIndex(0);
    ASSERT_EQ(main->pd_text->toPlainText(), "s\nab cd ef\n");

    // "X" typed before the first joined break, the second joined break deleted.
    QTextCursor cursor(main->pd_text->document());
    // In "s\nab cd ef\n", offset 4 is the space that stands for the first joined break, so "X"
    // goes right before it.
    cursor.setPosition(4);
    main->pd_text->setTextCursor(cursor);
    QTest::keyClicks(main->pd_text, "X");
    // After the "X", offset 8 is the second joined space ("s\nabX cd" has 8 characters), and
    // Delete removes it.
    cursor.setPosition(8);
    main->pd_text->setTextCursor(cursor);
    QTest::keyClick(main->pd_text, Qt::Key_Delete);
    ASSERT_EQ(main->pd_text->toPlainText(), "s\nabX cdef\n");
    // The copy turns the remaining joined space back into a line break, keeps the "X", and loses
    // the deleted break.
    EXPECT_EQ(copyAll(main->pd_text), "s\nabX\ncdef\n");
}

// A long section with lines of 60 characters, each beginning with its number.
std::string numberedLines(int count)
{
    std::string text = "## s\n";
    for (int i = 0; i < count; ++i) {
        std::string line = "line " + std::to_string(i) + " ";
        // Pads each line to 60 characters with 'x'. With its "\n", a line is 61 characters, as the
        // next test's arithmetic uses.
        line.resize(60, 'x');
        text += line + "\n";
    }
    return text;
}

TEST_F(ReadingViewTest, JoiningKeepsTheTopLineInView)
{
    show(numberedLines(3000));
    SectionPane *pane = main->p_text;
    // Here 2 + 2000 * 61 = 122002. The check below confirms that a place is an offset into the
    // shown text.
    const qint64 line2000 = 2 + 2000 * 61; // "s\n", then 61 characters a line
    pane->scrollToPlace(line2000);
    EXPECT_EQ(pane->topPlace(), line2000);
    ASSERT_TRUE(pane->toPlainText().mid(static_cast<int>(line2000)).startsWith("line 2000 x"));

    main->readingView()->setJoinLines(true);
    const qint64 joinedTop = pane->topPlace();
    EXPECT_LE(joinedTop, line2000);
    EXPECT_GT(joinedTop, line2000 - 400) << "more than a few lines above";

    main->readingView()->setJoinLines(false);
    EXPECT_LE(pane->topPlace(), line2000);
    EXPECT_GT(pane->topPlace(), line2000 - 400);
}

// Over two megabytes of paragraphs hard-wrapped at 72 columns: the pane fills in slices, and
// a line break at a slice's edge joins as well as any other.
TEST_F(ReadingViewTest, JoiningHoldsAcrossTheSlicesOfALongSection)
{
    std::string body;
    std::string joined;
    // 5 << 19 is 2621440 bytes. Paragraphs of nine 72-character lines, each padded with a letter
    // of "wrapped", are added until the body reaches that size.
    for (int paragraph = 0; body.size() < (5u << 19); ++paragraph) {
        for (int line = 0; line < 9; ++line) {
            std::string text = std::to_string(paragraph) + "." + std::to_string(line) + " ";
            text.resize(72, "wrapped"[line % 7]);
            body += text + "\n";
            joined += text + (line < 8 ? " " : "\n");
        }
        body += "\n";
        joined += "\n";
    }
    // Joining is set before show(), so every slice is joined as it fills.
    main->readingView()->setJoinLines(true);
    show("## s\n" + body);
    EXPECT_EQ(main->p_text->toPlainText(), "s\n" + QString::fromStdString(joined));
    EXPECT_EQ(copyAll(main->p_text), "s\n" + QString::fromStdString(body));
}

TEST_F(ReadingViewTest, APlacePastTheEndShowsTheEnd)
{
    show(numberedLines(500));
    SectionPane *pane = main->p_text;
    // 1 << 30 is far past the end of about 30500 characters, so the pane shows its end and the
    // scroll bar sits at its maximum.
    pane->scrollToPlace(1 << 30);
    EXPECT_EQ(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
    pane->scrollToPlace(0);
    EXPECT_EQ(pane->topPlace(), 0);
}

} // namespace
} // namespace tl::test
