// Keeping the catalogue from end to end through the real main window: sections and entries
// made in the editor, read back through "Show DB Explorer"; moves kept or dropped.

#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTreeView>

#include "app_driver.h"
#include "catalogue_ui/dbef.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Drives the catalogue editor through the main window's menu. The helpers find the editor's
// widgets by object name, so these tests depend on those names.
class CatalogueEndToEnd : public AppFixture {
protected:
    catalogue_ui::TDBForm *editor() const { return windows->dbForm(); }
    QTreeWidget *sections() const
    {
        return editor()->findChild<QTreeWidget *>(QStringLiteral("folder"));
    }
    QMenuBar *editorMenu() const
    {
        return editor()->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    }

    // "Edit DB" from the main window's menu; `inEditor` runs while the editor is shown.
    void editCatalogue(const std::function<void()> &inEditor)
    {
        // `ran` shows that the editor became the modal window. Afterwards the editor must be
        // hidden, so `inEditor` has to close it, either with the close box or with Close DB.
        bool ran = false;
        whenModalShown([&](QWidget *modal) {
            ran = true;
            ASSERT_EQ(modal, editor());
            // Expanding every node makes nested sections visible, so visualItemRect gives them a
            // real rectangle to click or drop on.
            sections()->expandAll();
            inEditor();
        });
        chooseMenu(main, QStringLiteral("DB Explorer"), QStringLiteral("Edit DB"));
        EXPECT_TRUE(ran);
        EXPECT_TRUE(allModalActionsRan());
        EXPECT_FALSE(editor()->isVisible());
    }

    void editorCommand(const QString &menu, const QString &item = {})
    {
        chooseMenu(editorMenu(), menu, item);
    }

    // `command` picks an item of the New menu. The folder form that appears gets the label typed
    // into it and then its first button pressed.
    void newSection(const QString &command, const QString &label)
    {
        whenModalShown([&](QWidget *modal) {
            ASSERT_EQ(modal, windows->folderForm());
            QTest::keyClicks(modal->findChild<QLineEdit *>(QStringLiteral("fname")), label);
            QTest::mouseClick(modal->findChild<QWidget *>(QStringLiteral("RxSpeedButton1")),
                              Qt::LeftButton);
        });
        editorCommand(QStringLiteral("New"), command);
    }

    void clickSection(const QString &label)
    {
        QTreeWidgetItem *item = findItem(sections(), label);
        ASSERT_TRUE(item) << label.toStdString();
        const QRect r = sections()->visualItemRect(item);
        // The click lands three pixels in from the row's left edge, on the item's own rectangle.
        QTest::mouseClick(sections()->viewport(), Qt::LeftButton, {},
                          QPoint(r.left() + 3, r.center().y()));
    }

    // Drops the selected section on a node's label, as the mouse would.
    void dropOnLabel(const QString &label)
    {
        // Builds the drag by hand: a payload in the editor's section format that carries the
        // target label as UTF-8, delivered to the viewport as an enter event and then a drop, the
        // order a real drag uses.
        const QRect r = sections()->visualItemRect(findItem(sections(), label));
        const QPoint point(r.left() + 3, r.center().y());
        QMimeData data;
        data.setData(QLatin1String(catalogue_ui::TDBForm::sectionDragFormat), label.toUtf8());
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sections()->viewport(), &enter);
        QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(sections()->viewport(), &drop);
    }

    // Walks the editor's tree depth first into "level:label" strings. For example, Third placed
    // under First gives "0:First", then "1:Third".
    std::vector<std::string> shownShape() const
    {
        std::vector<std::string> shape;
        std::function<void(QTreeWidgetItem *, int)> walk = [&](QTreeWidgetItem *item, int level) {
            shape.push_back(std::to_string(level) + ":" + item->text(0).toStdString());
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), level + 1);
        };
        for (int i = 0; i < sections()->topLevelItemCount(); ++i)
            walk(sections()->topLevelItem(i), 0);
        return shape;
    }

    // Reads the same shape from the files in the data directory with the program's own LoadDB, in
    // node order, with Level giving the depth.
    std::vector<std::string> savedShape() const
    {
        catalogue::TCatalogueTree tree;
        catalogue::LoadDB(tree, dir.dir());
        std::vector<std::string> shape;
        for (int i = 0; i < tree.NodeCount(); ++i)
            shape.push_back(std::to_string(catalogue::TCatalogueTree::Level(tree.NodeAt(i))) + ":" +
                            tree.NodeAt(i)->label);
        return shape;
    }
};

TEST_F(CatalogueEndToEnd, CatalogueMadeInTheEditorOpensAndReads)
{
    // Each "## " line starts an area for the key "##", so the document has two areas: "Getting
    // started" and "Going further".
    const std::string document = dir.write("guide.txt", "Preface\r\n## Getting started\r\nFirst "
                                                        "steps.\r\n## Going further\r\nMore.\r\n");
    editCatalogue([&] {
        newSection(QStringLiteral("New section"), QStringLiteral("Manuals"));
        newSection(QStringLiteral("New subsection"), QStringLiteral("Tools"));
        whenModalShown([&](QWidget *modal) {
            catalogue_ui::TFileForm *form = windows->fileForm();
            ASSERT_EQ(modal, form);
            QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("fname")),
                             QStringLiteral("Tool guide"));
            QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("fkey")),
                             QStringLiteral("##"));
            whenModalShown([&](QWidget *fileDialog) {
                auto *name = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                ASSERT_TRUE(name);
                name->setText(QString::fromStdString(document)); // no completion list

                QTest::keyClick(name, Qt::Key_Return);
            });
            QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("RxSpeedButton1")),
                              Qt::LeftButton); // "..."
            QTest::mouseClick(form->findChild<QWidget *>(QStringLiteral("RxSpeedButton2")),
                              Qt::LeftButton); // "Add"
        });
        editorCommand(QStringLiteral("New"), QStringLiteral("New file"));
        editorCommand(QStringLiteral("Close DB"));
    });
    // The sections file has one line per section, a tab for each level of depth, and CRLF line
    // endings.
    EXPECT_EQ(dir.read("tltree.trc"), "Manuals\r\n\tTools\r\n");

    openThroughMenu(QStringLiteral("Tools"), QStringLiteral("Tool guide"));
    // Opening through the explorer loads the document and lists its areas, and row 1 is the second
    // area.
    EXPECT_EQ(main->readerState().cur_path(), document);
    ASSERT_EQ(main->area_list->model()->rowCount(), 2);
    clickIndex(main->area_list, main->area_list->model()->index(1, 0));
    EXPECT_TRUE(main->p_text->toPlainText().startsWith(QStringLiteral("Going further")));
    EXPECT_TRUE(main->p_text->toPlainText().contains(QStringLiteral("More.")));
}

TEST_F(CatalogueEndToEnd, MoveIsKeptByCloseDBAndDroppedByTheCloseBox)
{
    writeCatalogue(dir.dir(),
                   {{"First", "", "", ""}, {"Second", "", "", ""}, {"Third", "", "", ""}});
    // Dropping Third on First makes it First's child: level 1, after First and before Second.
    const std::vector<std::string> before = {"0:First", "0:Second", "0:Third"};
    const std::vector<std::string> moved = {"0:First", "1:Third", "0:Second"};

    std::vector<std::string> afterDrop;
    editCatalogue([&] {
        clickSection(QStringLiteral("Third"));
        dropOnLabel(QStringLiteral("First"));
        afterDrop = shownShape();
        // The close box leaves the files unchanged, even though the view showed the move.
        editor()->close(); // the close box
    });
    EXPECT_EQ(afterDrop, moved);
    EXPECT_EQ(savedShape(), before);

    std::vector<std::string> reopened;
    editCatalogue([&] {
        reopened = shownShape();
        // Reloading also clears the previous selection.
        EXPECT_TRUE(sections()->selectedItems().isEmpty());
        clickSection(QStringLiteral("Third"));
        dropOnLabel(QStringLiteral("First"));
        editorCommand(QStringLiteral("Close DB"));
    });
    EXPECT_EQ(reopened, before) << "the next Edit DB reloads the files";
    EXPECT_EQ(savedShape(), moved);

    // A third opening shows the moved shape, read back from the files that Close DB wrote.
    editCatalogue([&] {
        reopened = shownShape();
        editor()->close();
    });
    EXPECT_EQ(reopened, moved);
}

// With the records file missing at Edit DB, the editor keeps what it held from the previous
// opening instead of reloading.
TEST_F(CatalogueEndToEnd, EditDBWithoutCatalogueFilesKeepsWhatTheEditorHeld)
{
    std::vector<std::string> shown;
    editCatalogue([&] {
        shown = shownShape();
        newSection(QStringLiteral("New section"), QStringLiteral("Kept"));
        editor()->close();
    });
    EXPECT_TRUE(shown.empty()) << "nothing at the first opening";
    std::filesystem::remove(dir.file("tlrecs.tdb"));
    editCatalogue([&] {
        shown = shownShape();
        editor()->close();
    });
    EXPECT_EQ(shown, std::vector<std::string>{"0:Kept"});
}

TEST_F(CatalogueEndToEnd, EditDBWhoseLoadFailsReportsAndShowsNoEditor)
{
    writeCatalogue(dir.dir(), {{"Good", "", "", ""}});
    // Overwrites the sections file so that a line two tabs deep follows a level-0 line, a jump of
    // two levels.
    dir.write("tltree.trc", "Good\r\n\t\tDeep\r\n");
    ScriptedMessages messages;
    // No callback is queued because the editor is never expected to show. The failure arrives
    // through the scripted message box.
    chooseMenu(main, QStringLiteral("DB Explorer"), QStringLiteral("Edit DB"));
    EXPECT_FALSE(editor()->isVisible());
    // No full stop: the message ends in a double quote, which sorts before ".".
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Invalid level (2) for item \"Deep\"")});
    // The editor's tree still holds "Good", the line before the one that failed.
    EXPECT_EQ(shownShape(), std::vector<std::string>{"0:Good"}) << "what the tree holds";
}

} // namespace
} // namespace tl::test
