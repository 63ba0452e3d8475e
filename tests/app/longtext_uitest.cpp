// Documents with very long lines: titles of megabytes in the contents lists, and sections that
// are one line of megabytes in the text panes.
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextBlock>

#include "app/contentsdrop.h"
#include "app/doctextedge.h"
#include "app_driver.h"
#include "reader/encoding.h"

namespace tl::test {
using namespace tl::app;
namespace {

enum class Mode { List, Drop };

std::string modeName(Mode mode)
{
    return mode == Mode::List ? "list mode" : "drop-down mode";
}

// Prose of about `bytes` bytes without a line break, words drawn from `words` in turn.
std::string prose(std::size_t bytes, std::initializer_list<std::string_view> words)
{
    std::string text;
    text.reserve(bytes + 64);
    while (text.size() < bytes) {
        for (std::string_view word : words) {
            text += word;
            text += ' ';
        }
    }
    text.resize(bytes);
    while (!text.empty() && static_cast<unsigned char>(text.back()) >= 0x80)
        text.pop_back(); // no character cut in two at the end
    return text;
}

// Compares texts of megabytes, telling where they part rather than printing them.
testing::AssertionResult sameText(const QString &got, const QString &expected)
{
    if (got == expected)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < got.size() && at < expected.size() && got[at] == expected[at])
        ++at;
    return testing::AssertionFailure()
           << "texts of " << got.size() << " and " << expected.size() << " characters part at "
           << at << ": \"" << got.mid(at, 20).toStdString() << "\" against \""
           << expected.mid(at, 20).toStdString() << "\"";
}

class LongTextTest : public AppFixture {
protected:
    // Writes `text` as the document of a one-entry catalogue and opens it in `mode`.
    void open(std::string_view text, Mode mode)
    {
        dir.write("doc.txt", text);
        writeCatalogue(dir.dir(), {{"Books", "Doc", "##", "doc.txt"}});
        ScriptedMessages quiet;
        const QString modeCaption = mode == Mode::List ? QStringLiteral("List contents")
                                                       : QStringLiteral("Drop down contents");
        chooseMenu(main, QStringLiteral("Interface"), modeCaption);
        openThroughMenu("Books", "Doc");
    }

    QAbstractItemModel *contents(Mode mode) const
    {
        return mode == Mode::List ? main->area_list->model() : main->area_drop->model();
    }

    SectionPane *pane(Mode mode) const { return mode == Mode::List ? main->p_text : main->pd_text; }

    // Picks entry 0 as a user would: a click in the list, or Down in the closed drop-down box.
    void pickFirst(Mode mode)
    {
        if (mode == Mode::List) {
            clickIndex(main->area_list, main->area_list->model()->index(0, 0));
        } else {
            main->area_drop->setFocus();
            QTest::keyClick(main->area_drop, Qt::Key_Down);
        }
    }

    // Waits until the pane holds its whole section.
    static void waitFilled(const SectionPane *pane)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pane->filling(); }, 60000));
    }

    // Copies the stretch of the pane between two positions of its document.
    static QString copyBetween(QPlainTextEdit *pane, int from, int to)
    {
        QGuiApplication::clipboard()->clear(); // an empty selection copies nothing
        QTextCursor cursor(pane->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        pane->setTextCursor(cursor);
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        return QGuiApplication::clipboard()->text();
    }

    static int longestBlock(const QPlainTextEdit *pane)
    {
        int longest = 0;
        for (QTextBlock block = pane->document()->firstBlock(); block.isValid();
             block = block.next())
            longest = std::max(longest, block.length());
        return longest;
    }
};

TEST_F(LongTextTest, HugeTitlesShowCutWithoutBreakingACharacter)
{
    struct Case {
        const char *what;
        std::string title;
        bool utf8;
    };
    const Case cases[] = {
        {"ASCII words", prose(1 << 20, {"heading", "of", "a", "long", "line"}), true},
        {"one ASCII word", std::string(1 << 20, 'W'), true},
        // Characters of two, three and four bytes, so that a cut by bytes lands inside one.
        {"UTF-8", prose(1 << 20, {"\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80x"}), true},
        {"not UTF-8", prose(1 << 20, {"caf\xE9", "cr\xE8me"}), false},
    };
    for (Mode mode : {Mode::List, Mode::Drop}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(modeName(mode) + ", " + c.what);
            open("## " + c.title + "\nbody\n## short\n", mode);
            QAbstractItemModel *model = contents(mode);
            ASSERT_EQ(model->rowCount(), 2);
            // Not UTF-8, the title is one byte per character in whatever encoding is decided.
            const reader::TextEncoding encoding = main->readerState().encoding();
            EXPECT_EQ(encoding == reader::TextEncoding::Utf8, c.utf8);
            EXPECT_EQ(reader::isSingleByte(encoding), !c.utf8);
            const QString full = documentText(c.title, encoding);
            for (int role : {Qt::DisplayRole, Qt::ToolTipRole}) {
                SCOPED_TRACE(role == Qt::DisplayRole ? "shown" : "tip");
                QString shown = model->index(0, 0).data(role).toString();
                EXPECT_LE(shown.size(), 1000);
                EXPECT_GE(shown.size(), 100);
                if (shown.endsWith(QChar(0x2026)))
                    shown.chop(1);
                EXPECT_TRUE(full.startsWith(shown)) << "a cut title is the start of the title";
                EXPECT_FALSE(shown.contains(QChar::ReplacementCharacter));
                EXPECT_EQ(model->index(1, 0).data(role).toString(), "short");
            }
            if (mode == Mode::Drop) {
                // The opened list makes room for the widest title as it is shown (summed
                // letter by letter, which may come out a little wider than the title).
                const QFontMetrics metrics(main->area_drop->view()->font());
                const int shownWidth =
                    metrics.horizontalAdvance(model->index(0, 0).data().toString());
                EXPECT_GE(main->area_drop->widestTitleWidth(), shownWidth);
                EXPECT_LE(main->area_drop->widestTitleWidth(), shownWidth + shownWidth / 50 + 2);
            }
        }
    }
}

TEST_F(LongTextTest, OneLineSectionOfMegabytesShowsInPiecesAndCopiesWhole)
{
    // Over three megabytes in one line, with characters of several bytes in it.
    const std::string line =
        prose(3 << 20, {"one", "line", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC", "of", "text"});
    const QString expected = QString::fromUtf8(line.data(), line.size()) + "\n";
    for (Mode mode : {Mode::List, Mode::Drop}) {
        SCOPED_TRACE(modeName(mode));
        open("## " + line + "\n", mode);
        pickFirst(mode);
        SectionPane *shown = pane(mode);
        // A copy taken before the pane has all of the section still gives all of it.
        ASSERT_TRUE(shown->filling());
        EXPECT_TRUE(sameText(copyAll(shown), expected));
        waitFilled(shown);
        // A pane lays a paragraph out whole: one of megabytes would hold every scroll up.
        EXPECT_LE(longestBlock(shown), 65536);
        EXPECT_TRUE(sameText(copyAll(shown), expected));

        // Copies of two neighbouring stretches, split at and around the places where the line
        // was divided, make up the whole.
        const int end = shown->document()->characterCount() - 1;
        const QTextBlock second = shown->document()->firstBlock().next();
        ASSERT_TRUE(second.isValid());
        for (int split : {1, second.position() - 1, second.position(), second.position() + 1,
                          end / 2, end - 1}) {
            SCOPED_TRACE(split);
            EXPECT_TRUE(
                sameText(copyBetween(shown, 0, split) + copyBetween(shown, split, end), expected));
        }
    }
}

TEST_F(LongTextTest, OrdinaryLinesShowAndCopyAsTheyAre)
{
    struct Case {
        const char *what;
        std::string section; // after the heading line "## s"
        QString expected;    // the pane's text after the title "s"
    };
    const std::string lineOf5000 = prose(5000, {"a", "rather", "long", "line"});
    const std::string lineOf8000 = prose(8000, {"an", "even", "longer", "line"});
    const Case cases[] = {
        {"short lines", "one\r\ntwo\rthree\n\nfive\n", "\none\ntwo\nthree\n\nfive\n"},
        {"no-break space",
         "a\xC2\xA0"
         "b\n",
         "\na b\n"},
        {"tab", "a\tb\n", "\na\tb\n"},
        {"line of 5000", lineOf5000 + "\nend\n",
         "\n" + QString::fromStdString(lineOf5000) + "\nend\n"},
        {"lines of 8000 and 5000", lineOf8000 + "\n" + lineOf5000 + "\n",
         "\n" + QString::fromStdString(lineOf8000) + "\n" + QString::fromStdString(lineOf5000) +
             "\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open("## s\n" + c.section, Mode::List);
        pickFirst(Mode::List);
        waitFilled(main->p_text);
        EXPECT_EQ(main->p_text->toPlainText(), "s" + c.expected);
        EXPECT_EQ(copyAll(main->p_text), "s" + c.expected);
    }
}

TEST_F(LongTextTest, EnterTypedWhereTheLineWasDividedStaysInTheCopy)
{
    const std::string line = prose(1 << 20, {"typed", "into", "a", "long", "line"});
    open("## " + line + "\n", Mode::Drop);
    pickFirst(Mode::Drop);
    SectionPane *shown = pane(Mode::Drop);
    waitFilled(shown);
    const QTextBlock second = shown->document()->firstBlock().next();
    ASSERT_TRUE(second.isValid());
    // Where the second piece begins in the line, the pane's own break not counted.
    const int at = second.position() - 1;
    ASSERT_LT(at, static_cast<int>(line.size())) << "the line was not divided";
    QTextCursor cursor(shown->document());
    cursor.setPosition(second.position());
    shown->setTextCursor(cursor);
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_Return);
    const QString original = QString::fromStdString(line) + "\n";
    EXPECT_TRUE(sameText(copyAll(shown), original.left(at) + "\n" + original.mid(at)));
}

TEST_F(LongTextTest, LongSectionReplacedWhileItIsShownLeavesOnlyTheNewText)
{
    const std::string line = prose(3 << 20, {"replaced", "before", "it", "is", "all", "in"});
    struct Case {
        const char *what;
        std::function<void()> replace;
        QString expected;
    };
    const Case cases[] = {
        {"another entry",
         [this] { clickIndex(main->area_list, main->area_list->model()->index(1, 0)); },
         "next\nlast\n"},
        {"another document",
         [this] {
             dir.write("doc.txt", "## other\nsmall\n");
             openThroughMenu("Books", "Doc");
         },
         ""},
        {"the other mode",
         [this] {
             ScriptedMessages quiet;
             chooseMenu(main, QStringLiteral("Interface"), QStringLiteral("Drop down contents"));
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open("## " + line + "\n## next\nlast\n", Mode::List);
        pickFirst(Mode::List);
        c.replace();
        waitFilled(main->p_text);
        EXPECT_EQ(main->p_text->toPlainText(), c.expected);
        EXPECT_TRUE(main->pd_text->toPlainText().isEmpty());
    }
}

} // namespace
} // namespace tl::test
