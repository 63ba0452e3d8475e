// Using the program without the mouse: the open window's keys, and names for every list and
// pane that a screen reader can tell.
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>

#include "app/aboutf.h"
#include "app/helpf.h"
#include "app_driver.h"
#include "catalogue_ui/dbef.h"

namespace tl::test {
using namespace tl::app;
namespace {

// The catalogue holds two "Books" entries that both open doc.txt with its two "##" sections, and
// an "Empty" row with blank name, key and file.
class KeyboardTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        dir.write("doc.txt", "## One\nalpha\n## Two\nbeta\n");
        writeCatalogue(dir.dir(), {{"Books", "Doc", "##", "doc.txt"},
                                   {"Books", "Other", "##", "doc.txt"},
                                   {"Empty", "", "", ""}});
    }

    // "Show DB Explorer" from the menu, with `keys` driving the open window.
    void openWindowWith(std::function<void(catalogue_ui::TOpenForm *)> keys)
    {
        // The key steps are registered before the menu action shows the window; the focus must
        // first be inside it, or the key clicks would go elsewhere.
        whenModalShown([&](QWidget *modal) {
            // The steps run only if the window shown is the open window; the ASSERT stops them
            // otherwise.
            auto *open = qobject_cast<catalogue_ui::TOpenForm *>(modal);
            ASSERT_NE(open, nullptr);
            ASSERT_TRUE(focusInto(open));
            keys(open);
        });
        main->OpenDBExplorer1->trigger();
        EXPECT_TRUE(allModalActionsRan());
    }

    // From "Close", Tab goes round to the sections.
    static void tabToSections(catalogue_ui::TOpenForm *open)
    {
        open->RxSpeedButton2->setFocus();
        // The "Close" button is last in the tab order, so one Tab wraps round to the sections.
        QTest::keyClick(open->RxSpeedButton2, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), open->folder);
    }
};

TEST_F(KeyboardTest, TabGoesThroughSectionsEntriesAndButtons)
{
    openWindowWith([](catalogue_ui::TOpenForm *open) {
        std::vector<QWidget *> visited;
        open->folder->setFocus();
        // Five Tabs from the sections visit the entries and both buttons, then come back to the
        // sections.
        for (int i = 0; i < 5; ++i) {
            visited.push_back(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(visited,
                  (std::vector<QWidget *>{open->folder, open->file_list, open->RxSpeedButton1,
                                          open->RxSpeedButton2, open->folder}));
        // Escape closes the window, so the modal call in openWindowWith returns.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
}

TEST_F(KeyboardTest, ArrowsPickAnEntryAndEnterOpensIt)
{
    openWindowWith([](catalogue_ui::TOpenForm *open) {
        // Tabbed into, each list selects its first item.
        tabToSections(open);
        EXPECT_EQ(open->folder->selectedItems().value(0)->text(0), "Books");
        // Enter on a section does nothing.
        QTest::keyClick(open->folder, Qt::Key_Return);
        // The window must still be up after Enter on a section.
        ASSERT_TRUE(open->isVisible());
        QTest::keyClick(open->folder, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), open->file_list);
        ASSERT_EQ(open->file_list->selectedItems().size(), 1);
        EXPECT_EQ(open->file_list->selectedItems()[0]->text(0), "Doc");
        QTest::keyClick(open->file_list, Qt::Key_Down);
        ASSERT_EQ(open->file_list->selectedItems().size(), 1);
        EXPECT_EQ(open->file_list->selectedItems()[0]->text(0), "Other");
        // The key panel follows the entry selected with the arrows.
        EXPECT_EQ(open->keyPanel->text(), "Key : ##");
        QTest::keyClick(open->file_list, Qt::Key_Return);
    });
    // "Other" points at doc.txt too; it was opened, so the reader has that path and its two
    // sections.
    EXPECT_EQ(main->readerState().cur_path(), "doc.txt");
    EXPECT_EQ(main->readerState().entries(), 2u);
}

TEST_F(KeyboardTest, EscapeClosesTheWindowAsCloseDoes)
{
    openWindowWith([](catalogue_ui::TOpenForm *open) {
        tabToSections(open);
        QTest::keyClick(open->folder, Qt::Key_Tab);
        ASSERT_EQ(open->file_list->selectedItems().size(), 1);
        QTest::keyClick(open->file_list, Qt::Key_Escape);
    });
    // Escape leaves no document loaded and gives the same Cancel result as "Close".
    EXPECT_EQ(main->readerState().entries(), 0u);
    EXPECT_EQ(windows->openForm()->modalResult(), widgets::ModalResult::Cancel);
}

TEST_F(KeyboardTest, EnterOrSpaceOnAButtonPressesIt)
{
    // Records the texts of the message boxes shown meanwhile, so they can be compared below.
    ScriptedMessages boxes;
    // "Open" with nothing selected answers as a click does, and the window stays.
    openWindowWith([](catalogue_ui::TOpenForm *open) {
        open->RxSpeedButton1->setFocus();
        QTest::keyClick(open->RxSpeedButton1, Qt::Key_Return);
        EXPECT_TRUE(open->isVisible());
        QTest::keyClick(open->RxSpeedButton1, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), open->RxSpeedButton2);
        QTest::keyClick(open->RxSpeedButton2, Qt::Key_Space);
    });
    // Exactly one box was raised, by Return on "Open", and Space on "Close" cancelled the window.
    EXPECT_EQ(boxes.texts(), QStringList{"Unselected name"});
    EXPECT_EQ(windows->openForm()->modalResult(), widgets::ModalResult::Cancel);

    openWindowWith([](catalogue_ui::TOpenForm *open) {
        // Tabbing selects "Books" and then "Doc", so Enter on "Open" loads its two sections.
        tabToSections(open);
        QTest::keyClick(open->folder, Qt::Key_Tab);
        QTest::keyClick(open->file_list, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), open->RxSpeedButton1);
        QTest::keyClick(open->RxSpeedButton1, Qt::Key_Enter);
    });
    EXPECT_EQ(main->readerState().entries(), 2u);
}

TEST_F(KeyboardTest, EnterWithoutAnEntryInTheListDoesNothing)
{
    openWindowWith([](catalogue_ui::TOpenForm *open) {
        // The focus is set directly, without tabbing through the sections, so the list has no
        // entry selected to open.
        open->file_list->setFocus();
        QTest::keyClick(open->file_list, Qt::Key_Return);
        EXPECT_TRUE(open->isVisible());
        QTest::keyClick(open->file_list, Qt::Key_Escape);
    });
}

TEST_F(KeyboardTest, AltVOpensTheViewMenuAndItsLettersChoose)
{
    const qreal normal = main->p_text->font().pointSizeF();
    // Alt+V opens the View menu; the letter L then chooses an item that makes the list pane's font
    // one point larger.
    pressKeyIn(main, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->View1->isVisible(); }, patientMs));
    QTest::keyClick(main->View1, Qt::Key_L);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->View1->isVisible(); }, patientMs));
    EXPECT_EQ(main->p_text->font().pointSizeF(), normal + 1);
}

// Every list and text pane of every window carries a name of its own.
TEST_F(KeyboardTest, EveryListAndPaneHasAnAccessibleName)
{
    // The help window is opened first so it exists to be searched; it is found as a child of the
    // main window.
    main->Help2->trigger();
    auto *help = main->findChild<THelpForm *>();
    ASSERT_NE(help, nullptr);
    // The database, open and about windows are searched along with the main window and the help
    // window.
    const std::vector<QWidget *> windowsToLook = {main, windows->dbForm(), windows->openForm(),
                                                  windows->aboutForm(), help};
    int seen = 0;
    for (QWidget *window : windowsToLook) {
        for (auto *area : window->findChildren<QAbstractScrollArea *>()) {
            // Headers, and the list inside a drop-down box, belong to their owners.
            if (area->window() != window || qobject_cast<QHeaderView *>(area) ||
                qobject_cast<QComboBox *>(area->parentWidget()->parentWidget()))
                continue;
            ++seen;
            EXPECT_FALSE(area->accessibleName().isEmpty())
                << window->objectName().toStdString() << "/" << area->objectName().toStdString();
        }
        for (auto *box : window->findChildren<QComboBox *>()) {
            if (box->window() != window)
                continue;
            ++seen;
            EXPECT_FALSE(box->accessibleName().isEmpty()) << box->objectName().toStdString();
        }
    }
    // At least nine widgets must have been checked, so the test cannot pass by finding none.
    EXPECT_GE(seen, 9);
    // The help window is closed so it does not stay open after the test.
    help->close();
}

} // namespace
} // namespace tl::test
