/*
 * Drives the catalogue open window with real mouse clicks in a running Qt event loop, and checks
 * what the window shows and what it returns. A fixture gives each test its own TOpenForm, loaded
 * with a small sample catalogue. Tests either inspect the widgets directly or call showing, which
 * runs a callback while showModal is blocking. That callback clicks sections and entries and must
 * end the window with a button or close. The test then checks the modal result and chosenKey and
 * chosenPath. Tests that expect message boxes first create a ScriptedMessages and read the raised
 * texts, kinds and titles from it afterwards.
 */
#include <functional>
#include <stdexcept>

#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "catalogue_ui/openf.h"
#include "common/error.h"
#include "gui_driver.h"
#include "widgets/flatbutton.h"

namespace tl::test {
using namespace tl::catalogue_ui;
namespace {

// A null item fails the test, but ASSERT_NE returns only from this helper. Scrolling first puts
// the item's rectangle inside the viewport. The click is then sent to the rectangle's centre in
// viewport coordinates, because that is the widget the view takes mouse events on.
void click(QTreeWidget *view, QTreeWidgetItem *item)
{
    ASSERT_NE(item, nullptr);
    view->scrollToItem(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(item).center());
}

// Books (two entries, one name twice), Books/Novels (one entry), Empty (none), and a section
// read from a tree file without its record.
void sampleCatalogue(catalogue::TCatalogueTree &tree)
{
    // Clearing first makes the catalogue the same whatever nodes the form's tree held from an
    // earlier load.
    tree.Clear();
    catalogue::TSectionNode *books = tree.AddSubsection(nullptr, "Books");
    catalogue::AddEntry(*books->record(), {"Guide", "##", "guide.txt"});
    // The two Twin entries differ only in key and path, so a test that picks a row by index can
    // tell which Twin the window used.
    catalogue::AddEntry(*books->record(), {"Twin", "@1", "one.txt"});
    catalogue::AddEntry(*books->record(), {"Twin", "@2", "two.txt"});
    catalogue::TSectionNode *novels = tree.AddSubsection(books, "Novels");
    // An entry with an empty key and path, used to check that the panels then show their prefixes
    // alone.
    catalogue::AddEntry(*novels->record(), {"Long", "", ""});
    tree.AddSubsection(nullptr, "Empty");
    // Clicking Orphan is later expected to give an empty list.
    tree.AppendNode(nullptr, "Orphan");
}

class OpenWindowTest : public ::testing::Test {
protected:
    // loadCatalogue takes a callable that fills the tree. After this one, the folder view holds
    // three top-level sections.
    void SetUp() override { open.loadCatalogue(sampleCatalogue); }

    // Shows the window modally and runs `inside` while it is shown; it must end the window.
    widgets::ModalResult showing(const std::function<void(TOpenForm &)> &inside)
    {
        // The callback is registered before showModal, because showModal does not return until the
        // window ends.
        whenModalShown([&](QWidget *modal) {
            ASSERT_EQ(modal, &open);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&open, patientMs));
            inside(open);
            // Closing a window left open lets showModal return, so a faulty callback fails the
            // test instead of blocking it.
            if (open.isVisible()) {
                ADD_FAILURE() << "the open window stayed open";
                open.close();
            }
        });
        const widgets::ModalResult result = open.showModal();
        // Confirms that the registered callback actually ran while the window was shown.
        EXPECT_TRUE(allModalActionsRan());
        return result;
    }

    QStringList entryNames() const
    {
        QStringList names;
        // Reads column 0 of each top-level row in order, so a name used twice appears twice.
        for (int i = 0; i < open.file_list->topLevelItemCount(); ++i)
            names << open.file_list->topLevelItem(i)->text(0);
        return names;
    }

    QString keyPanel() const { return open.keyPanel->text(); }
    QString pathPanel() const { return open.pathPanel->text(); }

    // RxSpeedButton1 carries the OK result and RxSpeedButton2 the Cancel result, as
    // LooksAsDescribed checks.
    void pressOpen() { QTest::mouseClick(open.RxSpeedButton1, Qt::LeftButton); }
    void pressClose() { QTest::mouseClick(open.RxSpeedButton2, Qt::LeftButton); }

    TOpenForm open;
};

TEST_F(OpenWindowTest, LooksAsDescribed)
{
    EXPECT_EQ(open.windowTitle(), "Open");
    EXPECT_TRUE(open.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(open.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Before any entry is chosen, the key panel ends in a space and the path panel does not.
    EXPECT_EQ(keyPanel(), "Key : ");
    EXPECT_EQ(pathPanel(), "Path :");
    EXPECT_EQ(open.RxSpeedButton1->text(), "Open");
    EXPECT_EQ(open.RxSpeedButton1->modalResult(), widgets::ModalResult::OK);
    EXPECT_EQ(open.RxSpeedButton2->text(), "Close");
    EXPECT_EQ(open.RxSpeedButton2->modalResult(), widgets::ModalResult::Cancel);
    EXPECT_EQ(open.folder->headerItem()->text(0), "Sections");
    EXPECT_EQ(open.file_list->columnCount(), 1);
    EXPECT_EQ(open.file_list->headerItem()->text(0), "Name");
    EXPECT_EQ(open.file_list->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(open.file_list->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(open.folder->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(open.findChild<QSplitter *>("vgSplitter1")->handleWidth(), 3);
}

TEST_F(OpenWindowTest, ShowsTheCatalogueTreeWithNothingSelected)
{
    // Only top-level sections count here: Novels is a child of Books, so three sections give a
    // count of 3.
    ASSERT_EQ(open.folder->topLevelItemCount(), 3);
    EXPECT_EQ(open.folder->topLevelItem(0)->text(0), "Books");
    EXPECT_EQ(open.folder->topLevelItem(0)->child(0)->text(0), "Novels");
    EXPECT_EQ(open.folder->topLevelItem(1)->text(0), "Empty");
    EXPECT_EQ(open.folder->topLevelItem(2)->text(0), "Orphan");
    EXPECT_TRUE(open.folder->selectedItems().isEmpty());
    EXPECT_EQ(open.file_list->topLevelItemCount(), 0);
}

TEST_F(OpenWindowTest, SectionsFillTheListAndEntriesTheStatusPanels)
{
    // Choosing a section fills the list but selects no entry, so both panels keep their initial
    // texts.
    showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Books"));
        EXPECT_EQ(entryNames(), (QStringList{"Guide", "Twin", "Twin"}));
        EXPECT_TRUE(window.file_list->selectedItems().isEmpty());
        EXPECT_EQ(keyPanel(), "Key : ");
        EXPECT_EQ(pathPanel(), "Path :");

        // Two entries of one name each carry their own key and path.
        struct Case {
            int row;
            QString key, path;
        };
        // The rows are visited in the order 0, 2, 1. The panels must therefore follow the clicked
        // row, not the previous click or a lookup by name, which could not tell the two Twins
        // apart.
        for (const Case &c :
             {Case{0, "Key : ##", "Path : guide.txt"}, Case{2, "Key : @2", "Path : two.txt"},
              Case{1, "Key : @1", "Path : one.txt"}}) {
            click(window.file_list, window.file_list->topLevelItem(c.row));
            EXPECT_EQ(keyPanel(), c.key);
            EXPECT_EQ(pathPanel(), c.path);
        }
        pressClose();
    });
}

// In each case an entry chosen in Books survives a switch of section. The list refills and clears
// its selection while the panels still show Twin @1. Open is then refused with one Error message
// titled Error, and the window stays until Close.
TEST_F(OpenWindowTest, AnotherSectionRefillsTheListAndKeepsThePanels)
{
    struct Case {
        const char *section;
        QStringList entries;
    };
    const Case cases[] = {
        {"Novels", {"Long"}}, {"Empty", {}}, {"Orphan", {}}, // no record: an empty list
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.section);
        // Created inside the loop, so each case counts only its own messages.
        ScriptedMessages messages;
        const widgets::ModalResult result = showing([&](TOpenForm &window) {
            click(window.folder, findItem(window.folder, "Books"));
            // Row 1 is the first Twin, whose key is @1.
            click(window.file_list, window.file_list->topLevelItem(1));
            click(window.folder, findItem(window.folder, c.section));
            EXPECT_EQ(entryNames(), c.entries);
            EXPECT_TRUE(window.file_list->selectedItems().isEmpty());
            EXPECT_EQ(keyPanel(), "Key : @1");
            EXPECT_EQ(pathPanel(), "Path : one.txt");
            pressOpen();
            EXPECT_TRUE(window.isVisible());
            pressClose();
        });
        EXPECT_EQ(result, widgets::ModalResult::Cancel);
        EXPECT_EQ(messages.texts(), QStringList{"Unselected name"});
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::Error);
        EXPECT_EQ(messages.asked[0].title, "Error");
    }
}

TEST_F(OpenWindowTest, EmptyKeyAndPathShowThePrefixesAlone)
{
    showing([&](TOpenForm &window) {
        // The key and path of the Long entry are empty, so the path panel becomes "Path : " with a
        // trailing space, unlike its initial "Path :".
        click(window.folder, findItem(window.folder, "Novels"));
        click(window.file_list, findItem(window.file_list, "Long"));
        EXPECT_EQ(keyPanel(), "Key : ");
        EXPECT_EQ(pathPanel(), "Path : ");
        pressClose();
    });
}

TEST_F(OpenWindowTest, OpenWithoutAnEntryComplainsAndStays)
{
    ScriptedMessages messages;
    int opens = 0;
    const widgets::ModalResult result = showing([&](TOpenForm &window) {
        // With no entry selected, each of the three presses raises a message and leaves the window
        // open. The loop ends with opens at 3, so QStringList(opens, ...) expects three identical
        // texts.
        for (; opens < 3; ++opens) {
            pressOpen();
            EXPECT_TRUE(window.isVisible());
        }
        pressClose();
    });
    EXPECT_EQ(result, widgets::ModalResult::Cancel);
    EXPECT_EQ(messages.texts(), QStringList(opens, "Unselected name"));
}

TEST_F(OpenWindowTest, OpenWithAnEntryEndsWithOkAndGivesKeyAndPath)
{
    const widgets::ModalResult result = showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Books"));
        // Row 2 is the second Twin. Getting @2 and two.txt back shows the result comes from the
        // clicked row, not from the first entry with that name.
        click(window.file_list, window.file_list->topLevelItem(2));
        pressOpen();
    });
    EXPECT_EQ(result, widgets::ModalResult::OK);
    EXPECT_EQ(open.chosenKey(), "@2");
    EXPECT_EQ(open.chosenPath(), "two.txt");
}

TEST_F(OpenWindowTest, DoubleClickOnlySelects)
{
    showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Books"));
        QTreeWidgetItem *guide = findItem(window.file_list, "Guide");
        // A double-click selects the row like a single click but does not open it.
        QTest::mouseDClick(window.file_list->viewport(), Qt::LeftButton, {},
                           window.file_list->visualItemRect(guide).center());
        EXPECT_TRUE(window.isVisible());
        EXPECT_TRUE(guide->isSelected());
        pressClose();
    });
}

TEST_F(OpenWindowTest, CloseAndCloseBoxEndWithCancel)
{
    // true ends the window with the Close button, false with close(), as the close box would. Both
    // must give Cancel even with an entry selected.
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        const widgets::ModalResult result = showing([&](TOpenForm &window) {
            click(window.folder, findItem(window.folder, "Books"));
            click(window.file_list, window.file_list->topLevelItem(0));
            if (byButton)
                pressClose();
            else
                window.close();
        });
        EXPECT_EQ(result, widgets::ModalResult::Cancel);
    }
}

TEST_F(OpenWindowTest, KeepsEverythingBetweenShowings)
{
    showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Books"));
        click(window.file_list, window.file_list->topLevelItem(1));
        pressClose();
    });
    // The same form shown a second time keeps the list, the panels and the folder selection from
    // the first showing, so Open succeeds without a new click.
    const widgets::ModalResult result = showing([&](TOpenForm &window) {
        EXPECT_EQ(entryNames(), (QStringList{"Guide", "Twin", "Twin"}));
        EXPECT_EQ(keyPanel(), "Key : @1");
        EXPECT_EQ(pathPanel(), "Path : one.txt");
        EXPECT_EQ(window.folder->selectedItems().value(0), findItem(window.folder, "Books"));
        pressOpen(); // the entry chosen last time opens at once
    });
    EXPECT_EQ(result, widgets::ModalResult::OK);
    EXPECT_EQ(open.chosenKey(), "@1");
}

TEST_F(OpenWindowTest, ReloadShowsTheNewTreeAndKeepsTheCopiedEntries)
{
    showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Books"));
        click(window.file_list, window.file_list->topLevelItem(0));
        pressClose();
    });
    // The reload replaces the folder items and clears their selection. The list still shows the
    // three Books rows, and chosenKey still gives the key of row 0, although the tree no longer
    // holds Books.
    open.loadCatalogue([](catalogue::TCatalogueTree &tree) {
        tree.Clear();
        tree.AddSubsection(nullptr, "Fresh");
    });
    ASSERT_EQ(open.folder->topLevelItemCount(), 1);
    EXPECT_EQ(open.folder->topLevelItem(0)->text(0), "Fresh");
    EXPECT_TRUE(open.folder->selectedItems().isEmpty());
    EXPECT_EQ(entryNames(), (QStringList{"Guide", "Twin", "Twin"}));
    EXPECT_EQ(open.chosenKey(), "##");
    EXPECT_EQ(keyPanel(), "Key : ##");
}

TEST_F(OpenWindowTest, FailedLoadShowsWhatTheTreeHoldsAndPassesTheError)
{
    // Books is selected before the failing load, on a window that is not shown.
    click(open.folder, findItem(open.folder, "Books"));
    // The fill callback throws after adding one section. loadCatalogue must pass the Error on, yet
    // still rebuild the folder view from what the tree then holds.
    EXPECT_THROW(open.loadCatalogue([](catalogue::TCatalogueTree &tree) {
        tree.Clear();
        tree.AddSubsection(nullptr, "Half");
        throw Error("Cannot open file x");
    }),
                 Error);
    ASSERT_EQ(open.folder->topLevelItemCount(), 1);
    EXPECT_EQ(open.folder->topLevelItem(0)->text(0), "Half");
    // The rebuilt tree is usable: its items point at the tree's nodes.
    showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Half"));
        // Half got its record from AddSubsection but no entries, so its list is empty.
        EXPECT_TRUE(entryNames().isEmpty());
        pressClose();
    });
}

TEST_F(OpenWindowTest, MismatchedListsFillWhatTheyShareAndReport)
{
    open.loadCatalogue([](catalogue::TCatalogueTree &tree) {
        tree.Clear();
        catalogue::TSectionNode *node = tree.AddSubsection(nullptr, "Odd");
        // Three names, two keys and three paths.
        node->record()->fnames = {"a", "b", "c"};
        node->record()->fkeys = {"k1", "k2"};
        node->record()->fpaths = {"p1", "p2", "p3"};
    });
    ScriptedMessages messages;
    showing([&](TOpenForm &window) {
        click(window.folder, findItem(window.folder, "Odd"));
        // Only the first two names are listed, as many as there are keys. One ErrorReport names
        // index 2, the first index past the key list.
        EXPECT_EQ(entryNames(), (QStringList{"a", "b"}));
        pressClose();
    });
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::ErrorReport);
    // A closing bracket sorts before the full stop: none is added.
    EXPECT_EQ(messages.asked[0].text, "List index out of bounds (2)");
}

TEST_F(OpenWindowTest, CatalogueTextsThatAreNotUtf8ShowByteForByte)
{
    open.loadCatalogue([](catalogue::TCatalogueTree &tree) {
        tree.Clear();
        // These texts hold bytes above 0x7F that do not form valid UTF-8.
        catalogue::TSectionNode *node = tree.AddSubsection(nullptr, "Caf\xE9");
        catalogue::AddEntry(*node->record(), {"R\xE9sum\xE9", "\xA7", "d\xE9j\xE0.txt"});
    });
    showing([&](TOpenForm &window) {
        // The window must show each stored byte as the Latin-1 character of the same value, so
        // items are looked up with fromLatin1.
        click(window.folder, findItem(window.folder, QString::fromLatin1("Caf\xE9")));
        click(window.file_list, findItem(window.file_list, QString::fromLatin1("R\xE9sum\xE9")));
        EXPECT_EQ(keyPanel(), QString::fromLatin1("Key : \xA7"));
        pressOpen();
    });
    // The chosen key and path must compare equal to the literals that were stored in the record.
    EXPECT_EQ(open.chosenKey(), "\xA7");
    EXPECT_EQ(open.chosenPath(), "d\xE9j\xE0.txt");
}

} // namespace
} // namespace tl::test
