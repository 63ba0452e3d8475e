// The catalogue editor, driven as a person does: menus, keys, clicks and drops.

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "case_names.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_folder.h"
#include "catalogue_bytes.h"
#include "catalogue_ui/dbef.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"
#include "catalogue_ui/sectiontree.h"
#include "common/messages.h"
#include "gui_driver.h"
#include "tempdir.h"
#include "widgets/flatbutton.h"
#include "widgets/messages.h"

namespace {

using namespace tl;
using namespace tl::catalogue_ui;
using namespace tl::test;
using widgets::FlatButton;

// One line of a catalogue: a section at its level, its record name and its entries.
struct Section {
    // Depth in the tree, 0 for a top-level section; treeBytes writes this many TABs before the
    // label, and shapeOf puts it before the colon.
    int level;
    // The text the sections tree shows and the tree file holds on this section's line.
    std::string label;
    // The record's own name field, kept apart from the label: edit_section_ok expects the label
    // "C2" with the name still "C", so editing a section changes only the label.
    std::string name;
    // Each entry adds one CR LF line to each of the record's three joined fields; an empty list
    // gives three empty fields.
    std::vector<catalogue::CatalogueEntry> entries;
};
using Outline = std::vector<Section>;

// The tree file of an outline: level TABs, the label, CR LF.
std::string treeBytes(const Outline &outline)
{
    // Each section adds one line. For {1, "C"} that is "\tC\r\n", so base gives
    // "A\r\n\tC\r\n\tD\r\nB\r\n". An empty outline gives an empty file.
    std::string out;
    for (const Section &s : outline)
        out += std::string(static_cast<size_t>(s.level), '\t') + s.label + "\r\n";
    return out;
}

// The records file of an outline: 16-bit little-endian count and field lengths.
std::string recordsBytes(const Outline &outline)
{
    // The count comes first, then one record per section in outline order. A record is tied to its
    // tree line only by that position, as the test with one record for two tree lines relies on.
    std::string out = u16(outline.size());
    for (const Section &s : outline) {
        // The three strings grow in step, one line per entry. For section A of base, names is
        // "n1\r\nn2\r\n", keys is "k1\r\nk2\r\n" and paths is "p1\r\np2\r\n".
        std::string names, keys, paths;
        for (const catalogue::CatalogueEntry &e : s.entries) {
            names += e.name + "\r\n";
            keys += e.key + "\r\n";
            paths += e.path + "\r\n";
        }
        // The fields go in a fixed order: the record name, then the names, keys and paths. field()
        // prefixes each with its 16-bit length.
        out += field(s.name) + field(names) + field(keys) + field(paths);
    }
    return out;
}

// The shape and labels of a tree, one "level:label" per node in pre-order.
std::vector<std::string> shapeOf(const Outline &outline)
{
    // An outline's own shape, for example "1:C" for {1, "C"}. The three overloads give one form,
    // so a test can set the expected outline, the catalogue model and the widget against each
    // other with ==.
    std::vector<std::string> shape;
    for (const Section &s : outline)
        shape.push_back(std::to_string(s.level) + ":" + s.label);
    return shape;
}

// The catalogue model's shape, in NodeAt index order with each node's level from
// TCatalogueTree::Level. Tests compare it with the widget's pre-order shape, so the two must list
// nodes in the same order.
std::vector<std::string> shapeOf(catalogue::TCatalogueTree &tree)
{
    std::vector<std::string> shape;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        catalogue::TSectionNode *node = tree.NodeAt(i);
        shape.push_back(std::to_string(catalogue::TCatalogueTree::Level(node)) + ":" + node->label);
    }
    return shape;
}

// The parent is pushed before its children, each child one level deeper. The order is therefore
// the tree file's line order, whether or not the rows are expanded.
void shapeOfItem(const QTreeWidgetItem *item, int level, std::vector<std::string> &shape)
{
    shape.push_back(std::to_string(level) + ":" + item->text(0).toStdString());
    for (int i = 0; i < item->childCount(); ++i)
        shapeOfItem(item->child(i), level + 1, shape);
}

// Each top-level item starts a walk at level 0, in the order the items appear.
std::vector<std::string> shapeOf(const QTreeWidget *widget)
{
    std::vector<std::string> shape;
    for (int i = 0; i < widget->topLevelItemCount(); ++i)
        shapeOfItem(widget->topLevelItem(i), 0, shape);
    return shape;
}

// Written into both catalogue files by markFilesUntouched. Any command that saves replaces it, and
// filesUntouched checks that it is still there.
const char untouched[] = "untouched";

// Places in the sections tree, for drags and drops.
enum class Zone { Label, Indent, Button, RightOfLabel, BelowLast };

// The editor, its dialogs and a main window to own them, in the program's order.
class EditorTest : public testing::Test {
protected:
    // The form gets the temporary folder as its catalogue folder. It and both dialogs are parented
    // to main, so main's destruction deletes them. setDialogs must come before any command opens a
    // dialog. The parts are then found by object name; a wrong name leaves the pointer null.
    EditorTest()
    {
        main.resize(600, 400);
        form = new TDBForm(catalogue::CatalogueFolder(dir.dir()), &main);
        folderForm = new TFolderForm(&main);
        fileForm = new TFileForm(&main);
        form->setDialogs(folderForm, fileForm);
        // The same widget is kept twice: as a SectionTree for its drop indicator and as a plain
        // QTreeWidget for items and geometry.
        sections = form->findChild<SectionTree *>(QStringLiteral("folder"));
        folder = sections;
        fileList = form->findChild<QTreeWidget *>(QStringLiteral("file_list"));
        menuBar = form->findChild<QMenuBar *>(QStringLiteral("MainMenu1"));
    }

    // Checked again on teardown, so a test still fails when it queued a dialog answer that no
    // dialog ever used.
    ~EditorTest() override { EXPECT_TRUE(allModalActionsRan()); }

    // Writes the catalogue files and loads them as "Edit DB" does, then shows the editor.
    void open(const Outline &outline)
    {
        // Files are written before the load. The loader lambda fills the tree passed in from the
        // same folder, as the program's own load does.
        writeCatalogueFiles(dir, treeBytes(outline), recordsBytes(outline));
        form->loadCatalogue(
            [this](catalogue::TCatalogueTree &tree) { catalogue::LoadDB(tree, dir.dir()); });
        show();
    }

    // Shown without a modal loop of its own, so that the windows the commands open are the
    // only modal windows that the test drivers see.
    void show()
    {
        main.show();
        form->setWindowModality(Qt::NonModal);
        form->show();
        // An ASSERT here only returns from show(); the calling test goes on, and the failure is
        // still reported.
        ASSERT_TRUE(focusInto(form));
        // Expanded rows have real geometry; visualItemRect of a hidden child is empty, which would
        // make the point helpers meaningless.
        folder->expandAll();
    }

    // From here on, a write shows as files that no longer say "untouched".
    void markFilesUntouched() { writeCatalogueFiles(dir, untouched, untouched); }
    // True only while both files still read the marker exactly, meaning nothing has been saved
    // since markFilesUntouched.
    bool filesUntouched() const
    {
        return dir.read("tltree.trc") == untouched && dir.read("tlrecs.tdb") == untouched;
    }
    // Compares byte for byte with what treeBytes and recordsBytes make of the outline, so the
    // level, label, name and every entry field all count.
    void expectFiles(const Outline &outline) const
    {
        EXPECT_EQ(dir.read("tltree.trc"), treeBytes(outline));
        EXPECT_EQ(dir.read("tlrecs.tdb"), recordsBytes(outline));
    }

    // The first exact match anywhere in the tree, nested rows included, or null when no row has
    // that text. With duplicate labels only the first is found.
    QTreeWidgetItem *item(const std::string &label) const
    {
        const auto found =
            folder->findItems(QString::fromStdString(label), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    // Points inside the zones of a node's row in the sections tree.
    QPoint labelPoint(const std::string &label) const
    {
        // visualItemRect starts where the label starts, right of the indentation and the expand
        // button. Three pixels in is on the label, at the row's vertical centre.
        const QRect r = folder->visualItemRect(item(label));
        return {r.left() + 3, r.center().y()};
    }
    QPoint buttonPoint(const std::string &label) const
    {
        // Half an indentation left of the label start is the middle of the expand-button column.
        // With the label at x=40 and an indentation of 20, the point is x=30.
        const QRect r = folder->visualItemRect(item(label));
        return {r.left() - folder->indentation() / 2, r.center().y()};
    }
    QPoint indentPoint(const std::string &label) const
    {
        // Half of the space left of the button. For a level-1 row with its label at x=40 and an
        // indentation of 20 this is x=10, inside the parent's indentation. For a top-level row at
        // x=20 it is x=0, the thin strip the drop cases use before the first section.
        const QRect r = folder->visualItemRect(item(label));
        return {(r.left() - folder->indentation()) / 2, r.center().y()};
    }
    QPoint rightOfLabelPoint(const std::string &label) const
    {
        // Four pixels from the viewport's right edge, on the same row, clear of the label start.
        const QRect r = folder->visualItemRect(item(label));
        return {folder->viewport()->width() - 4, r.center().y()};
    }
    QPoint belowLastPoint() const
    {
        // Walks to the lowest visible row: the last top-level row, then its last child while it is
        // expanded and has children. It needs at least one top-level row.
        QTreeWidgetItem *last = folder->topLevelItem(folder->topLevelItemCount() - 1);
        while (last->isExpanded() && last->childCount())
            last = last->child(last->childCount() - 1);
        // Eight pixels under that row, at x=10, where no row lies. With the `tree` outline the
        // last row is B, which has no children.
        return {10, folder->visualItemRect(last).bottom() + 8};
    }

    // A point of that zone on the target's row (below the last row for BelowLast).
    QPoint pointOf(Zone zone, const std::string &target) const
    {
        // BelowLast has no target row and breaks out to the point under the last row, as does any
        // value not listed.
        switch (zone) {
        case Zone::Label:
            return labelPoint(target);
        case Zone::Indent:
            return indentPoint(target);
        case Zone::Button:
            return buttonPoint(target);
        case Zone::RightOfLabel:
            return rightOfLabelPoint(target);
        case Zone::BelowLast:
            break;
        }
        return belowLastPoint();
    }

    void clickNode(const std::string &label)
    {
        // clickNode stops early when the label has no row. It also stops when the click leaves the
        // row unselected, so later steps never run on a wrong selection.
        QTreeWidgetItem *node = item(label);
        ASSERT_TRUE(node) << label;
        QTest::mouseClick(folder->viewport(), Qt::LeftButton, {}, labelPoint(label));
        ASSERT_TRUE(node->isSelected()) << label;
    }
    void clickRow(int row)
    {
        // Clicks the middle of the row in the entries list. The selection is asserted because the
        // commands act on the selected row.
        QTreeWidgetItem *line = fileList->topLevelItem(row);
        ASSERT_TRUE(line) << row;
        QTest::mouseClick(fileList->viewport(), Qt::LeftButton, {},
                          fileList->visualItemRect(line).center());
        ASSERT_TRUE(line->isSelected()) << row;
    }

    // A command of the editor's menu bar; "Close DB" sits on the bar itself.
    void clickMenu(const QString &menuCaption, const QString &itemCaption = QString())
    {
        // With an empty item caption, chooseMenu triggers the bar entry itself, as for "Close DB".
        // While a command's dialog is up, this call does not return.
        chooseMenu(menuBar, menuCaption, itemCaption);
    }

    // After a dialog has closed, the person is back in the editor.
    void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        pressKeyIn(form, key, modifiers);
    }

    // Synthetic drag of something over the sections tree to `point`, as far as the tree's
    // answer: whether it accepts the drag there.
    bool dragOver(const QPoint &point, bool fromSectionTree = true)
    {
        // The data is rebuilt for every drag. The section format carries only a dummy payload,
        // because the drop moves the selected section (see DropWithoutSelectedSectionDoesNothing).
        // Plain text stands for data from another program, which the tree refuses.
        dragData.clear();
        if (fromSectionTree)
            dragData.setData(QLatin1String(TDBForm::sectionDragFormat), QByteArray("x"));
        else
            dragData.setText(QStringLiteral("some text from elsewhere"));
        QWidget *viewport = folder->viewport();
        // Enter and move are sent one after the other to the viewport, as a real drag delivers
        // them. The drag counts as accepted only when both are.
        QDragEnterEvent enter(point, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        return enter.isAccepted() && move.isAccepted();
    }
    void leaveDrag()
    {
        // Ends a drag without a drop; the indicator tests expect the tree to show no indicator
        // after it.
        QDragLeaveEvent leave;
        QApplication::sendEvent(folder->viewport(), &leave);
    }
    // The same, ending in a drop at `point`.
    bool dropAt(const QPoint &point, bool fromSectionTree = true)
    {
        // The result is the acceptance during the drag. The drop is sent even after a refusal, so
        // a refused drag must also ignore the drop it receives.
        const bool accepted = dragOver(point, fromSectionTree);
        QDropEvent drop(QPointF(point), Qt::MoveAction, &dragData, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(folder->viewport(), &drop);
        return accepted;
    }

    // A part of a dialog, found by its name.
    template <typename Part = QLineEdit> static Part *partOf(QWidget *dialog, const char *name)
    {
        // A missing part is reported as a failure but does not stop the test, and null is
        // returned.
        auto *part = dialog->findChild<Part *>(QLatin1String(name));
        EXPECT_TRUE(part) << name;
        return part;
    }
    static FlatButton *buttonOf(QWidget *dialog, const char *name)
    {
        return partOf<FlatButton>(dialog, name);
    }

    // Answers the next section-name dialog: replaces fname by `typed` unless it is null, then
    // clicks the confirm button or "Cancel". Records what the dialog showed.
    struct Shown {
        // What the dialog held when it appeared, before anything was typed: its caption, the
        // confirm button's caption and the field texts.
        QString title, confirm;
        QStringList fields;
    };
    // Queues an action that runs once the section dialog appears during the next command. Typing
    // over a full selection replaces the text. For "" nothing is typed, so Delete clears the
    // selected text. A null `typed` leaves the field as the dialog filled it. RxSpeedButton1
    // confirms and RxSpeedButton2 cancels.
    void answerFolderForm(const char *typed, bool confirm, Shown *shown = nullptr)
    {
        // The lambda copies `typed`, `confirm` and `shown` and runs later, inside the command's
        // modal loop. The text and the Shown they point to must outlive the command; string
        // literals and the test's locals do.
        whenModalShown([=, this](QWidget *modal) {
            ASSERT_EQ(modal, folderForm);
            QLineEdit *fname = partOf(folderForm, "fname");
            if (shown)
                *shown = {folderForm->windowTitle(),
                          buttonOf(folderForm, "RxSpeedButton1")->text(),
                          {fname->text()}};
            if (typed) {
                fname->selectAll();
                QTest::keyClicks(fname, QString::fromUtf8(typed));
                if (!*typed)
                    QTest::keyClick(fname, Qt::Key_Delete);
            }
            QTest::mouseClick(buttonOf(folderForm, confirm ? "RxSpeedButton1" : "RxSpeedButton2"),
                              Qt::LeftButton);
        });
    }
    // Each non-null text replaces its field: select all, Delete, then type, so "" leaves the field
    // empty. Texts past the third are ignored, and fields without a text keep what the dialog put
    // there. Here RxSpeedButton2 confirms and RxSpeedButton3 cancels, unlike the section dialog.
    void answerFileForm(std::vector<const char *> typed, bool confirm, Shown *shown = nullptr)
    {
        whenModalShown([=, this](QWidget *modal) {
            ASSERT_EQ(modal, fileForm);
            QLineEdit *fields[] = {partOf(fileForm, "fname"), partOf(fileForm, "fkey"),
                                   partOf(fileForm, "fpath")};
            if (shown)
                *shown = {fileForm->windowTitle(),
                          buttonOf(fileForm, "RxSpeedButton2")->text(),
                          {fields[0]->text(), fields[1]->text(), fields[2]->text()}};
            // fields[0..2] are fname, fkey and fpath, matching the order of `typed` and of an
            // entry's name, key and path.
            for (size_t i = 0; i < typed.size() && i < 3; ++i) {
                if (!typed[i])
                    continue;
                fields[i]->selectAll();
                QTest::keyClick(fields[i], Qt::Key_Delete);
                QTest::keyClicks(fields[i], QString::fromUtf8(typed[i]));
            }
            QTest::mouseClick(buttonOf(fileForm, confirm ? "RxSpeedButton2" : "RxSpeedButton3"),
                              Qt::LeftButton);
        });
    }

    // dir and messages are declared before main; members are destroyed in reverse order, so the
    // widgets main deletes go first and dir and messages outlive them.
    TempDir dir;
    // Stands in for message boxes: each box shown is recorded in `asked`, and its answer is taken
    // in order from `answers`.
    ScriptedMessages messages;
    QWidget main;
    TDBForm *form = nullptr;
    TFolderForm *folderForm = nullptr;
    TFileForm *fileForm = nullptr;
    SectionTree *sections = nullptr;
    QTreeWidget *folder = nullptr; // the same tree, as the program's code sees it
    QTreeWidget *fileList = nullptr;
    QMenuBar *menuBar = nullptr;
    QMimeData dragData; // what the synthetic drags carry
};

// ---- tests

const Outline base = {
    {0, "A", "A", {{"n1", "k1", "p1"}, {"n2", "k2", "p2"}}},
    {1, "C", "C", {}},
    {1, "D", "D", {{"dn", "dk", "dp"}}},
    {0, "B", "B", {}},
};

// ---- when the catalogue files are written

enum class Dialog { None, SectionOK, SectionCancel, EntryOK, EntryCancel };

// One command run from the menu bar, with what is clicked before it, how its dialog and questions
// are answered, and what it leaves in the files.
struct WriteCase {
    // Also the gtest case name, through the name generator of the instantiation.
    const char *name;
    const char *node; // clicked first; "" for none
    int row;          // then clicked in the entries list; -1 for none
    // The caption on the menu bar; with an empty `item` it is the command itself.
    const char *menu;
    const char *item; // "" for a command on the bar
    Dialog dialog;
    std::vector<const char *> typed; // into the dialog's fields, in order; null keeps a field
    std::vector<bool> answers;       // to the confirmations, in order
    // How many boxes the command shows, questions and notices alike.
    size_t boxes;                    // message boxes shown
    // Whether the files must match `after`; when false they must still read "untouched".
    bool writes;
    Outline after; // the catalogue files when written
};

using tl::test::cases::PrintTo;

// Each WriteCase runs on a fresh fixture, so every case starts from base in a new temporary
// folder.
class EditorWrites : public EditorTest, public testing::WithParamInterface<WriteCase> {};

// The order matters. Answers for questions and dialogs are queued before the menu click because
// the dialog runs modally inside it. The files are marked after the selection clicks, so only the
// command's own write can replace the marker.
TEST_P(EditorWrites, CatalogueFilesAreWrittenExactlyWhenTheCommandSaves)
{
    const WriteCase &c = GetParam();
    open(base);
    // An empty node label means the case clicks no section.
    if (*c.node)
        clickNode(c.node);
    if (c.row >= 0)
        clickRow(c.row);
    // Selection alone never writes; SelectingNodesAndRowsWritesNothing checks that. Marking here
    // still keeps any such write out of this count.
    markFilesUntouched();
    messages.answers = c.answers;
    switch (c.dialog) {
    case Dialog::None:
        break;
    case Dialog::SectionOK:
    case Dialog::SectionCancel:
        // The section dialog has one field, so only the first typed text is used, and none when
        // `typed` is empty.
        answerFolderForm(c.typed.empty() ? nullptr : c.typed[0], c.dialog == Dialog::SectionOK);
        break;
    case Dialog::EntryOK:
    case Dialog::EntryCancel:
        answerFileForm(c.typed, c.dialog == Dialog::EntryOK);
        break;
    }
    clickMenu(QString::fromUtf8(c.menu), QString::fromUtf8(c.item));
    EXPECT_TRUE(allModalActionsRan());
    // On a mismatch the texts of the boxes shown are printed, joined by "|".
    EXPECT_EQ(messages.asked.size(), c.boxes)
        << messages.texts().join(QLatin1Char('|')).toStdString();
    if (c.writes)
        expectFiles(c.after);
    else
        EXPECT_TRUE(filesUntouched());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Commands, EditorWrites, testing::Values(
    WriteCase{"new_section_ok", "C", -1, "New", "New section", Dialog::SectionOK, {"E"}, {}, 0, true,
              {base[0], base[1], base[2], {1, "E", "E", {}}, base[3]}},
    WriteCase{"new_section_without_selection_ok", "", -1, "New", "New section", Dialog::SectionOK,
              {"E"}, {}, 0, true, {base[0], base[1], base[2], base[3], {0, "E", "E", {}}}},
    WriteCase{"new_section_empty_name_ok", "B", -1, "New", "New section", Dialog::SectionOK,
              {""}, {}, 0, true, {base[0], base[1], base[2], base[3], {0, "", "", {}}}},
    WriteCase{"new_section_cancel", "C", -1, "New", "New section", Dialog::SectionCancel, {"E"}, {},
              0, false, {}},
    WriteCase{"new_subsection_ok", "C", -1, "New", "New subsection", Dialog::SectionOK, {"E"}, {}, 0,
              true, {base[0], base[1], {2, "E", "E", {}}, base[2], base[3]}},
    WriteCase{"new_subsection_without_selection_ok", "", -1, "New", "New subsection",
              Dialog::SectionOK, {"E"}, {}, 0, true,
              {base[0], base[1], base[2], base[3], {0, "E", "E", {}}}},
    WriteCase{"new_subsection_cancel", "C", -1, "New", "New subsection", Dialog::SectionCancel, {"E"},
              {}, 0, false, {}},
    WriteCase{"new_file_ok", "B", -1, "New", "New file", Dialog::EntryOK, {"x", "y", "z"}, {}, 0,
              true, {base[0], base[1], base[2], {0, "B", "B", {{"x", "y", "z"}}}}},
    WriteCase{"new_file_ok_appends_last", "A", -1, "New", "New file", Dialog::EntryOK,
              {"n1", "", "p"}, {}, 0, true,
              {{0, "A", "A", {{"n1", "k1", "p1"}, {"n2", "k2", "p2"}, {"n1", "", "p"}}}, base[1],
               base[2], base[3]}},
    WriteCase{"new_file_cancel", "B", -1, "New", "New file", Dialog::EntryCancel, {"x"}, {}, 0, false,
              {}},
    WriteCase{"new_file_without_selection_tells_and_adds_nothing", "", -1, "New", "New file",
              Dialog::None, {}, {}, 1, false, {}},
    WriteCase{"edit_section_ok", "C", -1, "Edit", "Edit section", Dialog::SectionOK, {"C2"}, {}, 0,
              true, {base[0], {1, "C2", "C", {}}, base[2], base[3]}},
    WriteCase{"edit_section_cancel", "C", -1, "Edit", "Edit section", Dialog::SectionCancel, {"C2"},
              {}, 0, false, {}},
    WriteCase{"edit_section_without_selection", "", -1, "Edit", "Edit section", Dialog::None, {}, {},
              0, false, {}},
    WriteCase{"edit_file_ok", "A", 1, "Edit", "Edit file", Dialog::EntryOK, {"m", nullptr, "q"}, {},
              0, true, {{0, "A", "A", {{"n1", "k1", "p1"}, {"m", "k2", "q"}}}, base[1], base[2],
                        base[3]}},
    WriteCase{"edit_file_cancel_still_writes", "A", 0, "Edit", "Edit file", Dialog::EntryCancel,
              {"m"}, {}, 0, true, base},
    WriteCase{"edit_file_without_row", "A", -1, "Edit", "Edit file", Dialog::None, {}, {}, 0, false,
              {}},
    WriteCase{"delete_section_yes", "D", -1, "Delete", "Delete section", Dialog::None, {}, {true}, 1,
              true, {base[0], base[1], base[3]}},
    WriteCase{"delete_section_no_still_writes", "D", -1, "Delete", "Delete section", Dialog::None, {},
              {false}, 1, true, base},
    WriteCase{"delete_section_with_subsections_yes_yes", "A", -1, "Delete", "Delete section",
              Dialog::None, {}, {true, true}, 2, true, {base[3]}},
    WriteCase{"delete_section_with_subsections_yes_no", "A", -1, "Delete", "Delete section",
              Dialog::None, {}, {true, false}, 2, true, base},
    WriteCase{"delete_section_with_subsections_no", "A", -1, "Delete", "Delete section",
              Dialog::None, {}, {false}, 1, true, base},
    WriteCase{"delete_section_without_selection", "", -1, "Delete", "Delete section", Dialog::None,
              {}, {true}, 0, false, {}},
    WriteCase{"delete_file_yes", "A", 0, "Delete", "Delete file", Dialog::None, {}, {true}, 1, true,
              {{0, "A", "A", {{"n2", "k2", "p2"}}}, base[1], base[2], base[3]}},
    WriteCase{"delete_file_no", "A", 0, "Delete", "Delete file", Dialog::None, {}, {false}, 1, false,
              {}},
    WriteCase{"delete_file_without_row", "A", -1, "Delete", "Delete file", Dialog::None, {}, {true},
              0, false, {}},
    WriteCase{"close_db", "", -1, "Close DB", "", Dialog::None, {}, {}, 0, true, base}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(EditorTest, SelectingNodesAndRowsWritesNothing)
{
    // The files are marked after open, so any write caused by the clicks below would replace the
    // marker.
    open(base);
    markFilesUntouched();
    clickNode("A");
    clickRow(1);
    clickNode("D");
    clickRow(0);
    EXPECT_TRUE(filesUntouched());
}

// ---- the selection shows only while its pane has the focus

// How many pixels of a row of a view, from its left edge, show the selection colour.
int highlightedPixels(QTreeWidget *view, QTreeWidgetItem *row)
{
    // The grab has device pixels; each logical point is multiplied by the pixel ratio so that on a
    // HiDPI screen the right pixel is read.
    const QImage shot = view->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRect rowRect = view->visualItemRect(row);
    // The area covers the row across the whole viewport from x=0, so highlight painted into the
    // indentation left of a subsection's label counts too.
    const QRect area(0, rowRect.top(), view->viewport()->width(), rowRect.height());
    // Both the active and the inactive highlight colour count. A pane that merely dims its
    // selection when it loses the focus would therefore still give a nonzero count.
    const QSet<QRgb> selection = {
        view->palette().color(QPalette::Active, QPalette::Highlight).rgb(),
        view->palette().color(QPalette::Inactive, QPalette::Highlight).rgb()};
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += selection.contains(shot.pixel(QPoint(x, y) * ratio));
    return count;
}

TEST_F(EditorTest, SelectionShowsOnlyWhileItsPaneHasTheFocusIndentationIncluded)
{
    open(base);
    clickNode("D"); // a subsection: its row has an indentation left of its label
    clickRow(0);
    // Clicking a row moves the focus into the entries list.
    ASSERT_EQ(QApplication::focusWidget(), fileList);
    EXPECT_EQ(highlightedPixels(folder, item("D")), 0) << "the entries list has the focus";
    EXPECT_GT(highlightedPixels(fileList, fileList->topLevelItem(0)), 0);

    // Tab moves the focus from the list to the sections tree.
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), folder);
    EXPECT_GT(highlightedPixels(folder, item("D")), 0);
    EXPECT_EQ(highlightedPixels(fileList, fileList->topLevelItem(0)), 0);

    // The dialog may take the focus only after it appears, so the check waits up to patientMs for
    // the tree to lose it. Then it cancels with RxSpeedButton2.
    whenModalShown([&](QWidget *dialog) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !folder->hasFocus(); }, patientMs));
        EXPECT_EQ(highlightedPixels(folder, item("D")), 0) << "a dialog is up";
        buttonOf(dialog, "RxSpeedButton2")->click(); // "Cancel"
    });
    // "Edit section" opens the section dialog for D and stays in this call until the queued action
    // cancels it.
    clickMenu(QStringLiteral("Edit"), QStringLiteral("Edit section"));
}

// ---- menus and shortcuts

struct Command {
    const char *name;
    const char *menu;
    const char *item;
    // The shortcut the command answers to, sent in place of the menu click.
    QKeyCombination key;
    // What the command shows: a dialog with its caption, confirm caption and fields, or a
    // question.
    bool entryDialog;
    const char *title;
    const char *confirm;
    std::vector<const char *> fields;
    // Null for commands that open a dialog; otherwise the exact text of the confirmation they ask.
    const char *question;
};

enum class Via { Menu, KeyInTree, KeyInList };

// For example "new_file_key_in_list". The array is indexed by the Via value, so its order must
// match the enum's.
std::string commandCaseName(const testing::TestParamInfo<std::tuple<Command, Via>> &info)
{
    static const char *const via[] = {"menu", "key_in_tree", "key_in_list"};
    return std::string(std::get<0>(info.param).name) + "_" +
           via[static_cast<int>(std::get<1>(info.param))];
}

class EditorCommands : public EditorTest,
                       public testing::WithParamInterface<std::tuple<Command, Via>> {};

TEST_P(EditorCommands, RunFromTheMenuAndFromTheShortcutWhicheverPaneHasTheFocus)
{
    const auto &[command, via] = GetParam();
    open(base);
    // A and its first row are selected, which leaves the focus in the list; the KeyInList cases
    // keep it there.
    clickNode("A");
    clickRow(0);
    if (via == Via::KeyInTree) {
        pressKey(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), folder) << "Tab moves between the two panes";
    }
    // Texts left from an earlier showing never show through.
    partOf(folderForm, "fname")->setText(QStringLiteral("left over"));
    for (QLineEdit *field :
         {partOf(fileForm, "fname"), partOf(fileForm, "fkey"), partOf(fileForm, "fpath")})
        field->setText(QStringLiteral("left over"));

    Shown shown;
    if (!command.question) {
        // The queued action types nothing and cancels, so it only records what the dialog showed.
        if (command.entryDialog)
            answerFileForm({}, false, &shown);
        else
            answerFolderForm(nullptr, false, &shown);
    }
    if (via == Via::Menu)
        clickMenu(QString::fromUtf8(command.menu), QString::fromUtf8(command.item));
    else
        pressKey(command.key.key(), command.key.keyboardModifiers());

    EXPECT_TRUE(allModalActionsRan());
    // A question case must show exactly one box, a confirmation with the given text. Its answer is
    // not scripted here, and nothing more is checked.
    if (command.question) {
        EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(command.question)});
        EXPECT_EQ(messages.asked.at(0).kind, widgets::MessageKind::Confirmation);
        return;
    }
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_EQ(shown.title, QString::fromUtf8(command.title));
    EXPECT_EQ(shown.confirm, QString::fromUtf8(command.confirm));
    QStringList fields;
    for (const char *field : command.fields)
        fields << QString::fromUtf8(field);
    EXPECT_EQ(shown.fields, fields);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(All, EditorCommands, testing::Combine(
    testing::Values(
        Command{"new_section", "New", "New section", Qt::CTRL | Qt::Key_N, false, "New section",
                "Add", {""}, nullptr},
        Command{"new_subsection", "New", "New subsection", Qt::SHIFT | Qt::CTRL | Qt::Key_N, false,
                "New subsection", "Add", {""}, nullptr},
        Command{"new_file", "New", "New file", Qt::CTRL | Qt::Key_F, true, "New file", "Add",
                {"", "", ""}, nullptr},
        Command{"edit_section", "Edit", "Edit section", Qt::CTRL | Qt::ALT | Qt::Key_S, false,
                "Edit:A", "Change", {"A"}, nullptr},
        Command{"edit_file", "Edit", "Edit file", Qt::CTRL | Qt::ALT | Qt::Key_F, true, "Edit file",
                "Change", {"n1", "k1", "p1"}, nullptr},
        Command{"delete_section", "Delete", "Delete section", QKeyCombination(Qt::Key_Delete), false,
                nullptr, nullptr, {}, "Delete \"A\" ?"},
        Command{"delete_file", "Delete", "Delete file", QKeyCombination(Qt::Key_F8), false, nullptr,
                nullptr, {}, "Delete \"n1\" ?"}),
    testing::Values(Via::Menu, Via::KeyInTree, Via::KeyInList)),
    commandCaseName);
// clang-format on

TEST_F(EditorTest, WindowCaptionMenuBarAndListColumns)
{
    open(base);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Data Base"));
    QStringList bar;
    for (QAction *action : menuBar->actions())
        bar << action->text();
    EXPECT_EQ(bar, (QStringList{"New", "Edit", "Delete", "Close DB"}));
    QStringList columns;
    QList<int> widths;
    for (int i = 0; i < fileList->columnCount(); ++i) {
        columns << fileList->headerItem()->text(i);
        widths << fileList->columnWidth(i);
    }
    EXPECT_EQ(columns, (QStringList{"Name", "Mark", "Path"}));
    // The three columns' widths in pixels, in the order of the captions above.
    EXPECT_EQ(widths, (QList<int>{150, 80, 250}));
    clickNode("A");
    ASSERT_EQ(fileList->topLevelItemCount(), 2);
    EXPECT_EQ(fileList->topLevelItem(1)->text(0), QStringLiteral("n2"));
    EXPECT_EQ(fileList->topLevelItem(1)->text(1), QStringLiteral("k2"));
    EXPECT_EQ(fileList->topLevelItem(1)->text(2), QStringLiteral("p2"));
}

// ---- confirmations

TEST_F(EditorTest, QuestionsShowLabelsAndNamesWithDoubleQuotesUnchanged)
{
    // Both the section label and the entry name contain double quotes. "sub" is a child of the
    // first section, so deleting it asks a second question.
    open({{0, "Say \"hi\"", "n", {{"the \"best\" one", "k", "p"}}}, {1, "sub", "sub", {}}});
    clickNode("Say \"hi\"");
    // Delete and F8 are pressed before any answer is queued. The row click after them and the
    // third question show that both items are still there.
    pressKey(Qt::Key_Delete);
    clickRow(0);
    pressKey(Qt::Key_F8);
    // True answers the third question about the section, false the follow-up about its
    // subsections.
    messages.answers = {true, false};
    pressKey(Qt::Key_Delete);
    // The quotes around each label or name are added as they are, with no escaping of the quotes
    // inside.
    EXPECT_EQ(
        messages.texts(),
        (QStringList{"Delete \"Say \"hi\"\" ?", "Delete \"the \"best\" one\" ?",
                     "Delete \"Say \"hi\"\" ?", "This folder exists subfolders!\r\n Delete?"}));
    for (const auto &asked : messages.asked) {
        EXPECT_EQ(asked.kind, widgets::MessageKind::Confirmation);
        EXPECT_EQ(asked.title, QStringLiteral("Confirm"));
    }
}

// Answers the next real message box with the button captioned `answer`, noting what it showed.
void answerBox(const QString &answer, QStringList *seen,
               const std::function<void()> &beforeAnswer = {})
{
    // Captions are recorded before the ASSERT on `chosen`, so a missing caption still shows in
    // `seen`. beforeAnswer runs before the click so it can queue the answer to a box that opens
    // inside this one's click.
    whenModalShown([=](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_TRUE(box);
        QStringList buttons;
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            buttons << button->text();
            if (button->text() == answer)
                chosen = button;
        }
        *seen << box->windowTitle() << box->text() << buttons.join(QLatin1Char(','))
              << (box->icon() == QMessageBox::Question ? "?" : "icon");
        if (beforeAnswer)
            beforeAnswer();
        ASSERT_TRUE(chosen);
        QTest::mouseClick(chosen, Qt::LeftButton);
    });
}

TEST_F(EditorTest, RealQuestionBoxesHaveTheirTitleTextAndButtons)
{
    // An empty handler hands messages back to real QMessageBox windows in place of the scripted
    // answers.
    widgets::setMessageHandler({}); // the real boxes
    open(base);
    clickNode("A");
    markFilesUntouched();
    QStringList seen;
    // The second answer is queued from inside the first box's action, ready for the question about
    // subsections that opens once "&Yes" is clicked.
    answerBox(QStringLiteral("&Yes"), &seen, [&] { answerBox(QStringLiteral("&No"), &seen); });
    pressKey(Qt::Key_Delete);
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(seen, (QStringList{"Confirm", "Delete \"A\" ?", "&Yes,&No", "?", "Confirm",
                                 "This folder exists subfolders!\r\n Delete?", "&Yes,&No", "?"}));
    // No to the second question deletes nothing, yet the files are written again with the same
    // contents (see delete_section_with_subsections_yes_no).
    expectFiles(base);
}

// ---- the entries list and the selection

TEST_F(EditorTest, ListFollowsTheCommands)
{
    open(base);
    clickNode("A");
    answerFolderForm("E", true);
    // Ctrl+N adds a section with A selected, and the queued action types "E" and confirms.
    pressKey(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(item("E"));
    EXPECT_TRUE(item("E")->isSelected()) << "the new section is selected";
    EXPECT_EQ(fileList->topLevelItemCount(), 0) << "and its list is empty";

    clickNode("A");
    answerFileForm({"n3", "k3", "p3"}, true);
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(fileList->topLevelItemCount(), 3);
    EXPECT_EQ(fileList->topLevelItem(2)->text(0), QStringLiteral("n3")) << "the new entry is last";
    // The new entry is listed but not selected.
    EXPECT_TRUE(fileList->selectedItems().isEmpty());

    clickRow(1);
    // Opening "Edit file" and cancelling without typing must still refill the list, which clears
    // the row selection.
    answerFileForm({}, false);
    pressKey(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(fileList->topLevelItemCount(), 3);
    EXPECT_TRUE(fileList->selectedItems().isEmpty()) << "a cancelled edit rebuilds the list";

    clickRow(0);
    // One true answer confirms deleting entry n1, so n2 moves up to row 0.
    messages.answers = {true};
    pressKey(Qt::Key_F8);
    ASSERT_EQ(fileList->topLevelItemCount(), 2);
    EXPECT_EQ(fileList->topLevelItem(0)->text(0), QStringLiteral("n2"));
}

struct NeighbourCase {
    const char *deleted;
    // One answer for a leaf; two for a section with subsections, the second confirming the
    // follow-up.
    std::vector<bool> answers;
    const char *selectedAfter;
};

// gtest prints a failing case's parameter through this; only the deleted label is shown.
void PrintTo(const NeighbourCase &c, std::ostream *os)
{
    *os << c.deleted;
}

// Each section holds one entry named after its label plus "1", so the list shows which section is
// selected. A holds C and D, D holds F, and B stands alone.
const Outline tree = {
    {0, "A", "A", {{"A1", "k", "p"}}}, {1, "C", "C", {{"C1", "k", "p"}}},
    {1, "D", "D", {{"D1", "k", "p"}}}, {2, "F", "F", {{"F1", "k", "p"}}},
    {0, "B", "B", {{"B1", "k", "p"}}},
};

class EditorNeighbour : public EditorTest, public testing::WithParamInterface<NeighbourCase> {};

// The widget and the model must agree after the delete, so the tree rows still stand for the same
// nodes as the catalogue.
TEST_P(EditorNeighbour, AfterADeleteTheNextSiblingElseThePreviousElseTheParentIsSelected)
{
    const NeighbourCase &c = GetParam();
    open(tree);
    clickNode(c.deleted);
    messages.answers = c.answers;
    pressKey(Qt::Key_Delete);
    // For C the next sibling D is chosen. D has no next sibling, so C, the one before it. F is an
    // only child, so its parent D. B follows A at the top, so A. A is first, so B.
    EXPECT_FALSE(item(c.deleted));
    ASSERT_TRUE(item(c.selectedAfter));
    EXPECT_TRUE(item(c.selectedAfter)->isSelected());
    ASSERT_EQ(fileList->topLevelItemCount(), 1);
    EXPECT_EQ(fileList->topLevelItem(0)->text(0), QString::fromUtf8(c.selectedAfter) + "1");
    // The widget and the model must list the same nodes after the delete.
    EXPECT_EQ(shapeOf(folder), shapeOf(form->catalogue()));
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorNeighbour,
                         testing::Values(NeighbourCase{"C", {true}, "D"},
                                         NeighbourCase{"D", {true, true}, "C"},
                                         NeighbourCase{"F", {true}, "D"},
                                         NeighbourCase{"B", {true}, "A"},
                                         NeighbourCase{"A", {true, true}, "B"}),
                         [](const auto &info) { return std::string(info.param.deleted); });

TEST_F(EditorTest, DeletingTheLastSectionLeavesNothingSelectedAndAnEmptyList)
{
    // A single top-level section: after its delete there is nothing to select.
    open({{0, "B", "B", {{"B1", "k", "p"}}}});
    clickNode("B");
    messages.answers = {true};
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(folder->topLevelItemCount(), 0);
    EXPECT_EQ(fileList->topLevelItemCount(), 0);
    // The files are still written: an empty tree file and a records file with a zero count.
    expectFiles({});
}

TEST_F(EditorTest, ReloadShowsTheNewTreeWithNothingSelected)
{
    open(base);
    clickNode("A");
    Outline changed = base;
    // Only the label changes, so the reloaded tree must show the new text at the same place.
    changed[1].label = "C2";
    writeCatalogueFiles(dir, treeBytes(changed), recordsBytes(changed));
    // Loading again replaces the whole tree and drops the selection made before.
    form->loadCatalogue([this](catalogue::TCatalogueTree &t) { catalogue::LoadDB(t, dir.dir()); });
    EXPECT_EQ(shapeOf(folder), shapeOf(changed));
    EXPECT_TRUE(folder->selectedItems().isEmpty());
    EXPECT_EQ(fileList->topLevelItemCount(), 0);
    // Nothing selected: the section and entry commands that need a selection do nothing.
    markFilesUntouched();
    // Delete and F8 with nothing selected must show no box and write nothing.
    pressKey(Qt::Key_Delete);
    pressKey(Qt::Key_F8);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(filesUntouched());
}

TEST_F(EditorTest, FailedLoadShowsWhatTheTreeHoldsAndPassesTheErrorOn)
{
    open(base);
    clickNode("D");
    // The second line is two TABs deeper than the first line, which is at level 0.
    dir.write("tltree.trc", "A\r\n\t\tB\r\n");
    EXPECT_THROW(form->loadCatalogue(
                     [this](catalogue::TCatalogueTree &t) { catalogue::LoadDB(t, dir.dir()); }),
                 std::exception);
    // After the throw, widget and model still agree, holding only what was read before the
    // failure, and nothing is selected.
    EXPECT_EQ(shapeOf(folder), shapeOf(form->catalogue()));
    EXPECT_EQ(shapeOf(folder), std::vector<std::string>{"0:A"});
    EXPECT_TRUE(folder->selectedItems().isEmpty());
}

TEST_F(EditorTest, EntryCommandsWithARowButNoSelectedSectionDoNothing)
{
    open(base);
    clickNode("A");
    clickRow(0);
    // A Ctrl+click on the selected row deselects it.
    QTest::mouseClick(folder->viewport(), Qt::LeftButton, Qt::ControlModifier, labelPoint("A"));
    ASSERT_TRUE(folder->selectedItems().isEmpty());
    // Deselecting the section does not clear the entries list, so a row can still be selected with
    // no section selected.
    ASSERT_EQ(fileList->topLevelItemCount(), 2) << "the list keeps its rows";
    clickRow(0);
    markFilesUntouched();
    pressKey(Qt::Key_F8);
    pressKey(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_TRUE(filesUntouched());
    EXPECT_EQ(fileList->topLevelItemCount(), 2);
}

TEST_F(EditorTest, SectionWithoutRecordShowsNoEntriesAndRefusesEntryCommands)
{
    // The records file holds one record for two lines of the tree file.
    writeCatalogueFiles(dir, "A\r\nB\r\n", recordsBytes({{0, "A", "A", {{"n1", "k1", "p1"}}}}));
    // Loaded without open(), so the files above are not rewritten from an outline.
    form->loadCatalogue([this](catalogue::TCatalogueTree &t) { catalogue::LoadDB(t, dir.dir()); });
    show();
    clickNode("A");
    ASSERT_EQ(fileList->topLevelItemCount(), 1);
    clickNode("B");
    EXPECT_EQ(fileList->topLevelItemCount(), 0);
    markFilesUntouched();
    // Only Ctrl+F tells; F8 and Ctrl+Alt+F find no row in B's empty list, so exactly one box is
    // expected.
    pressKey(Qt::Key_F, Qt::ControlModifier);
    pressKey(Qt::Key_F8);
    pressKey(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(msg::sectionWithoutRecord.data(),
                                                              msg::sectionWithoutRecord.size())});
    EXPECT_EQ(messages.asked.at(0).kind, widgets::MessageKind::Information);
    EXPECT_TRUE(filesUntouched());
    // B still has no record afterwards; the refused command did not create one.
    EXPECT_EQ(form->catalogue().NodeAt(1)->record(), nullptr) << "left as it was";
}

TEST_F(EditorTest, NewFileWithoutSelectedSectionSaysSoBeforeAnyDialog)
{
    open(base);
    // Tab puts the focus in the tree with no section selected.
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::Information);
    EXPECT_EQ(messages.asked[0].text.toStdString(), msg::selectSectionFirst);
}

// ---- texts as typed, kept byte for byte

struct LabelCase {
    const char *name;
    const char *pasted;
    const char *stored;
};

class EditorLabels : public EditorTest, public testing::WithParamInterface<LabelCase> {};

// The label is pasted from the clipboard with Ctrl+V, not typed, so tabs and line breaks reach the
// field.
TEST_P(EditorLabels, LabelIsStoredSoThatTheTreeFileReadsItBack)
{
    const LabelCase &c = GetParam();
    open(base);
    clickNode("B");
    whenModalShown([&](QWidget *) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(partOf(folderForm, "fname"), Qt::Key_V, Qt::ControlModifier);
        QTest::mouseClick(buttonOf(folderForm, "RxSpeedButton1"), Qt::LeftButton);
    });
    clickMenu(QStringLiteral("New"), QStringLiteral("New section"));
    // The stored form: leading blanks and tabs gone, trailing blanks kept, line breaks joined into
    // one space, and only blanks stored as "". Name and label are the same.
    expectFiles({base[0], base[1], base[2], base[3], {0, c.stored, c.stored, {}}});
    // Reading the tree file back gives the same label for the fifth node, the section appended
    // after B.
    form->loadCatalogue([this](catalogue::TCatalogueTree &t) { catalogue::LoadDB(t, dir.dir()); });
    EXPECT_EQ(form->catalogue().NodeAt(4)->label, c.stored) << "read back at its place";
}

INSTANTIATE_TEST_SUITE_P(Cases, EditorLabels,
                         testing::Values(LabelCase{"leading_blanks", "  X", "X"},
                                         LabelCase{"leading_tab", "\t \tX y", "X y"},
                                         LabelCase{"trailing_blanks_kept", "X  ", "X  "},
                                         LabelCase{"line_breaks", "Part\r\nTwo\n", "Part Two"},
                                         LabelCase{"only_blanks", " \t ", ""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(EditorTest, TextsShownAndConfirmedUnchangedKeepTheirBytes)
{
    // Latin-1 bytes, not UTF-8: shown one byte per character, written back as they were.
    const Outline latin1 = {
        {0, "Caf\xe9", "Caf\xe9", {{"R\xe9sum\xe9", "\xa7", "docs/\xe9t\xe9.txt"}}},
        {0, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", {}},
    };
    open(latin1);
    // Each Latin-1 byte shows as one character, so the label is found by its UTF-8 spelling.
    clickNode("Caf\xc3\xa9");
    Shown section, entry;
    // Confirming without typing must write the files back with the same bytes, Latin-1 and
    // multi-byte sequences alike.
    answerFolderForm(nullptr, true, &section);
    pressKey(Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    // The section dialog's title is "Edit:" followed by the label, here decoded one byte per
    // character.
    EXPECT_EQ(section.title, QStringLiteral("Edit:Caf\u00e9"));
    expectFiles(latin1);

    clickRow(0);
    answerFileForm({}, true, &entry);
    pressKey(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    // The entry fields show each byte as one character too.
    EXPECT_EQ(entry.fields, (QStringList{"R\u00e9sum\u00e9", "\u00a7", "docs/\u00e9t\u00e9.txt"}));
    expectFiles(latin1);

    // The marker goes in first, so the declined delete below shows its question text with the
    // decoded name.
    markFilesUntouched();
    clickRow(0);
    messages.answers = {false};
    pressKey(Qt::Key_F8);
    EXPECT_EQ(messages.texts(), QStringList{"Delete \"R\u00e9sum\u00e9\" ?"});
}

// ---- failures

TEST_F(EditorTest, FailedSaveIsReportedTheChangeStaysAndCloseDBKeepsTheWindowOpen)
{
    open(base);
    clickNode("B");
    // A folder takes the tree file's name, so writing that file fails.
    std::filesystem::remove(dir.file("tltree.trc"));
    std::filesystem::create_directory(dir.file("tltree.trc")); // a folder where the file goes
    answerFolderForm("E", true);
    pressKey(Qt::Key_N, Qt::ControlModifier);
    // The failure comes as one error report naming the file it could not write.
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::ErrorReport);
    EXPECT_EQ(messages.asked[0].title, QStringLiteral("Tomelet"));
    EXPECT_TRUE(messages.asked[0].text.contains(QStringLiteral("tltree.trc")))
        << messages.asked[0].text.toStdString();
    // The new section stays in the tree and the model, selected, even though the save failed.
    ASSERT_TRUE(item("E"));
    EXPECT_TRUE(item("E")->isSelected()) << "the command had got that far";
    EXPECT_EQ(shapeOf(folder), shapeOf(form->catalogue()));

    // "Close DB" tries to write again, shows a second report and leaves the editor open.
    clickMenu(QStringLiteral("Close DB"));
    EXPECT_EQ(messages.asked.size(), 2u);
    EXPECT_TRUE(form->isVisible());
}

// ---- closing

TEST_F(EditorTest, CloseDBSavesAndEndsTheShowingTheCloseBoxOnlyEndsIt)
{
    // The catalogue is loaded but not shown; showModal below shows the form.
    writeCatalogueFiles(dir, treeBytes(base), recordsBytes(base));
    form->loadCatalogue([this](catalogue::TCatalogueTree &t) { catalogue::LoadDB(t, dir.dir()); });
    markFilesUntouched();
    // The first showing is ended by closing the form, so nothing is written and the files keep the
    // marker.
    whenModalShown([&](QWidget *modal) {
        ASSERT_EQ(modal, form);
        form->close(); // as the close box does
    });
    // showModal returns only once the form has closed.
    form->showModal();
    EXPECT_TRUE(filesUntouched());
    // The second showing is ended by "Close DB", which writes the files and hides the form.
    whenModalShown([&](QWidget *) { clickMenu(QStringLiteral("Close DB")); });
    form->showModal();
    EXPECT_FALSE(form->isVisible());
    expectFiles(base);
}

// ---- moving a section by drag and drop

struct DropCase {
    // Also the gtest case name.
    const char *name;
    const char *dragged;
    Zone zone;
    const char *target; // the node whose row holds the point (not for BelowLast)
    bool fromSectionTree;
    // Both the model and the widget must show this shape.
    std::vector<std::string> shape;    // of the tree after the drop
    std::vector<std::string> expanded; // nodes that show their children after the drop
};

// The shape of the `tree` outline, for cases in which the drop moves nothing.
const std::vector<std::string> unchanged = {"0:A", "1:C", "1:D", "2:F", "0:B"};

class EditorDrop : public EditorTest, public testing::WithParamInterface<DropCase> {};

// Label moves the dragged section to be the target's last child. Indent puts it just before the
// target, at the target's level. BelowLast makes it the last top-level section. Button, right of
// the label, itself or its own subsections move nothing.
TEST_P(EditorDrop, ZoneUnderTheDropPointChoosesTheMove)
{
    const DropCase &c = GetParam();
    open(tree);
    clickNode(c.dragged);
    clickRow(0); // a list that is refilled loses this selection
    markFilesUntouched();

    // Acceptance depends only on where the data comes from: section drags are accepted even where
    // the drop then moves nothing.
    EXPECT_EQ(dropAt(pointOf(c.zone, c.target), c.fromSectionTree), c.fromSectionTree);

    EXPECT_EQ(shapeOf(form->catalogue()), c.shape);
    EXPECT_EQ(shapeOf(folder), c.shape);
    ASSERT_TRUE(item(c.dragged));
    EXPECT_TRUE(item(c.dragged)->isSelected()) << "the moved section stays selected";
    ASSERT_EQ(fileList->topLevelItemCount(), 1);
    EXPECT_TRUE(fileList->topLevelItem(0)->isSelected()) << "the list is not refilled";
    // The listed nodes must show their children after the drop, as its target or as a moved
    // section.
    for (const std::string &open : c.expanded)
        EXPECT_TRUE(item(open)->isExpanded()) << open;
    EXPECT_TRUE(filesUntouched()) << "a move is written only by the next writing command";

    // Every row of the tree still stands for its own section.
    for (const std::string label : {"A", "B", "C", "D", "F"}) {
        clickNode(label);
        ASSERT_EQ(fileList->topLevelItemCount(), 1);
        EXPECT_EQ(fileList->topLevelItem(0)->text(0).toStdString(), label + "1");
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Zones, EditorDrop, testing::Values(
    DropCase{"label_makes_last_child", "B", Zone::Label, "C", true,
             {"0:A", "1:C", "2:B", "1:D", "2:F"}, {"C"}},
    DropCase{"label_of_a_node_with_children", "C", Zone::Label, "D", true,
             {"0:A", "1:D", "2:F", "2:C", "0:B"}, {"D"}},
    DropCase{"label_moves_the_subtree", "D", Zone::Label, "B", true,
             {"0:A", "1:C", "0:B", "1:D", "2:F"}, {"B", "D"}},
    DropCase{"below_last_makes_last_top_level", "D", Zone::BelowLast, "", true,
             {"0:A", "1:C", "0:B", "0:D", "1:F"}, {"D"}},
    DropCase{"indent_places_before", "B", Zone::Indent, "D", true,
             {"0:A", "1:C", "1:B", "1:D", "2:F"}, {"A"}},
    DropCase{"indent_of_first_child_makes_new_first_child", "B", Zone::Indent, "C", true,
             {"0:A", "1:B", "1:C", "1:D", "2:F"}, {"A"}},
    DropCase{"indent_of_deeper_node", "C", Zone::Indent, "F", true,
             {"0:A", "1:D", "2:C", "2:F", "0:B"}, {"D"}},
    // A top-level row has no indentation left of its button; the strip left of the button
    // stands in for it, or nothing could go before the first section.
    DropCase{"indent_of_first_top_level_places_first", "B", Zone::Indent, "A", true,
             {"0:B", "0:A", "1:C", "1:D", "2:F"}, {"A"}},
    DropCase{"top_level_expand_button_does_nothing", "B", Zone::Button, "A", true, unchanged,
             {"A"}},
    DropCase{"expand_button_does_nothing", "B", Zone::Button, "D", true, unchanged, {"A", "D"}},
    DropCase{"right_of_label_does_nothing", "B", Zone::RightOfLabel, "C", true, unchanged, {}},
    DropCase{"onto_itself_does_nothing", "A", Zone::Label, "A", true, unchanged, {"A"}},
    DropCase{"onto_own_subsection_does_nothing", "A", Zone::Label, "F", true, unchanged, {"A"}},
    DropCase{"before_own_subsection_does_nothing", "D", Zone::Indent, "F", true, unchanged, {"D"}},
    DropCase{"before_itself_does_nothing", "D", Zone::Indent, "D", true, unchanged, {"D"}},
    DropCase{"drag_from_elsewhere_is_refused", "B", Zone::Label, "C", false, unchanged, {}}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// ---- what a drag shows before the drop

struct IndicatorCase {
    const char *name;
    const char *dragged;
    Zone zone; // where the pointer rests
    const char *target;
    bool fromSectionTree;
    // The indicator zone expected while the pointer rests there.
    SectionTree::Zone shown; // Nothing: no indicator
};

class EditorDragIndicator : public EditorTest, public testing::WithParamInterface<IndicatorCase> {};

TEST_P(EditorDragIndicator, ShowsWhereTheDropWouldPutTheSection)
{
    const IndicatorCase &c = GetParam();
    open(tree);
    clickNode(c.dragged);

    // The drag stops before any drop, so only the indicator changes.
    dragOver(pointOf(c.zone, c.target), c.fromSectionTree);
    const SectionTree::DropIndicator shown = sections->dropIndicator();
    EXPECT_EQ(shown.zone, c.shown);
    // The Label frame covers the target's whole row from where its label starts. The Indent mark
    // is a line at most 3 pixels tall, within 2 pixels of the row's top.
    if (c.shown == SectionTree::Zone::Label || c.shown == SectionTree::Zone::Indent) {
        const QRect row = folder->visualItemRect(item(c.target));
        EXPECT_EQ(shown.area.left(), row.left()) << "from where the target's label starts";
        if (c.shown == SectionTree::Zone::Label) {
            EXPECT_EQ(shown.area.top(), row.top());
            EXPECT_EQ(shown.area.height(), row.height());
        } else {
            EXPECT_LE(shown.area.height(), 3) << "a line";
            EXPECT_NEAR(shown.area.center().y(), row.top(), 2) << "above the target";
        }
    }
    // With the `tree` outline B is the last row. The line starts where a top-level label starts
    // and lies within 3 pixels of B's bottom.
    if (c.shown == SectionTree::Zone::BelowLast) {
        const QRect last = folder->visualItemRect(item("B"));
        EXPECT_EQ(shown.area.left(), folder->visualItemRect(item("A")).left())
            << "from where a top-level label starts";
        EXPECT_LE(shown.area.height(), 3) << "a line";
        EXPECT_NEAR(shown.area.center().y(), last.bottom(), 3) << "under the last row";
    }

    // Leaving clears the indicator, and the model still has its old shape.
    leaveDrag();
    EXPECT_EQ(sections->dropIndicator().zone, SectionTree::Zone::Nothing);
    EXPECT_EQ(shapeOf(form->catalogue()), unchanged);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Zones, EditorDragIndicator, testing::Values(
    IndicatorCase{"label_frames_the_target", "B", Zone::Label, "C", true,
                  SectionTree::Zone::Label},
    IndicatorCase{"indent_draws_a_line_above", "B", Zone::Indent, "D", true,
                  SectionTree::Zone::Indent},
    IndicatorCase{"indent_of_first_top_level", "B", Zone::Indent, "A", true,
                  SectionTree::Zone::Indent},
    IndicatorCase{"below_last_draws_a_line_under_it", "D", Zone::BelowLast, "", true,
                  SectionTree::Zone::BelowLast},
    IndicatorCase{"expand_button_shows_nothing", "B", Zone::Button, "D", true,
                  SectionTree::Zone::Nothing},
    IndicatorCase{"right_of_label_shows_nothing", "B", Zone::RightOfLabel, "C", true,
                  SectionTree::Zone::Nothing},
    IndicatorCase{"onto_itself_shows_nothing", "A", Zone::Label, "A", true,
                  SectionTree::Zone::Nothing},
    IndicatorCase{"onto_own_subsection_shows_nothing", "A", Zone::Label, "F", true,
                  SectionTree::Zone::Nothing},
    IndicatorCase{"before_itself_shows_nothing", "D", Zone::Indent, "D", true,
                  SectionTree::Zone::Nothing},
    IndicatorCase{"drag_from_elsewhere_shows_nothing", "B", Zone::Label, "C", false,
                  SectionTree::Zone::Nothing}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

TEST_F(EditorTest, DragIndicatorIsDrawnAndGoesWithTheDrop)
{
    open(tree);
    clickNode("B");
    clickRow(0); // the tree's own selection shows no colour now
    const QRect row = folder->visualItemRect(item("D"));
    // The active highlight colour is used for the line. With the focus in the list, the tree's
    // selection does not show in it, so only the indicator can give this colour.
    const QColor mark = folder->palette().color(QPalette::Active, QPalette::Highlight);
    // Samples the row's top line from 10 pixels right of the label start, scaled to device pixels
    // as in highlightedPixels.
    auto markedAboveD = [&] {
        const QImage shot = folder->viewport()->grab().toImage();
        const qreal ratio = shot.devicePixelRatio();
        int marked = 0;
        for (int x = row.left() + 10; x < row.right(); ++x)
            marked += shot.pixelColor(QPoint(x, row.top()) * ratio) == mark;
        return marked;
    };
    EXPECT_EQ(markedAboveD(), 0);
    dragOver(indentPoint("D"));
    // More than half the row width in the mark colour shows the line before D is painted.
    EXPECT_GT(markedAboveD(), row.width() / 2);
    // A drop on D's expand button moves nothing, yet it must still remove the line.
    dropAt(buttonPoint("D")); // a drop that moves nothing
    EXPECT_EQ(markedAboveD(), 0);
    EXPECT_EQ(shapeOf(form->catalogue()), unchanged);
}

TEST_F(EditorTest, CollapsedSectionOpensWhenADragRestsOnIt)
{
    open(tree);
    clickNode("B");
    // Collapsing A hides C, D and F, but A's own row stays visible as a target.
    item("A")->setExpanded(false);
    dragOver(indentPoint("A"));
    dragOver(labelPoint("A"));
    // The expansion is waited for up to patientMs, as it may come only after the drag has rested a
    // while.
    EXPECT_TRUE(QTest::qWaitFor([&] { return item("A")->isExpanded(); }, patientMs));
    leaveDrag();
}

TEST_F(EditorTest, StartingToDragASectionSelectsItAndTheListFollows)
{
    // The test platform carries no drags between windows: the drop itself is sent as events
    // above; here only the start, with the mouse.
    open(tree);
    clickNode("A");
    QWidget *viewport = folder->viewport();
    const QPoint from = labelPoint("B");
    // Press on B, two moves each past the start-drag distance, then release, with A selected
    // before.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(QApplication::startDragDistance() + 5, 0));
    QTest::mouseMove(viewport, from + QPoint(2 * QApplication::startDragDistance() + 10, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
    EXPECT_TRUE(item("B")->isSelected());
    ASSERT_EQ(fileList->topLevelItemCount(), 1);
    EXPECT_EQ(fileList->topLevelItem(0)->text(0), QStringLiteral("B1"));
    // Starting a drag moves nothing: the model keeps its shape.
    EXPECT_EQ(shapeOf(form->catalogue()), unchanged);
}

TEST_F(EditorTest, DropWithoutSelectedSectionDoesNothing)
{
    open(tree);
    clickNode("B");
    // A Ctrl+click deselects B, so no section is selected.
    QTest::mouseClick(folder->viewport(), Qt::LeftButton, Qt::ControlModifier, labelPoint("B"));
    ASSERT_TRUE(folder->selectedItems().isEmpty());
    // The drag is still accepted, but the drop has no selected section to move.
    EXPECT_TRUE(dropAt(labelPoint("C")));
    EXPECT_EQ(shapeOf(form->catalogue()), unchanged);
    EXPECT_EQ(shapeOf(folder), unchanged);
}

TEST_F(EditorTest, MoveIsWrittenByTheNextWritingCommandWithItsRecords)
{
    open(tree);
    clickNode("D");
    // D goes below the last row, becoming a top-level section after B; its subsection F goes with
    // it.
    dropAt(belowLastPoint());
    clickNode("B");
    // B then becomes C's last child, giving A, C, B at level 2, D at level 0 and F at level 1.
    dropAt(labelPoint("C"));
    // Nothing was written by the drops; "Close DB" writes both moves, each record still at its
    // section's line.
    clickMenu(QStringLiteral("Close DB"));
    expectFiles({tree[0],
                 tree[1],
                 {2, "B", "B", {{"B1", "k", "p"}}},
                 {0, "D", "D", {{"D1", "k", "p"}}},
                 {1, "F", "F", {{"F1", "k", "p"}}}});
}

// ---- a file dropped from a file manager on the entries list

// Drags `data` over the entries list and drops it there, as a file manager does; returns
// whether the list took it while it was dragged over.
bool dropOnList(QTreeWidget *list, const QMimeData &data)
{
    // Copy and move actions are both offered, as a file manager offers them. As in dropAt, the
    // drop is sent even when the drag was refused.
    QWidget *viewport = list->viewport();
    const QPoint point = viewport->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    const bool accepted = enter.isAccepted() && move.isAccepted();
    QDropEvent drop(QPointF(point), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return accepted;
}

// The caller owns the new QMimeData; the tests hold it in a unique_ptr. Each path becomes a file
// URL, whether or not the file exists.
QMimeData *filesData(const std::vector<std::string> &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const std::string &path : paths)
        urls.append(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
}

TEST_F(EditorTest, FileDroppedOnTheEntriesListStartsANewEntryWithItsPath)
{
    // dir.write returns the written file's path, which is then dropped and expected in the path
    // field.
    const std::string doc = dir.write("notes.txt", "## One\nthe text of the first part\n");
    open(base);
    clickNode("B");
    markFilesUntouched();
    Shown shown;
    // Name and key are typed, and the path is kept (null) as the drop filled it.
    answerFileForm({"Notes", "##", nullptr}, true, &shown);
    const std::unique_ptr<QMimeData> data(filesData({doc}));
    EXPECT_TRUE(dropOnList(fileList, *data));
    // The dialog may open after the drop event returns, so the wait covers the answer and the
    // write that follows.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return allModalActionsRan() && !filesUntouched(); }, patientMs));
    EXPECT_EQ(shown.title, QStringLiteral("New file"));
    EXPECT_EQ(shown.confirm, QStringLiteral("Add"));
    // The dialog opens with empty name and key and the dropped file's path.
    EXPECT_EQ(shown.fields, (QStringList{{}, {}, QString::fromStdString(doc)}));
    expectFiles({base[0], base[1], base[2], {0, "B", "B", {{"Notes", "##", doc}}}});
    ASSERT_EQ(fileList->topLevelItemCount(), 1);
    EXPECT_EQ(fileList->topLevelItem(0)->text(2).toStdString(), doc);
}

TEST_F(EditorTest, FileDroppedOnTheEntriesListAndCancelledWritesNothing)
{
    const std::string doc = dir.write("notes.txt", "text\n");
    open(base);
    clickNode("B");
    markFilesUntouched();
    // Types nothing and cancels.
    answerFileForm({}, false);
    const std::unique_ptr<QMimeData> data(filesData({doc}));
    EXPECT_TRUE(dropOnList(fileList, *data));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return allModalActionsRan() && !fileForm->isVisible(); }, patientMs));
    EXPECT_TRUE(filesUntouched());
    EXPECT_EQ(fileList->topLevelItemCount(), 0);
}

// As "New file" from the menu: without a section to hold it, the drop says so at once.
TEST_F(EditorTest, FileDroppedWithoutSelectedSectionSaysSoBeforeAnyDialog)
{
    const std::string doc = dir.write("notes.txt", "text\n");
    open(base);
    const std::unique_ptr<QMimeData> data(filesData({doc}));
    EXPECT_TRUE(dropOnList(fileList, *data));
    // Without a selected section, the drop gives the same notice as "New file" and opens no
    // dialog.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, patientMs));
    EXPECT_EQ(messages.asked[0].text.toStdString(), msg::selectSectionFirst);
}

// Only one local file is taken: neither two files, text, nor a dragged section.
TEST_F(EditorTest, EntriesListRefusesAllButOneLocalFile)
{
    open(base);
    clickNode("B");
    markFilesUntouched();
    std::vector<std::unique_ptr<QMimeData>> refused;
    // Four kinds refused: two local files at once, plain text, a remote URL and a section dragged
    // from the tree. The two files need not exist.
    refused.emplace_back(filesData({dir.file("a.txt"), dir.file("b.txt")}));
    refused.emplace_back(new QMimeData);
    refused.back()->setText(QStringLiteral("some text from elsewhere"));
    refused.emplace_back(new QMimeData);
    refused.back()->setUrls({QUrl(QStringLiteral("https://example.org/a.txt"))});
    refused.emplace_back(new QMimeData);
    refused.back()->setData(QLatin1String(TDBForm::sectionDragFormat), QByteArray("x"));
    for (const auto &data : refused)
        EXPECT_FALSE(dropOnList(fileList, *data)) << data->formats().join(',').toStdString();
    // Lets any dialog a wrongly taken drop had queued come up before the checks.
    QApplication::processEvents(); // a drop taken by mistake would show its dialog here
    EXPECT_FALSE(fileForm->isVisible());
    EXPECT_TRUE(filesUntouched());
    EXPECT_EQ(shapeOf(form->catalogue()), shapeOf(base));
}

// ---- picture for the README

TEST_F(EditorTest, ScreenshotWhenAskedFor)
{
    // The picture is made only when the variable names a PNG path; otherwise the test is skipped.
    const QByteArray out = qgetenv("TL_EDITOR_SCREENSHOT");
    if (out.isEmpty())
        GTEST_SKIP() << "set TL_EDITOR_SCREENSHOT to a PNG path to make the picture";
    // The demo's catalogue, as ./dev run shows it.
    const std::filesystem::path examples =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";
    // Both catalogue files are copied over the temporary folder's files before the load.
    for (const char *name : {"tltree.trc", "tlrecs.tdb"})
        std::filesystem::copy_file(examples / name, dir.path() / name,
                                   std::filesystem::copy_options::overwrite_existing);
    form->loadCatalogue(
        [this](catalogue::TCatalogueTree &tree) { catalogue::LoadDB(tree, dir.dir()); });
    show();
    form->resize(720, 320);
    // "Travel" must be a section label in the example catalogue, or clickNode stops here.
    clickNode("Travel");
    fileList->resizeColumnToContents(0); // as a person widens the column to read the names
    clickRow(1);
    // Tab puts the focus back in the tree, so the tree's selection shows in the active colour.
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), folder);
    // The whole form is grabbed and saved; a failed save fails the test.
    ASSERT_TRUE(form->grab().save(QString::fromLocal8Bit(out), "PNG"));
}

} // namespace
