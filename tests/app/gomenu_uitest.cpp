// The "Go" menu: moving between headings from anywhere in the main window, back and forward
// through the sections visited, and going to a heading by typing part of its title.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>

#include "go_fixture.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Four sections whose heading lines start with the "##" key that open() writes into the catalogue,
// so the contents list shows Alpha, Beta, Gamma and Delta in that order.
constexpr std::string_view fourHeadings = "## Alpha\na\n## Beta\nb\n## Gamma\nc\n## Delta\nd\n";

TEST_F(GoFixture, GoMenuSitsBetweenInterfaceAndHelpWithItsKeys)
{
    QStringList bar;
    for (QAction *menu : main->MainMenu1->actions())
        bar << menu->text();
    // Menu titles are compared as text: "&Go" keeps its mnemonic ampersand, while "Interface" and
    // "Help" must match without one.
    EXPECT_EQ(bar.indexOf("&Go"), bar.indexOf("Interface") + 1);
    EXPECT_LT(bar.indexOf("&Go"), bar.indexOf("Help"));

    // Each pair is an item's text and its first shortcut as QKeySequence::toString writes it; an
    // empty pair stands for a separator, whose text and shortcut are both empty.
    const std::vector<std::pair<QString, QString>> items = {
        {"Next heading", "Ctrl+PgDown"},
        {"Previous heading", "Ctrl+PgUp"},
        {"First heading", "Alt+Home"},
        {"Last heading", "Alt+End"},
        {"", ""},
        {"Back", "Alt+Left"},
        {"Forward", "Alt+Right"},
        {"", ""},
        {"Go to heading...", "Ctrl+G"},
        {"", ""},
        {"Find...", "Ctrl+F"},
        {"Find next", "F3"},
        {"Find previous", "Shift+F3"},
    };
    const QList<QAction *> actions = main->Go1->actions();
    // The sizes must match before the loop, so it never indexes past either list.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction *action = actions[static_cast<qsizetype>(i)];
        EXPECT_EQ(action->isSeparator(), items[i].first.isEmpty());
        EXPECT_EQ(action->text(), items[i].first);
        // shortcut() gives only the first key of an action; the second keys are checked below.
        EXPECT_EQ(action->shortcut().toString(), items[i].second) << items[i].first.toStdString();
    }
    // Collects every shortcut of an action as text, so a second key such as Alt+Down can be found.
    const auto keys = [](QAction *action) {
        QStringList all;
        for (const QKeySequence &key : action->shortcuts())
            all << key.toString();
        return all;
    };
    EXPECT_TRUE(keys(main->NextHeading1).contains("Alt+Down"));
    EXPECT_TRUE(keys(main->PreviousHeading1).contains("Alt+Up"));
    // The action must also be reachable by its object name, so that name has to be "GoToHeading1".
    EXPECT_EQ(main->findChild<QAction *>("GoToHeading1"), main->GoToHeading1);
}

TEST_F(GoFixture, NothingOpenLeavesEveryCommandOff)
{
    // The condition is true only for an enabled item that is not a separator, so separators never
    // fail the check.
    for (QAction *action : main->Go1->actions())
        EXPECT_FALSE(action->isEnabled() && !action->isSeparator()) << action->text().toStdString();
    open(fourHeadings, Mode::List);
    for (QAction *action :
         {main->NextHeading1, main->FirstHeading1, main->LastHeading1, main->GoToHeading1})
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    // Nothing has been visited yet, so Back has nothing to return to.
    EXPECT_FALSE(main->Back1->isEnabled());
    ScriptedMessages quiet;
    chooseMenu(main, "Interface", "Drop down contents"); // the document goes
    // With the document gone the heading commands turn off again.
    EXPECT_FALSE(main->NextHeading1->isEnabled());
    EXPECT_FALSE(main->GoToHeading1->isEnabled());
}

// One combination of interface mode and the widget that holds the focus while the heading keys are
// pressed.
struct FocusCase {
    Mode mode;
    const char *where; // "list" or "pane"
};

class HeadingKeys : public GoFixture, public testing::WithParamInterface<FocusCase> {};

TEST_P(HeadingKeys, WorkWhereverTheFocusIsAndTheListFollows)
{
    const FocusCase c = GetParam();
    open(fourHeadings, c.mode);
    // "list" picks the contents widget of the mode (the list or the drop-down box); anything else
    // picks the text pane.
    QWidget *target = std::string_view(c.where) == "list" ? list() : pane();
    focusOn(target);

    // Each step is a key, its modifiers and the title then expected both in the pane and as the
    // picked row; the table starts with nothing shown and runs into both ends.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString shown;
    } steps[] = {
        {Qt::Key_PageDown, Qt::ControlModifier, "Alpha"}, // nothing shown: the first
        {Qt::Key_PageDown, Qt::ControlModifier, "Beta"},
        {Qt::Key_Down, Qt::AltModifier, "Gamma"},
        {Qt::Key_PageUp, Qt::ControlModifier, "Beta"},
        {Qt::Key_Up, Qt::AltModifier, "Alpha"},
        {Qt::Key_End, Qt::AltModifier, "Delta"},
        {Qt::Key_Down, Qt::AltModifier, "Delta"}, // no further
        {Qt::Key_Home, Qt::AltModifier, "Alpha"},
        {Qt::Key_Up, Qt::AltModifier, "Alpha"}, // none before the first
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.shown.toStdString());
        press(step.key, step.modifiers);
        EXPECT_EQ(shownTitle(), step.shown);
        EXPECT_EQ(pickedTitle(), step.shown);
        // The keys must not move the focus, whichever widget holds it.
        EXPECT_TRUE(target->hasFocus());
    }
    // Running into either end leaves no message in the status bar.
    EXPECT_TRUE(main->StatusBar1->currentMessage().isEmpty());
}

// Each mode with the focus in its contents widget and in its pane; the names come out as
// List_list, List_pane, Drop_list and Drop_pane.
INSTANTIATE_TEST_SUITE_P(Focus, HeadingKeys,
                         testing::Values(FocusCase{Mode::List, "list"},
                                         FocusCase{Mode::List, "pane"},
                                         FocusCase{Mode::Drop, "list"},
                                         FocusCase{Mode::Drop, "pane"}),
                         [](const auto &info) {
                             return std::string(info.param.mode == Mode::List ? "List" : "Drop") +
                                    "_" + info.param.where;
                         });

class GoInBothModes : public GoFixture, public testing::WithParamInterface<Mode> {};

TEST_P(GoInBothModes, BackAndForwardThroughTheSectionsVisited)
{
    open(fourHeadings, GetParam());
    // Alpha, Gamma and then Delta are visited, in that order.
    pickRow(0);
    pickRow(2);
    focusOn(pane());
    press(Qt::Key_PageDown, Qt::ControlModifier); // Delta
    EXPECT_EQ(shownTitle(), "Delta");
    // Each step is an Alt+arrow key, the title it leads to, and whether Back and Forward are then
    // on: from Delta, Left twice reaches Alpha with Back off, a third Left stays, and Right goes
    // back up to Delta, where Forward turns off.
    const struct {
        Qt::Key key;
        QString shown;
        bool back;
        bool forward;
    } steps[] = {
        {Qt::Key_Left, "Gamma", true, true},   {Qt::Key_Left, "Alpha", false, true},
        {Qt::Key_Left, "Alpha", false, true},  {Qt::Key_Right, "Gamma", true, true},
        {Qt::Key_Right, "Delta", true, false}, {Qt::Key_Right, "Delta", true, false},
    };
    for (const auto &step : steps) {
        press(step.key, Qt::AltModifier);
        EXPECT_EQ(shownTitle(), step.shown);
        EXPECT_EQ(pickedTitle(), step.shown);
        EXPECT_EQ(main->Back1->isEnabled(), step.back);
        EXPECT_EQ(main->Forward1->isEnabled(), step.forward);
    }
    // Going back, then somewhere new, leaves nothing to go forward to.
    press(Qt::Key_Left, Qt::AltModifier);
    // Alt+Left from Delta shows Gamma; picking Beta then drops Delta from the forward side, and
    // Back returns to Gamma.
    pickRow(1);
    EXPECT_EQ(shownTitle(), "Beta");
    EXPECT_FALSE(main->Forward1->isEnabled());
    press(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(shownTitle(), "Gamma");
}

TEST_P(GoInBothModes, AnotherDocumentForgetsTheSectionsVisited)
{
    open(fourHeadings, GetParam());
    pickRow(0);
    pickRow(1);
    ASSERT_TRUE(main->Back1->isEnabled());
    // Opening again through the menu, even the same document, clears both directions.
    openThroughMenu("Books", "Doc");
    EXPECT_FALSE(main->Back1->isEnabled());
    EXPECT_FALSE(main->Forward1->isEnabled());
}

TEST_P(GoInBothModes, GoToHeadingNarrowsAsTheTitleIsTypedAndShowsTheOneChosen)
{
    // "ALP" will keep Alpha and ALPHABET whatever their case; the last title begins with a
    // non-ASCII letter, used below to check that case is ignored beyond ASCII.
    open("## Alpha\na\n## Beta\nb\n## ALPHABET\nc\n## Gamma ray\nd\n## \xCE\xA9mega\ne\n",
         GetParam());
    QStringList shownWhileTyping;
    // The steps are registered before Ctrl+G opens the modal window, and checked afterwards to
    // have run.
    whenModalShown([&](QWidget *modal) {
        EXPECT_EQ(modal->windowTitle(), "Go to heading");
        auto *typed = modal->findChild<QLineEdit *>("filterText");
        auto *headings = modal->findChild<QListView *>("headings");
        auto *kept = modal->findChild<QLabel *>("kept");
        ASSERT_TRUE(typed && headings && kept);
        // The label counts the titles kept against all the titles of the document.
        EXPECT_EQ(kept->text(), "5 of 5 headings");
        QTest::keyClicks(typed, "ALP");
        for (int row = 0; row < headings->model()->rowCount(); ++row)
            shownWhileTyping << headings->model()->index(row, 0).data().toString();
        EXPECT_EQ(kept->text(), "2 of 5 headings");
        // The first kept title is current at once, so Return alone would choose it.
        EXPECT_EQ(headings->currentIndex().row(), 0);
        // Down pressed in the text field moves the list's current row, so a title is chosen
        // without leaving the field.
        QTest::keyClick(typed, Qt::Key_Down);
        EXPECT_EQ(headings->currentIndex().row(), 1);
        QTest::keyClick(typed, Qt::Key_Return);
    });
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(shownWhileTyping, (QStringList{"Alpha", "ALPHABET"}));
    EXPECT_EQ(shownTitle(), "ALPHABET");
    EXPECT_EQ(pickedTitle(), "ALPHABET");
    // ALPHABET is the first section shown after opening, so there is nothing behind it.
    EXPECT_FALSE(main->Back1->isEnabled()); // the first section visited

    // Case ignored beyond ASCII; a second visit starts with every title again.
    whenModalShown([&](QWidget *modal) {
        auto *typed = modal->findChild<QLineEdit *>("filterText");
        EXPECT_TRUE(typed->text().isEmpty());
        // No other title has a non-ASCII letter, so only the last one is kept and Enter chooses
        // it.
        typed->insert(QString::fromUtf8("\xCF\x89")); // QTest types ASCII only
        QTest::keyClick(typed, Qt::Key_Enter);
    });
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(shownTitle(), QString::fromUtf8("\xCE\xA9mega"));
    // ALPHABET was shown before, so Back is now on.
    EXPECT_TRUE(main->Back1->isEnabled());
}

TEST_P(GoInBothModes, GoToHeadingWithoutAChoiceChangesNothing)
{
    open(fourHeadings, GetParam());
    pickRow(1);
    whenModalShown([&](QWidget *modal) {
        auto *typed = modal->findChild<QLineEdit *>("filterText");
        QTest::keyClicks(typed, "zzz");
        // No title contains "zzz", so the list is empty.
        EXPECT_EQ(modal->findChild<QLabel *>("kept")->text(), "0 of 4 headings");
        QTest::keyClick(typed, Qt::Key_Return); // nothing to choose: the window stays
        EXPECT_TRUE(modal->isVisible());
        QTest::keyClick(typed, Qt::Key_Escape);
    });
    press(Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(allModalActionsRan());
    // Escape closes the window without a choice, so Beta stays both shown and picked.
    EXPECT_EQ(shownTitle(), "Beta");
    EXPECT_EQ(pickedTitle(), "Beta");
}

INSTANTIATE_TEST_SUITE_P(Modes, GoInBothModes, testing::Values(Mode::List, Mode::Drop),
                         [](const auto &info) {
                             // Gives the test names List and Drop.
                             return std::string(info.param == Mode::List ? "List" : "Drop");
                         });

} // namespace
} // namespace tl::test
