/*
 * Drives the main window through its menus, contents views and text panes, checking the start
 * state, the menu layout, the data directory, opening catalogued documents, mode switches, the
 * progress bar, the drop-down width, the catalogue windows, message boxes and exit. MainWindowTest
 * writes a document and a one-entry catalogue into the test directory, opens that entry through
 * the menu, and then reads titles from, or picks entries in, whichever contents view the Mode
 * names. BothModes runs the same opening tests once for each Mode. ScriptedMessages objects record
 * the messages asked while they live, along with any answers they were given, and whenModalShown
 * queues an action for the next modal window. Each test therefore sets these up before the call
 * that raises the message or window.
 */
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

#include <chrono>
#include <filesystem>

#include "app/aboutf.h"
#include "app/contentsdrop.h"
#include "app/gradprogress.h"
#include "app/helpf.h"
#include "app_driver.h"
#include "catalogue_ui/dbef.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"

namespace tl::test {
using namespace tl::app;
namespace {

// The worked example: key "##", marks at 8 and 23, titles "One" and "Two".
constexpr std::string_view example = "Intro\n## One\nAlpha\n##Two\nBeta";

// Each Mode pairs a contents view with its text pane: List uses area_list and p_text, and Drop
// uses area_drop and pd_text.
enum class Mode { List, Drop };

// Returns the caption of the mode's item in the Interface menu, so the same string serves both
// switchTo and the trace labels.
QString modeName(Mode mode)
{
    return mode == Mode::List ? QStringLiteral("List contents")
                              : QStringLiteral("Drop down contents");
}

// Fixture for the main-window tests; its helpers take a Mode, so one test body can run against
// either contents view.
class MainWindowTest : public AppFixture {
protected:
    // Writes `text` as a document and a catalogue whose one entry opens it.
    void catalogueWith(std::string_view text, const std::string &key = "##")
    {
        dir.write("doc.txt", text);
        // As these tests use them, the entry's fields are folder, entry, heading key and file;
        // CatalogueIsReadAgainAtEveryShowing shows that a later write replaces the earlier entries
        // rather than adding to them.
        writeCatalogue(dir.dir(), {{"Books", "Doc", key, "doc.txt"}});
    }

    // With a document open, a switch to the other mode raises a reminder message, so callers wrap
    // the switch in ScriptedMessages wherever one may come.
    void switchTo(Mode mode) { chooseMenu(main, QStringLiteral("Interface"), modeName(mode)); }

    QStringList titles(Mode mode) const
    {
        QStringList result;
        // Only the asked mode's model is read; tests check the other mode's model separately to
        // see that it stays empty.
        QAbstractItemModel *model =
            mode == Mode::List ? main->area_list->model() : main->area_drop->model();
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data().toString();
        return result;
    }

    QPlainTextEdit *pane(Mode mode) const
    {
        // p_text is read-only and pd_text is editable, as the start-up test checks, which is why
        // the typing tests use the drop-down pane.
        return mode == Mode::List ? main->p_text : main->pd_text;
    }

    // Picks contents entry `row` with the mouse: a click in the list, or the drop-down list
    // opened and the entry clicked in it.
    void pick(Mode mode, int row)
    {
        // The list responds to a click on the row itself, while the drop-down needs its popup
        // opened first, which pickInDropDown does.
        if (mode == Mode::List) {
            clickIndex(main->area_list, main->area_list->model()->index(row, 0));
            return;
        }
        pickInDropDown(main->area_drop, row);
    }
};

// A fresh window shows page 0 of the stacked widget with the list mode checked, both views and
// panes empty, the reader state empty, and g1 hidden at 100.
TEST_F(MainWindowTest, StartsInListModeWithNothingOpen)
{
    EXPECT_EQ(main->windowTitle(), "Tomelet");
    EXPECT_EQ(main->nb->currentIndex(), 0);
    EXPECT_EQ(main->nb->widget(0)->objectName(), "0");
    EXPECT_EQ(main->nb->widget(1)->objectName(), "1");
    EXPECT_TRUE(main->Listcontents1->isChecked());
    EXPECT_FALSE(main->Dropdown1->isChecked());
    EXPECT_EQ(main->area_list->model()->rowCount(), 0);
    EXPECT_EQ(main->area_drop->count(), 0);
    EXPECT_TRUE(main->p_text->toPlainText().isEmpty());
    EXPECT_TRUE(main->pd_text->toPlainText().isEmpty());
    EXPECT_TRUE(main->p_text->isReadOnly());
    EXPECT_FALSE(main->pd_text->isReadOnly());
    EXPECT_FALSE(main->g1->isVisible());
    EXPECT_EQ(main->g1->position(), 100);
    EXPECT_TRUE(main->readerState().cur_mark().empty());
    EXPECT_TRUE(main->readerState().cur_path().empty());
    EXPECT_TRUE(main->readerState().mark_pos().empty());
    EXPECT_EQ(main->findChild<QLabel *>("Panel2")->text(), "Contents");
    EXPECT_EQ(main->findChild<QStackedWidget *>("nb"), main->nb);
    // No catalogue is read at start-up, and the other windows stay hidden.
    for (QWidget *window : std::initializer_list<QWidget *>{
             windows->dbForm(), windows->openForm(), windows->folderForm(), windows->fileForm(),
             windows->aboutForm()})
        EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(windows->openForm()->folder->topLevelItemCount(), 0);
}

// QObject::children keeps children in the order they were added, so this checks creation order;
// creating any window a second time would add a sixth entry and fail the comparison.
TEST_F(MainWindowTest, CreatesTheWindowsOnceInOrderUnderTheMainWindow)
{
    std::vector<QString> order;
    for (QObject *child : main->children())
        if (auto *window = qobject_cast<QDialog *>(child))
            order.push_back(QString::fromLatin1(window->metaObject()->className()));
    const std::vector<QString> expected = {
        "tl::catalogue_ui::TDBForm", "tl::catalogue_ui::TOpenForm", "tl::catalogue_ui::TFolderForm",
        "tl::catalogue_ui::TFileForm", "tl::app::TAboutForm"};
    EXPECT_EQ(order, expected);
}

TEST_F(MainWindowTest, MenuHasTheCaptionsAndNoShortcuts)
{
    const std::vector<std::pair<QString, QStringList>> menus = {
        {"DB Explorer", {"Edit DB", "Show DB Explorer"}},
        {"Interface", {"List contents", "Drop down contents"}},
        {"Help", {"Help", "About"}},
        {"Exit", {}},
    };
    // Menus added later sit between "Interface" and "Help"; they are tested on their own.
    QList<QAction *> bar = main->MainMenu1->actions();
    // The first two and the last two menus are the fixed ones; with six menus, remove(2, 2) drops
    // entries 2 and 3 and keeps 0, 1, 4 and 5.
    ASSERT_GE(bar.size(), 4);
    bar.remove(2, bar.size() - 4);
    for (std::size_t i = 0; i < menus.size(); ++i) {
        SCOPED_TRACE(menus[i].first.toStdString());
        EXPECT_EQ(bar[static_cast<qsizetype>(i)]->text(), menus[i].first);
        QStringList items;
        // Exit is a plain action with no menu, so its list of items stays empty and matches {}.
        if (QMenu *menu = bar[static_cast<qsizetype>(i)]->menu())
            for (QAction *item : menu->actions()) {
                items << item->text();
                EXPECT_TRUE(item->shortcut().isEmpty());
            }
        EXPECT_EQ(items, menus[i].second);
    }
    // An exclusive group unchecks one mode's item when the other is checked, and the mode-switch
    // tests rely on this.
    EXPECT_TRUE(main->interfaceGroup->isExclusive());
    EXPECT_EQ(main->interfaceGroup->actions(),
              (QList<QAction *>{main->Listcontents1, main->Dropdown1}));
}

TEST_F(MainWindowTest, DataDirIsTheStartDirectoryWithOneSlashAndStays)
{
    // The fixture runs with the test directory as the working directory, as the restore at the end
    // of this test shows, and dataDir is compared with dir.dir() rather than dir.path().
    EXPECT_EQ(main->dataDir(), dir.dir());

    // Later changes of the working directory do not move the catalogue.
    writeCatalogue(dir.dir(), {{"Here", "", "", ""}});
    TempDir elsewhere;
    writeCatalogue(elsewhere.dir(), {{"There", "", "", ""}});
    // After this move, the catalogue seen must still come from the start-up directory: "Here" is
    // present and "There" is absent.
    std::filesystem::current_path(elsewhere.path());
    whenModalShown([&](QWidget *modal) {
        auto *open = qobject_cast<catalogue_ui::TOpenForm *>(modal);
        ASSERT_NE(open, nullptr);
        EXPECT_NE(findItem(open->folder, "Here"), nullptr);
        EXPECT_EQ(findItem(open->folder, "There"), nullptr);
        QTest::mouseClick(open->RxSpeedButton2, Qt::LeftButton);
    });
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    // Fails if the open window was never shown, because the queued action then never ran.
    EXPECT_TRUE(allModalActionsRan());
    // Restores the working directory so the rest of the fixture works in the test directory.
    std::filesystem::current_path(dir.path());
}

// Runs without the fixture: the window is built while "/" is the working directory, and the
// directory is restored before any check, so a failure cannot leave the process at the root.
TEST(MainWindowDataDir, RootGetsNoSecondSlash)
{
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path("/");
    TMainForm main;
    std::filesystem::current_path(previous);
    EXPECT_EQ(main.dataDir(), "/");
}

// Each TEST_P below runs once with Mode::List and once with Mode::Drop, named by the generator at
// the instantiation.
class BothModes : public MainWindowTest, public ::testing::WithParamInterface<Mode> {};

TEST_P(BothModes, OpensAndShowsEverySection)
{
    const Mode mode = GetParam();
    catalogueWith(example);
    // Only the drop-down mode needs a switch; nothing is open yet, so no reminder is raised.
    if (mode == Mode::Drop)
        switchTo(mode);
    ScriptedMessages messages;
    openThroughMenu("Books", "Doc");

    // The texts of any messages are joined into the failure output, so an unexpected message shows
    // what it said.
    EXPECT_TRUE(messages.asked.empty()) << messages.texts().join('|').toStdString();
    EXPECT_EQ(titles(mode), (QStringList{"One", "Two"}));
    EXPECT_TRUE(titles(mode == Mode::List ? Mode::Drop : Mode::List).isEmpty());
    EXPECT_EQ(main->readerState().cur_mark(), "##");
    EXPECT_EQ(main->readerState().cur_path(), "doc.txt");
    EXPECT_EQ(main->readerState().mark_pos(), (std::vector<reader::Position>{8, 23}));
    EXPECT_FALSE(main->g1->isVisible());
    EXPECT_EQ(main->g1->position(), 100);
    // Opening fills only the contents view; the pane stays empty until an entry is picked.
    EXPECT_TRUE(pane(mode)->toPlainText().isEmpty());

    pick(mode, 0);
    // The first section runs from its heading up to the next one, without the line break before
    // it; the heading "##Two", with no space, still gives the title "Two".
    EXPECT_EQ(pane(mode)->toPlainText(), "One\nAlpha");
    // The last section ends with the CR of the final line break, which shows as one.
    pick(mode, 1);
    EXPECT_EQ(pane(mode)->toPlainText(), "Two\nBeta\n");
}

TEST_P(BothModes, ReopeningReplacesContentsAndEmptiesThePane)
{
    const Mode mode = GetParam();
    // The two documents use different keys, "#" and "@@", so the second open must scan with its
    // own key and not with the first one's.
    dir.write("a.txt", "#A\nx\n#B\ny\n");
    dir.write("b.txt", "@@ First\n1\n@@ Second\n2\n@@ Third\n");
    writeCatalogue(dir.dir(), {{"S", "A", "#", "a.txt"}, {"S", "B", "@@", "b.txt"}});
    if (mode == Mode::Drop)
        switchTo(mode);
    openThroughMenu("S", "A");
    pick(mode, 1);
    ASSERT_FALSE(pane(mode)->toPlainText().isEmpty());

    ScriptedMessages messages;
    openThroughMenu("S", "B");
    EXPECT_EQ(titles(mode), (QStringList{"First", "Second", "Third"}));
    // Reopening empties the pane even though an entry was picked in the previous document.
    EXPECT_TRUE(pane(mode)->toPlainText().isEmpty());
    EXPECT_EQ(main->readerState().mark_pos(), (std::vector<reader::Position>{1, 14, 28}));
    pick(mode, 2);
    // The last section runs to the end of the file, so its heading line keeps its break.
    EXPECT_EQ(pane(mode)->toPlainText(), "Third\n");
}

TEST_P(BothModes, MarkNotFoundLeavesTheListEmpty)
{
    const Mode mode = GetParam();
    struct Case {
        const char *what;
        std::string_view text;
        std::string key;
    };
    // In each case the key finds no heading: the key is absent, the key is empty, the file is
    // empty, the key differs only in case, or the heading comes only after a NUL byte; that last
    // string_view is given its length of 7 explicitly because otherwise the literal would end at
    // the NUL.
    const Case cases[] = {
        {"key absent", "no headings here\n", "##"},
        {"empty key", "## heading\n", ""},
        {"empty file", "", "##"},
        {"case differs", "AB title\n", "ab"},
        {"after a NUL", std::string_view("A\0## x\n", 7), "##"},
    };
    if (mode == Mode::Drop)
        switchTo(mode);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        catalogueWith(c.text, c.key);
        ScriptedMessages messages;
        bool barHiddenAtMessage = false;
        // Runs at the moment the message is asked, so it shows the bar was already hidden then,
        // not only after the message was answered.
        messages.onAsk = [&](const widgets::MessageRequest &) {
            barHiddenAtMessage = !main->g1->isVisible();
        };
        openThroughMenu("Books", "Doc");
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::Information);
        EXPECT_EQ(messages.asked[0].text, "Mark not found");
        EXPECT_TRUE(barHiddenAtMessage);
        EXPECT_TRUE(titles(mode).isEmpty());
        // No mark positions remain from an earlier case, even though every case reuses the same
        // window.
        EXPECT_TRUE(main->readerState().mark_pos().empty());
        EXPECT_FALSE(main->g1->isVisible());
    }
}

TEST_P(BothModes, UnreadableDocumentIsReportedWithAFullStop)
{
    const Mode mode = GetParam();
    catalogueWith(example);
    if (mode == Mode::Drop)
        switchTo(mode);
    // A document is opened first, so the test can see that the failed open clears its contents
    // rather than leaving them in place.
    openThroughMenu("Books", "Doc");
    ASSERT_EQ(titles(mode).size(), 2);

    writeCatalogue(dir.dir(), {{"Books", "Gone", "##", "missing.txt"}});
    int barShown = 0;
    // Counts every Show event of the bar, so even a brief showing during the failed open is
    // caught; returning false lets each event through unchanged.
    struct ShowCounter : QObject {
        int *count;
        explicit ShowCounter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Show)
                ++*count;
            return false;
        }
    } counter(&barShown);
    main->g1->installEventFilter(&counter);
    ScriptedMessages messages;
    openThroughMenu("Books", "Gone");
    // Removed before the counter goes out of scope at the end of the test.
    main->g1->removeEventFilter(&counter);

    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::ErrorReport);
    EXPECT_EQ(messages.asked[0].title, "Tomelet");
    EXPECT_EQ(messages.asked[0].text, "Cannot open file missing.txt.");
    EXPECT_TRUE(titles(mode).isEmpty());
    EXPECT_TRUE(pane(mode)->toPlainText().isEmpty());
    // Zero shows means the bar never appeared, not merely that it ended up hidden.
    EXPECT_EQ(barShown, 0);
    // The reader state takes the key and path of the failed entry, although nothing from it is
    // shown.
    EXPECT_EQ(main->readerState().cur_mark(), "##");
    EXPECT_EQ(main->readerState().cur_path(), "missing.txt");
}

TEST_P(BothModes, CloseLeavesTheOpenDocumentAlone)
{
    const Mode mode = GetParam();
    catalogueWith(example);
    if (mode == Mode::Drop)
        switchTo(mode);
    openThroughMenu("Books", "Doc");
    pick(mode, 0);
    // The open window's Close button dismisses it without opening anything, so the earlier
    // document, its pick and its mark positions stay.
    whenModalShown([&](QWidget *modal) { pickInOpenWindow(modal, "Books", "Doc", "Close"); });
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(titles(mode), (QStringList{"One", "Two"}));
    EXPECT_EQ(pane(mode)->toPlainText(), "One\nAlpha");
    EXPECT_EQ(main->readerState().mark_pos(), (std::vector<reader::Position>{8, 23}));
}

// The generator turns each Mode into the test-name suffix "List" or "Drop".
INSTANTIATE_TEST_SUITE_P(Modes, BothModes, ::testing::Values(Mode::List, Mode::Drop),
                         [](const auto &info) {
                             return info.param == Mode::List ? "List" : "Drop";
                         });

TEST_F(MainWindowTest, ModeSwitches)
{
    struct Case {
        const char *what;
        std::string_view document; // opened first in the list mode; empty: nothing opened
        bool backAgain;            // then straight back to the list mode
        int messages;
    };
    // messages is the number of reminders expected, which is one only when a document with entries
    // is open at the switch. "document without marks" raises "Mark not found" while quiet and then
    // no reminder. "there and straight back" asks only once, because the first switch has already
    // cleared the document and the way back has nothing to remind of.
    const Case cases[] = {
        {"nothing open", {}, false, 0},
        {"document with entries", example, false, 1},
        {"document without marks", "plain\n", false, 0},
        {"there and straight back", example, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A previous case may end in the drop-down mode; nothing is open by then, so going back
        // raises no message.
        if (main->nb->currentIndex() != 0)
            switchTo(Mode::List);
        if (!c.document.empty()) {
            catalogueWith(c.document);
            ScriptedMessages quiet;
            openThroughMenu("Books", "Doc");
            // The document without marks has no entry to pick.
            if (!titles(Mode::List).isEmpty())
                pick(Mode::List, 0);
        }
        ScriptedMessages messages;
        bool checkMovedFirst = false;
        int entriesAtMessage = 0;
        // At the reminder, the Drop item is already checked and the list still holds its two
        // entries, so the contents are cleared after the message, not before it.
        messages.onAsk = [&](const widgets::MessageRequest &) {
            checkMovedFirst = main->Dropdown1->isChecked() && !main->Listcontents1->isChecked();
            entriesAtMessage = static_cast<int>(titles(Mode::List).size());
        };
        switchTo(Mode::Drop);
        EXPECT_EQ(main->nb->currentIndex(), 1);
        EXPECT_TRUE(main->Dropdown1->isChecked());
        EXPECT_FALSE(main->Listcontents1->isChecked());
        if (c.messages) {
            EXPECT_TRUE(checkMovedFirst);
            EXPECT_EQ(entriesAtMessage, 2);
        }
        if (c.backAgain) {
            switchTo(Mode::List);
            EXPECT_TRUE(main->Listcontents1->isChecked());
        }
        ASSERT_EQ(static_cast<int>(messages.asked.size()), c.messages);
        for (const auto &asked : messages.asked) {
            EXPECT_EQ(asked.kind, widgets::MessageKind::Information);
            EXPECT_EQ(asked.text, "After change interface, your need reopen file");
        }
        // Whatever the case, after the switch nothing is open in either mode and the reader state
        // is reset.
        EXPECT_TRUE(titles(Mode::List).isEmpty());
        EXPECT_TRUE(titles(Mode::Drop).isEmpty());
        EXPECT_TRUE(main->p_text->toPlainText().isEmpty());
        EXPECT_TRUE(main->pd_text->toPlainText().isEmpty());
        EXPECT_TRUE(main->readerState().cur_mark().empty());
        EXPECT_TRUE(main->readerState().cur_path().empty());
        EXPECT_TRUE(main->readerState().mark_pos().empty());
    }
}

TEST_F(MainWindowTest, SwitchFromDropDownModeClearsItAndAsksOnce)
{
    catalogueWith(example);
    switchTo(Mode::Drop);
    openThroughMenu("Books", "Doc");
    pick(Mode::Drop, 1);
    ScriptedMessages messages;
    // From the drop-down mode too, with a section shown, one reminder is asked and the drop-down
    // box and its pane are emptied.
    switchTo(Mode::List);
    EXPECT_EQ(messages.texts(), QStringList{"After change interface, your need reopen file"});
    EXPECT_EQ(main->area_drop->count(), 0);
    EXPECT_TRUE(main->pd_text->toPlainText().isEmpty());
    EXPECT_TRUE(main->Listcontents1->isChecked());
}

TEST_F(MainWindowTest, ChoosingTheShownModeChangesNothing)
{
    // In the second round the list mode still holds the first round's document, so the switch to
    // Drop is quieted for the reminder it raises.
    for (Mode mode : {Mode::List, Mode::Drop}) {
        SCOPED_TRACE(modeName(mode).toStdString());
        catalogueWith(example);
        if (mode == Mode::Drop) {
            ScriptedMessages quiet;
            switchTo(Mode::Drop);
        }
        openThroughMenu("Books", "Doc");
        pick(mode, 0);
        ScriptedMessages messages;
        // Choosing the item of the mode already shown asks nothing and keeps the contents, the
        // pane and the reader state.
        switchTo(mode);
        EXPECT_TRUE(messages.asked.empty());
        EXPECT_EQ(titles(mode), (QStringList{"One", "Two"}));
        EXPECT_EQ(pane(mode)->toPlainText(), "One\nAlpha");
        EXPECT_EQ(main->readerState().cur_mark(), "##");
        EXPECT_EQ((mode == Mode::List ? main->Listcontents1 : main->Dropdown1)->isChecked(), true);
    }
}

TEST_F(MainWindowTest, FocusFollowsToTheNewPage)
{
    // The window must hold the application's focus before a widget's hasFocus can turn true, and
    // both checks wait because focus changes arrive through events.
    ASSERT_TRUE(focusInto(main));
    main->area_list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->area_list->hasFocus(); }, patientMs));
    switchTo(Mode::Drop);
    // After the switch, the drop-down box on the newly shown page takes the focus.
    EXPECT_TRUE(QTest::qWaitFor([&] { return main->area_drop->hasFocus(); }, patientMs));
}

TEST_F(MainWindowTest, TypedTextGoesAtTheNextPickAndAtTheSwitch)
{
    catalogueWith(example);
    switchTo(Mode::Drop);
    openThroughMenu("Books", "Doc");
    pick(Mode::Drop, 0);
    main->pd_text->setFocus();
    // The word is typed into the editable drop-down pane; the next pick replaces the whole pane,
    // so the typed word is gone.
    QTest::keyClicks(main->pd_text, "typed");
    ASSERT_TRUE(main->pd_text->toPlainText().contains("typed"));
    pick(Mode::Drop, 1);
    EXPECT_EQ(main->pd_text->toPlainText(), "Two\nBeta\n");
    QTest::keyClicks(main->pd_text, "more");
    ScriptedMessages messages;
    // The switch empties the pane, including text typed after the last pick, and the messages
    // object takes the reminder.
    switchTo(Mode::List);
    EXPECT_TRUE(main->pd_text->toPlainText().isEmpty());
}

TEST_F(MainWindowTest, DropDownKeysPickEntriesToo)
{
    catalogueWith(example);
    switchTo(Mode::Drop);
    openThroughMenu("Books", "Doc");
    // Opening picks nothing in the drop-down box, so no entry is current.
    EXPECT_EQ(main->area_drop->currentIndex(), -1);
    main->area_drop->setFocus();
    // Down in the closed box moves the current entry from -1 to 0, and that change alone shows the
    // section; a second Down moves to entry 1.
    QTest::keyClick(main->area_drop, Qt::Key_Down);
    EXPECT_EQ(main->pd_text->toPlainText(), "One\nAlpha");
    QTest::keyClick(main->area_drop, Qt::Key_Down);
    EXPECT_EQ(main->pd_text->toPlainText(), "Two\nBeta\n");
}

TEST_F(MainWindowTest, ListSelectionCleared)
{
    catalogueWith(example);
    openThroughMenu("Books", "Doc");
    pick(Mode::List, 1);
    const QString shown = main->p_text->toPlainText();
    // A Ctrl+click on the selected row deselects it, but the pane keeps the section it shows, so
    // only a pick changes the pane.
    clickIndex(main->area_list, main->area_list->model()->index(1, 0), Qt::ControlModifier);
    ASSERT_TRUE(main->area_list->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(main->p_text->toPlainText(), shown);
}

TEST_F(MainWindowTest, DocumentTextShowsAsUtf8OrOneBytePerCharacter)
{
    struct Case {
        const char *what;
        std::string_view text;
        QString title;
        QString section;
    };
    // Valid UTF-8 is read as UTF-8; otherwise each byte is one character, which is how fromLatin1
    // builds the expected text. A lone CR ends a line just as CRLF does and shows as a line break
    // in the pane.
    const Case cases[] = {
        {"valid UTF-8", "## Caf\xC3\xA9\ncr\xC3\xA8me\n## b\n", QString::fromUtf8("Caf\xC3\xA9"),
         QString::fromUtf8("Caf\xC3\xA9\ncr\xC3\xA8me")},
        {"not UTF-8", "## Caf\xE9\ncr\xE8me\n## b\n", QString::fromLatin1("Caf\xE9"),
         QString::fromLatin1("Caf\xE9\ncr\xE8me")},
        {"CR line ends", "## one\rtwo\rthree\r## b\r", "one", "one\ntwo\nthree"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        catalogueWith(c.text);
        openThroughMenu("Books", "Doc");
        ASSERT_EQ(titles(Mode::List).size(), 2);
        EXPECT_EQ(titles(Mode::List)[0], c.title);
        pick(Mode::List, 0);
        EXPECT_EQ(main->p_text->toPlainText(), c.section);
    }
}

TEST_F(MainWindowTest, LongSectionsReadBackLineForLine)
{
    // Thousands of lines of different lengths, blank ones among them, in both panes.
    std::string text = "## long\r\n";
    QStringList lines{"long"};
    for (int i = 0; i < 3000; ++i) {
        const std::string line = i % 7 == 0 ? std::string() : "line " + std::string(i % 90, 'x');
        text += line + "\r\n";
        lines << QString::fromStdString(line);
    }
    text += "## end\r\n";
    for (Mode mode : {Mode::List, Mode::Drop}) {
        SCOPED_TRACE(modeName(mode).toStdString());
        catalogueWith(text);
        ScriptedMessages quiet;
        if (mode == Mode::Drop)
            switchTo(mode);
        openThroughMenu("Books", "Doc");
        pick(mode, 0);
        // Each CRLF becomes a single '\n', and the section stops before "## end", so there is no
        // trailing break.
        EXPECT_EQ(pane(mode)->toPlainText(), lines.join('\n'));
    }
}

// Records every painting of the bar: its position and whether it had its size.
struct BarPaints : QObject {
    // The watched bar gets the filter for exactly the lifetime of this recorder, from its
    // constructor to its destructor.
    TGradProgress *bar;
    std::vector<int> positions;
    bool allSized = true;
    explicit BarPaints(TGradProgress *b) : bar(b) { bar->installEventFilter(this); }
    ~BarPaints() override { bar->removeEventFilter(this); }
    // Records the position at each Paint and passes the event on; allSized stays true only if
    // every paint saw a width above 16 and a height of exactly 16.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            positions.push_back(bar->position());
            allSized = allSized && bar->width() > 16 && bar->height() == 16;
        }
        return false;
    }
};

TEST_F(MainWindowTest, BarPaintsAtOnceDuringTheScan)
{
    // 12345 bytes of text: one advance every 124 visits, 99 advances in all.
    std::string text = "## only heading\n";
    while (text.size() < 12345 - 2)
        text += "x";
    text += "\n";
    catalogueWith(text);
    BarPaints paints(main->g1);
    ScriptedMessages messages;
    openThroughMenu("Books", "Doc");
    // The paints come during the open itself: at most one for each position from 0 to 100,
    // starting at 0, ending at 100, and never going back.
    ASSERT_FALSE(paints.positions.empty());
    EXPECT_TRUE(paints.allSized);
    EXPECT_LE(paints.positions.size(), 101u);
    EXPECT_EQ(paints.positions.front(), 0);
    EXPECT_EQ(paints.positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(paints.positions.begin(), paints.positions.end()));
    // The bar is hidden again once the open has finished.
    EXPECT_FALSE(main->g1->isVisible());
}

// Values above 100 are clamped to 100, while negative values are ignored and leave a new bar at
// its starting value of 100.
TEST(GradProgress, PositionIsClampedAndPaintedAtOnce)
{
    struct Case {
        int set;
        int expected;
    };
    // For example, 101 gives 100 with one paint, -50 gives 100 with no paint, and 100 on a bar
    // already at 100 still paints once.
    const Case cases[] = {{0, 0},      {42, 42},  {100, 100}, {101, 100},
                          {1000, 100}, {-1, 100}, {-50, 100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set);
        TGradProgress bar;
        bar.resize(200, 16);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar, patientMs));
        // Lets the paints from showing the bar happen before the recorder is installed, so only
        // the paint caused by setPosition is counted.
        QCoreApplication::processEvents();
        BarPaints paints(&bar);
        bar.setPosition(c.set);
        EXPECT_EQ(bar.position(), c.expected);
        // Painted before the event loop ran again; an ignored value paints nothing.
        EXPECT_EQ(paints.positions.size(), c.set < 0 ? 0u : 1u);
    }
}

TEST_F(MainWindowTest, DropDownListIsAsWideAsItsWidestTitle)
{
    struct Case {
        const char *what;
        std::string text;
        bool widerThanBox;
    };
    // 120 'W's make one title wider than the box, so the popup must grow; in the narrow case the
    // titles fit well inside the box.
    std::string longTitles = "## short\n";
    longTitles += "## " + std::string(120, 'W') + " the longest heading of them all\n";
    longTitles += "## medium length heading\n";
    const Case cases[] = {
        {"wide titles", longTitles, true},
        {"narrow titles", "## a\n## bb\n", false},
    };
    // The switch comes before anything is open, so it raises no reminder.
    switchTo(Mode::Drop);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        catalogueWith(c.text);
        openThroughMenu("Books", "Doc");
        // A click on the closed box opens its popup list, and the wait covers the time until it
        // shows.
        QTest::mouseClick(main->area_drop, Qt::LeftButton);
        QAbstractItemView *list = main->area_drop->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, patientMs));
        const QFontMetrics metrics(list->font());
        int widest = 0;
        for (const QString &title : titles(Mode::Drop))
            widest = std::max(widest, metrics.horizontalAdvance(title));
        // room is the width available for the items, and popup is the width of the popup window
        // around the list.
        const int room = list->viewport()->width();
        const int popup = list->window()->width();
        if (c.widerThanBox) {
            // The items get the widest title plus 8, with up to 2 more, and the popup then grows
            // wider than the box.
            EXPECT_GE(room, widest + 8);
            EXPECT_LE(room, widest + 8 + 2);
            EXPECT_GT(popup, main->area_drop->width());
        } else {
            // With narrow titles the popup keeps the box's own width.
            EXPECT_EQ(popup, main->area_drop->width());
        }
        // Escape closes the popup without a pick, so the current entry stays at -1.
        QTest::keyClick(list, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible(); }, patientMs));
        EXPECT_EQ(main->area_drop->currentIndex(), -1);
    }
}

// The open window shows the catalogue as it is on disk at each showing: the rewrite between the
// two showings replaces "Old" with "New" and "Newer".
TEST_F(MainWindowTest, CatalogueIsReadAgainAtEveryShowing)
{
    writeCatalogue(dir.dir(), {{"Old", "", "", ""}});
    QStringList seen;
    auto look = [&](QWidget *modal) {
        auto *open = qobject_cast<catalogue_ui::TOpenForm *>(modal);
        ASSERT_NE(open, nullptr);
        for (int i = 0; i < open->folder->topLevelItemCount(); ++i)
            seen << open->folder->topLevelItem(i)->text(0);
        QTest::mouseClick(open->RxSpeedButton2, Qt::LeftButton);
    };
    whenModalShown(look);
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    writeCatalogue(dir.dir(), {{"New", "", "", ""}, {"Newer", "", "", ""}});
    whenModalShown(look);
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(seen, (QStringList{"Old", "New", "Newer"}));
}

TEST_F(MainWindowTest, BrokenCatalogueIsReportedAndTheWindowNotShown)
{
    writeCatalogue(dir.dir(), {{"Books", "Doc", "##", "doc.txt"}});
    // With tltree.trc removed from the written catalogue, the attempt to read it is reported as an
    // error under the program's title, and the open window is not shown.
    std::filesystem::remove(dir.file("tltree.trc"));
    ScriptedMessages messages;
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::ErrorReport);
    EXPECT_EQ(messages.asked[0].title, "Tomelet");
    EXPECT_FALSE(windows->openForm()->isVisible());
}

TEST_F(MainWindowTest, EditDbLoadsTheCatalogueWhenThereIsOne)
{
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        // The absent round comes first, because the catalogue written for the present round stays
        // in the directory afterwards.
        if (present)
            writeCatalogue(dir.dir(), {{"Books/Novels", "Doc", "##", "doc.txt"}});
        int nodes = -1;
        whenModalShown([&](QWidget *modal) {
            auto *editor = qobject_cast<catalogue_ui::TDBForm *>(modal);
            ASSERT_NE(editor, nullptr);
            nodes = editor->catalogue().NodeCount();
            editor->close();
        });
        chooseMenu(main, "DB Explorer", "Edit DB");
        EXPECT_TRUE(allModalActionsRan());
        // Without a catalogue the editor starts with no nodes; with the one entry written it holds
        // 2.
        EXPECT_EQ(nodes, present ? 2 : 0);
    }
}

TEST_F(MainWindowTest, HelpShowsTheGuide)
{
    chooseMenu(main, "Help", "Help");
    // Help is not modal here: it is found as a child of the main window and checked while it is
    // visible.
    auto *help = main->findChild<THelpForm *>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QString text = help->contents->toPlainText();
    for (const char *part : {"Reading a document", "List contents", "Drop down contents", "Edit DB",
                             "Go to heading", "Finding in the document"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part;
}

TEST_F(MainWindowTest, AboutIsShownModally)
{
    bool shown = false;
    // The queued action closes the About window, which ends the modal showing and lets chooseMenu
    // return.
    whenModalShown([&](QWidget *modal) {
        shown = qobject_cast<TAboutForm *>(modal) != nullptr;
        modal->close();
    });
    chooseMenu(main, "Help", "About");
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_TRUE(shown);
}

TEST_F(MainWindowTest, ExitAndCloseBoxEndWithoutAQuestion)
{
    for (bool byMenu : {true, false}) {
        SCOPED_TRACE(byMenu);
        // The window is shown again in each round, because the previous round closed it.
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main, patientMs));
        ScriptedMessages messages;
        if (byMenu)
            chooseMenu(main, "Exit");
        else
            main->close();
        // Closing the main window ends the event loop: it is the only window that counts.
        EXPECT_FALSE(main->isVisible());
        EXPECT_TRUE(main->testAttribute(Qt::WA_QuitOnClose));
        EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
        EXPECT_TRUE(messages.asked.empty());
    }
}

// Another program may rewrite an open document: no section is cut from the new bytes as if
// they were the old ones.
TEST_F(MainWindowTest, ADocumentChangedSinceItOpenedIsOfferedToBeReadAgain)
{
    catalogueWith("## One\nAlpha\n## Two\nBeta\n");
    // Written a while ago, so that a change now shows in the time too.
    const std::string path = dir.file("doc.txt");
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                               std::chrono::seconds(10));
    openThroughMenu("Books", "Doc");
    pick(Mode::List, 0);
    EXPECT_EQ(main->p_text->toPlainText(), "One\nAlpha");

    // Saved as editors do: a new file put in the old one's place.
    std::filesystem::rename(
        dir.write("new.txt", "## Zero\nNew\n## One\nAlpha, again\n## Two\nBeta\n"), path);
    {
        // The answer false declines reading the file again: the pane is emptied and the old titles
        // stay.
        ScriptedMessages messages({false});
        pick(Mode::List, 1);
        // The test waits for the question, because it may come only after the pick returns.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, patientMs));
        EXPECT_EQ(messages.texts(),
                  QStringList{"The file doc.txt has changed since it was opened. Open it again?"});
        EXPECT_TRUE(main->p_text->toPlainText().isEmpty());
        EXPECT_EQ(titles(Mode::List), (QStringList{"One", "Two"}));
    }
    // The answer true reads the file again: three titles appear, and the pick of "One" finds that
    // title at row 1, after "Zero", and shows its new section.
    ScriptedMessages messages({true});
    pick(Mode::List, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return titles(Mode::List).size() == 3; }, patientMs));
    // The same heading, found by its title where the new text has it.
    EXPECT_EQ(main->p_text->toPlainText(), "One\nAlpha, again");
    EXPECT_EQ(main->area_list->currentIndex().row(), 1);
    // Only the one question is asked for this pick.
    EXPECT_EQ(messages.asked.size(), 1u);
}

// A few cases with the real message boxes: their titles, texts and buttons.
QStringList buttonsOf(QMessageBox *box)
{
    QStringList captions;
    for (QAbstractButton *button : box->buttons())
        captions << button->text();
    return captions;
}

TEST_F(MainWindowTest, RealBoxes)
{
    struct Seen {
        QString title, text;
        QStringList buttons;
    };
    // Builds an action that records a box's title, text and button captions, then clicks its first
    // button to close it.
    auto answer = [](Seen *seen) {
        return [seen](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            *seen = {box->windowTitle(), box->text(), buttonsOf(box)};
            QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        };
    };

    // "Mark not found" after the open window has closed.
    catalogueWith("nothing\n");
    Seen notFound;
    // The inner action is queued before the entry is picked, so it is ready for the message box
    // that comes up once the open window has closed.
    whenModalShown([&](QWidget *modal) {
        whenModalShown(answer(&notFound));
        pickInOpenWindow(modal, "Books", "Doc");
    });
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    EXPECT_EQ(notFound.title, "Information");
    EXPECT_EQ(notFound.text, "Mark not found");
    EXPECT_EQ(notFound.buttons, QStringList{"OK"});

    // The error report of a document that cannot be opened.
    writeCatalogue(dir.dir(), {{"Books", "Gone", "##", "gone.txt"}});
    Seen report;
    whenModalShown([&](QWidget *modal) {
        whenModalShown(answer(&report));
        pickInOpenWindow(modal, "Books", "Gone");
    });
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    EXPECT_EQ(report.title, "Tomelet");
    EXPECT_EQ(report.text, "Cannot open file gone.txt.");
    EXPECT_EQ(report.buttons, QStringList{"OK"});

    // The reminder at a mode switch.
    catalogueWith(example);
    {
        // The braces end the scripted messages before the switch, so the reminder comes up as a
        // real box.
        ScriptedMessages quiet;
        openThroughMenu("Books", "Doc");
    }
    Seen reminder;
    whenModalShown(answer(&reminder));
    switchTo(Mode::Drop);
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(reminder.title, "Information");
    EXPECT_EQ(reminder.text, "After change interface, your need reopen file");
    EXPECT_EQ(reminder.buttons, QStringList{"OK"});
}

} // namespace
} // namespace tl::test
