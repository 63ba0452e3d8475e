// The find bar: hits in the whole document, from hit to hit across sections, their number
// beside the contents entries, and the contents narrowed to the entries that have any.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTextCursor>

#include "app/findbar.h"
#include "go_fixture.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Hits of "cat": Alpha 1, Gamma 2, Delta 1 (at its very end); none in Beta.
constexpr std::string_view catDocument = "## Alpha\nthe Cat sat\n"
                                         "## Beta\nno dogs here\n"
                                         "## Gamma\nCATS and a catalogue\n"
                                         "## Delta\nlast word: cat\n";

class FindFixture : public GoFixture {
protected:
    FindBar *bar() const { return main->findBar; }
    QLineEdit *query() const { return bar()->findChild<QLineEdit *>("findText"); }
    QString hits() const { return bar()->findChild<QLabel *>("findHits")->text(); }
    QCheckBox *option(const char *name) const { return bar()->findChild<QCheckBox *>(name); }

    // Ctrl+F from where the focus is, then the query typed.
    void find(const QString &typed)
    {
        press(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return query()->hasFocus(); }, patientMs));
        bool ascii = true;
        for (QChar c : typed)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            QTest::keyClicks(query(), typed);
        else
            query()->insert(typed); // QTest types ASCII only
    }

    QString selected() const { return pane()->textCursor().selectedText(); }

    // The number beside each title of the contents list ("Gamma 2"), or the title alone.
    QStringList rowsWithHits() const
    {
        QStringList rows;
        for (int row = 0; row < contents()->rowCount(); ++row) {
            const QModelIndex index = contents()->index(row, 0);
            const QVariant count = index.data(ContentsModel::HitCountRole);
            rows << index.data().toString() +
                        (count.isValid() ? " " + QString::number(count.toULongLong()) : "");
        }
        return rows;
    }
};

class FindInBothModes : public FindFixture, public testing::WithParamInterface<Mode> {};

TEST_P(FindInBothModes, CountsEveryHitAndShowsThemBesideTheTitles)
{
    open(catDocument, GetParam());
    EXPECT_FALSE(bar()->isVisible());
    focusOn(pane());
    find("cat");
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(hits(), "4 hits");
    EXPECT_EQ(rowsWithHits(), (QStringList{"Alpha 1", "Beta", "Gamma 2", "Delta 1"}));
    EXPECT_TRUE(main->StatusBar1->currentMessage().isEmpty());

    // Escape closes the bar, takes the numbers away and gives the focus back.
    press(Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_TRUE(pane()->hasFocus());
    EXPECT_EQ(rowsWithHits(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));

    // Opened again, it counts the same query again, selected to be typed over.
    press(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query()->hasFocus(); }, patientMs));
    EXPECT_EQ(query()->selectedText(), "cat");
    EXPECT_EQ(hits(), "4 hits");
    EXPECT_EQ(rowsWithHits(), (QStringList{"Alpha 1", "Beta", "Gamma 2", "Delta 1"}));
}

TEST_P(FindInBothModes, GoesFromHitToHitAcrossSectionsAndRound)
{
    open(catDocument, GetParam());
    find("cat");
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString section;
        QString selected;
        QString count;
    } steps[] = {
        {Qt::Key_F3, {}, "Alpha", "Cat", "1 of 4 hits"},
        {Qt::Key_Return, {}, "Gamma", "CAT", "2 of 4 hits"}, // over Beta, which has none
        {Qt::Key_Enter, {}, "Gamma", "cat", "3 of 4 hits"},
        {Qt::Key_F3, {}, "Delta", "cat", "4 of 4 hits"},
        {Qt::Key_F3, {}, "Alpha", "Cat", "1 of 4 hits"}, // round from the end
        {Qt::Key_F3, Qt::ShiftModifier, "Delta", "cat", "4 of 4 hits"},
        {Qt::Key_Return, Qt::ShiftModifier, "Gamma", "cat", "3 of 4 hits"},
        {Qt::Key_F3, Qt::ShiftModifier, "Gamma", "CAT", "2 of 4 hits"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.count.toStdString());
        press(step.key, step.modifiers);
        EXPECT_EQ(shownTitle(), step.section);
        EXPECT_EQ(pickedTitle(), step.section);
        EXPECT_EQ(selected(), step.selected);
        EXPECT_EQ(hits(), step.count);
        EXPECT_TRUE(query()->hasFocus());
    }
    // Back goes through the sections the hits showed.
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shownTitle(), "Delta");
}

TEST_P(FindInBothModes, StartsFromTheSectionShown)
{
    open(catDocument, GetParam());
    pickRow(1); // Beta: no hits of its own
    find("cat");
    press(Qt::Key_F3);
    EXPECT_EQ(shownTitle(), "Gamma");
    EXPECT_EQ(hits(), "2 of 4 hits");
    pickRow(1);
    press(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(shownTitle(), "Alpha");
    EXPECT_EQ(hits(), "1 of 4 hits");
}

TEST_P(FindInBothModes, NarrowsTheContentsToTheEntriesWithHits)
{
    open(catDocument, GetParam());
    pickRow(2); // Gamma
    find("cat");
    option("findOnlyWithHits")->click();
    EXPECT_EQ(rowsWithHits(), (QStringList{"Alpha 1", "Gamma 2", "Delta 1"}));
    EXPECT_EQ(pickedTitle(), "Gamma");
    query()->setFocus();
    press(Qt::Key_F3);
    press(Qt::Key_F3);
    press(Qt::Key_F3);
    EXPECT_EQ(shownTitle(), "Delta");
    EXPECT_EQ(pickedTitle(), "Delta");
    // The heading keys keep to the entries shown.
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(shownTitle(), "Gamma");
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(shownTitle(), "Alpha");

    // Another query narrows to its own entries; none leaves the list empty.
    query()->selectAll();
    QTest::keyClicks(query(), "dogs");
    EXPECT_EQ(rowsWithHits(), (QStringList{"Beta 1"}));
    query()->selectAll();
    QTest::keyClicks(query(), "zebra");
    EXPECT_TRUE(rowsWithHits().isEmpty());
    EXPECT_EQ(hits(), "No hits");

    option("findOnlyWithHits")->click();
    EXPECT_EQ(rowsWithHits(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(pickedTitle(), "Alpha");
    query()->selectAll();
    QTest::keyClicks(query(), "cat");
    option("findOnlyWithHits")->click();
    press(Qt::Key_Escape); // the whole list again
    EXPECT_EQ(rowsWithHits(), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
    EXPECT_EQ(pickedTitle(), "Alpha");
}

TEST_P(FindInBothModes, AnotherDocumentIsCountedAfresh)
{
    open(catDocument, GetParam());
    find("cat");
    ASSERT_EQ(hits(), "4 hits");
    dir.write("doc.txt", "## One\ncat\n## Two\ndog\n");
    openThroughMenu("Books", "Doc");
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(hits(), "1 hit");
    EXPECT_EQ(rowsWithHits(), (QStringList{"One 1", "Two"}));
    query()->setFocus();
    press(Qt::Key_F3);
    EXPECT_EQ(shownTitle(), "One");
    EXPECT_EQ(hits(), "1 of 1 hit");
    press(Qt::Key_F3); // the only hit, again
    EXPECT_EQ(shownTitle(), "One");
    EXPECT_EQ(selected(), "cat");
}

INSTANTIATE_TEST_SUITE_P(Modes, FindInBothModes, testing::Values(Mode::List, Mode::Drop),
                         [](const auto &info) {
                             return std::string(info.param == Mode::List ? "List" : "Drop");
                         });

// What a query finds and selects, in the list mode.
struct FindCase {
    const char *name;
    std::string_view text;
    const char *query;
    bool wholeWords;
    const char *count;
    const char *section; // shown by F3, or "" when it shows nothing
    QString selected;
};

class FindCases : public FindFixture, public testing::WithParamInterface<FindCase> {};

TEST_P(FindCases, FindAndSelect)
{
    const FindCase c = GetParam();
    open(c.text, Mode::List);
    pickRow(0);
    if (c.wholeWords)
        option("findWholeWords")->click();
    find(QString::fromUtf8(c.query));
    EXPECT_EQ(hits(), c.count);
    press(Qt::Key_F3);
    if (*c.section) {
        EXPECT_EQ(shownTitle(), c.section);
        EXPECT_EQ(selected(), c.selected);
    } else {
        EXPECT_EQ(shownTitle(), "A"); // stays
        EXPECT_TRUE(selected().isEmpty());
    }
}

// The pane holds a section as one paragraph, its lines divided by line separators.
const QString lineBreak = QString(QChar::LineSeparator);

INSTANTIATE_TEST_SUITE_P(
    Edges, FindCases,
    testing::Values(
        FindCase{"NoHits", "## A\nx\n## B\ny\n", "zz", false, "No hits", "", ""},
        FindCase{"OneHit", "## A\nx\n## B\nyes\n", "YES", false, "1 hit", "B", "yes"},
        // The last section ends one byte before the end of the text.
        FindCase{"AtTheVeryEnd", "## A\nx\n## B\nthe end\n", "end", false, "1 hit", "B", "end"},
        FindCase{"OverALineBreak", "## A\nx\n## B\nthe end\r\nof it\n", "end of", false, "1 hit",
                 "B", "end" + lineBreak + "of"},
        FindCase{"SpacesMatchAnyRun", "## A\nx\n## B\nred \t\n  fox\n", "red fox", false, "1 hit",
                 "B", "red \t" + lineBreak + "  fox"},
        FindCase{"NotIntoTheNextSection", "## A\nx end\n## B\nof\n", "end ## B", false, "No hits",
                 "", ""},
        FindCase{"WholeWords", "## A\nx\n## B\ncatalogue cat\n", "cat", true, "1 hit", "B", "cat"},
        FindCase{"CaseBeyondAscii", "## A\nx\n## B\n\xCE\xA9MEGA\n", "\xCF\x89mega", false, "1 hit",
                 "B", QString::fromUtf8("\xCE\xA9MEGA")},
        FindCase{"OneBytePerCharacter", "## A\nx\n## B\n\xC9t\xE9\n", "\xC3\xA9T\xC3\x89", false,
                 "1 hit", "B", QString::fromUtf8("\xC3\x89t\xC3\xA9")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FindFixture, FindKeysNeedAQueryAndADocument)
{
    EXPECT_FALSE(main->Find1->isEnabled());
    EXPECT_FALSE(main->FindNext1->isEnabled());
    open(catDocument, Mode::List);
    EXPECT_TRUE(main->Find1->isEnabled());

    // F3 with nothing to find opens the bar for a query.
    focusOn(pane());
    press(Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query()->hasFocus(); }, patientMs));
    QTest::keyClicks(query(), "sat");
    press(Qt::Key_Escape);
    ASSERT_TRUE(pane()->hasFocus());

    // With a query kept, F3 from the text shows the bar again and the next hit.
    press(Qt::Key_F3);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(shownTitle(), "Alpha");
    EXPECT_EQ(selected(), "sat");
    EXPECT_EQ(hits(), "1 of 1 hit");
    EXPECT_TRUE(pane()->hasFocus());

    // The document goes with a change of mode; so do the hits.
    ScriptedMessages quiet;
    chooseMenu(main, "Interface", "Drop down contents");
    EXPECT_TRUE(hits().isEmpty());
    EXPECT_FALSE(main->FindNext1->isEnabled());
}

} // namespace
} // namespace tl::test
