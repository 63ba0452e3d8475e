/*
 * Implements the catalogue editing window: a menu of section and entry commands, a sections tree
 * beside an entries list, and a status bar. Most commands follow one pattern inside
 * widgets::guarded. They read the selection and ask a dialog given by setDialogs. Then they change
 * tree_ or the selected node's record, mirror that change in the views without rebuilding them,
 * and write the whole tree through dataDir_.SaveDB. Tree items hold raw node pointers, so the
 * load, the section delete and the destructor take items away before nodes are freed, with the
 * tree's signals blocked. Dropping a dragged section moves its node, then its existing item, and
 * reopens the subsections that were open.
 */
#include "catalogue_ui/dbef.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "catalogue_ui/catalogueview.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"
#include "catalogue_ui/sectiontree.h"
#include "common/messages.h"
#include "widgets/filedrop.h"
#include "widgets/messages.h"
#include "widgets/splitter.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

namespace {

// The entries list's columns: caption and width.
struct Column {
    const char *caption;
    int width;
};
// The list's column count comes from this array, so all three entry texts are shown; widths are in
// pixels and are set once in createPanes.
constexpr Column entryColumns[] = {{"Name", 150}, {"Mark", 80}, {"Path", 250}};

// Shows the selection of a view only while the view has the keyboard focus. The style draws
// every part of a selected row: the label, the row behind it and, in a tree, the indentation
// left of it (QTreeView draws that itself, not through the delegate); so the style is told
// of no selection while the view lacks the focus.
class FocusOnlySelection final : public QProxyStyle {
public:
    // The style is parented to the view, so it lives as long as the view does. It also filters the
    // view's events, so that focus changes repaint it.
    static void showSelectionOnlyWithFocus(QAbstractItemView *view)
    {
        auto *style = new FocusOnlySelection;
        style->setParent(view);
        view->setStyle(style);
        view->installEventFilter(style);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        // The row panel, the item panel and the branch indicator are drawn from a copy of the
        // option without State_Selected. Every other primitive passes through unchanged.
        switch (element) {
        case PE_PanelItemViewItem:
        case PE_PanelItemViewRow:
        case PE_IndicatorBranch:
            if (const auto *item = hiddenSelection(option, widget)) {
                QStyleOptionViewItem shown(*item);
                shown.state &= ~State_Selected;
                QProxyStyle::drawPrimitive(element, &shown, painter, widget);
                return;
            }
            break;
        default:
            break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // CE_ItemViewItem draws the label and its highlight; it uses the same copy-and-clear step
        // as drawPrimitive.
        if (element == CE_ItemViewItem)
            if (const auto *item = hiddenSelection(option, widget)) {
                QStyleOptionViewItem shown(*item);
                shown.state &= ~State_Selected;
                QProxyStyle::drawControl(element, &shown, painter, widget);
                return;
            }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

protected:
    // Watches only the views it draws, which open no editors. The cast fails while a view is
    // being destroyed, when it still loses the focus.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Repaints on a focus change, so that the selection appears or vanishes at once;
        // hiddenSelection checks hasFocus only while painting.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            if (auto *view = qobject_cast<QAbstractItemView *>(watched))
                view->viewport()->update();
        return QProxyStyle::eventFilter(watched, event);
    }

private:
    // The item to draw without its selection: a selected one in a view without the focus.
    static const QStyleOptionViewItem *hiddenSelection(const QStyleOption *option,
                                                       const QWidget *widget)
    {
        // Null when the option is not an item option, the item is not selected, no widget is
        // given, or the widget has the focus.
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        return item && (item->state & State_Selected) && widget && !widget->hasFocus() ? item
                                                                                       : nullptr;
    }
};

// The item to select once `item` is gone: its next sibling, else its previous one, else its
// parent (none for the last top-level item).
QTreeWidgetItem *neighbourOf(QTreeWidget *view, QTreeWidgetItem *item)
{
    // Example: among siblings A, B and C, removing B selects C and removing C selects B; an only
    // child yields its parent, and a lone top-level item yields null.
    QTreeWidgetItem *parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : view->indexOfTopLevelItem(item);
    const int siblings = parent ? parent->childCount() : view->topLevelItemCount();
    auto sibling = [&](int i) { return parent ? parent->child(i) : view->topLevelItem(i); };
    return at + 1 < siblings ? sibling(at + 1) : at > 0 ? sibling(at - 1) : parent;
}

} // namespace

// A tool window with only a title and a close button. The menu and panes are built before
// connectHandlers, because it connects their actions and views.
TDBForm::TDBForm(catalogue::CatalogueFolder dataDir, QWidget *parent)
    : widgets::ModalDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint),
      dataDir_(std::move(dataDir))
{
    setObjectName(QStringLiteral("DBForm"));
    setWindowTitle(QStringLiteral("Data Base"));
    createMenu();
    createPanes();
    connectHandlers();
    move(198, 140);
    resize(482, 284);
}

TDBForm::~TDBForm()
{
    // The items point at nodes of the tree, which goes first.
    const QSignalBlocker quiet(folder);
    folder->clear();
}

void TDBForm::createMenu()
{
    // Each command lives both in its menu and on the window itself. With the window shortcut
    // context, its key works whichever pane has the focus.
    auto command = [this](QMenu *menu, const char *name, const char *caption,
                          const QKeySequence &shortcut) {
        auto *action = new QAction(QLatin1String(caption), this);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        menu->addAction(action);
        addAction(action); // matched before the focused pane sees the key
        return action;
    };
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // The menu bar is drawn inside the window, even where the platform has a global menu bar.
    MainMenu1->setNativeMenuBar(false);

    New1 = MainMenu1->addMenu(QStringLiteral("New"));
    New1->setObjectName(QStringLiteral("New1"));
    Newsection1 = command(New1, "Newsection1", "New section", QKeySequence(Qt::CTRL | Qt::Key_N));
    Newsubsection1 = command(New1, "Newsubsection1", "New subsection",
                             QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_N));
    Newfile1 = command(New1, "Newfile1", "New file", QKeySequence(Qt::CTRL | Qt::Key_F));

    Edit1 = MainMenu1->addMenu(QStringLiteral("Edit"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Editsection1 = command(Edit1, "Editsection1", "Edit section",
                           QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
    Editfile1 =
        command(Edit1, "Editfile1", "Edit file", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));

    Delete1 = MainMenu1->addMenu(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    Deletesection1 =
        command(Delete1, "Deletesection1", "Delete section", QKeySequence(Qt::Key_Delete));
    Deletefile1 = command(Delete1, "Deletefile1", "Delete file", QKeySequence(Qt::Key_F8));

    // Close DB is a top-level menu action without a shortcut.
    CloseDB1 = MainMenu1->addAction(QStringLiteral("Close DB"));
    CloseDB1->setObjectName(QStringLiteral("CloseDB1"));
}

void TDBForm::createPanes()
{
    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);

    // A one-column model gives the standalone header its "Sections" caption. The tree hides its
    // own header and sits under this one in Panel1.
    auto *headerModel = new QStandardItemModel(0, 1, this);
    headerModel->setHorizontalHeaderLabels({QStringLiteral("Sections")});
    HeaderControl1 = new QHeaderView(Qt::Horizontal);
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    HeaderControl1->setModel(headerModel);
    HeaderControl1->setSectionsClickable(false);
    HeaderControl1->setSectionsMovable(false);
    HeaderControl1->setStretchLastSection(true);
    HeaderControl1->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A fixed height stops the layout from stretching the header; only the tree takes the extra
    // space.
    HeaderControl1->setFixedHeight(HeaderControl1->sizeHint().height());

    // The tree is told the drag format; folderDragOver accepts only data that carries it.
    folder = new SectionTree(QLatin1String(sectionDragFormat));
    folder->setObjectName(QStringLiteral("folder"));
    folder->setFrameShape(QFrame::NoFrame);
    folder->setHeaderHidden(true);
    folder->setColumnCount(1);
    folder->setIndentation(sectionIndentation);
    folder->setRootIsDecorated(true);
    folder->setItemsExpandable(true);
    folder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Single selection: selectedNode, selectedRow and moveItemOf all read only the first selected
    // item.
    folder->setSelectionMode(QAbstractItemView::SingleSelection);
    folder->setAccessibleName(QStringLiteral("Sections"));
    folder->setDragEnabled(true);
    folder->setAcceptDrops(true);
    folder->viewport()->setAcceptDrops(true);
    folder->setDragDropMode(QAbstractItemView::DragDrop);
    folder->setDefaultDropAction(Qt::MoveAction);
    folder->setDropIndicatorShown(false); // the zones, not the view, decide where a drop goes
    FocusOnlySelection::showSelectionOnlyWithFocus(folder);

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    panelLayout->addWidget(HeaderControl1);
    panelLayout->addWidget(folder, 1);

    file_list = new QTreeWidget;
    file_list->setObjectName(QStringLiteral("file_list"));
    file_list->setAccessibleName(QStringLiteral("Entries"));
    file_list->setColumnCount(static_cast<int>(std::size(entryColumns)));
    QStringList captions;
    for (const Column &column : entryColumns)
        captions << QLatin1String(column.caption);
    file_list->setHeaderLabels(captions);
    // Widths are taken by index from entryColumns, whose size set the column count just above.
    for (int i = 0; i < file_list->columnCount(); ++i)
        file_list->setColumnWidth(i, entryColumns[i].width);
    file_list->header()->setSectionsClickable(false);
    file_list->header()->setSectionsMovable(false);
    file_list->header()->setStretchLastSection(false);
    // Sorting stays off, because a row's place must remain its entry index for Editfile1Click and
    // Deletefile1Click.
    file_list->setSortingEnabled(false);
    file_list->setRootIsDecorated(false);
    file_list->setItemsExpandable(false);
    file_list->setUniformRowHeights(true);
    file_list->setAllColumnsShowFocus(true);
    file_list->setSelectionMode(QAbstractItemView::SingleSelection);
    file_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FocusOnlySelection::showSelectionOnlyWithFocus(file_list);

    // The sections panel goes on the left at widgets::leftPaneWidth, and the entries list on the
    // right.
    vgSplitter1 = widgets::makeSplitter(Panel1, file_list, widgets::leftPaneWidth, this);

    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(vgSplitter1, 1);
    layout->addWidget(StatusBar1);
}

void TDBForm::connectHandlers()
{
    connect(Newsection1, &QAction::triggered, this, &TDBForm::Newsection1Click);
    connect(Newsubsection1, &QAction::triggered, this, &TDBForm::Newsubsection1Click);
    connect(Newfile1, &QAction::triggered, this, &TDBForm::Newfile1Click);
    connect(Editsection1, &QAction::triggered, this, &TDBForm::Editsection1Click);
    connect(Editfile1, &QAction::triggered, this, &TDBForm::Editfile1Click);
    connect(Deletesection1, &QAction::triggered, this, &TDBForm::Deletesection1Click);
    connect(Deletefile1, &QAction::triggered, this, &TDBForm::Deletefile1Click);
    connect(CloseDB1, &QAction::triggered, this, &TDBForm::CloseDB1Click);
    // Each selection change in the tree refills the entries list for the newly selected section.
    connect(folder, &QTreeWidget::itemSelectionChanged, this, &TDBForm::folderChange);
    // The tree asks through a pointer whether a drag may go on, and the answer is written back
    // into it.
    connect(folder, &SectionTree::dragOver, this,
            [this](const QMimeData *data, bool *accept) { *accept = folderDragOver(data); });
    connect(folder, &SectionTree::dropped, this, &TDBForm::folderDragDrop);
    // A file dropped on the list's viewport starts New file with the dropped path filled in.
    auto *fileDrop =
        new widgets::FileDrop([this](const std::string &path) { newFile(path); }, this);
    fileDrop->attach(file_list->viewport());
}

void TDBForm::setDialogs(TFolderForm *folderForm, TFileForm *fileForm)
{
    // Neither dialog is owned by the window, and commands call through them without a null check,
    // so both must be set before a command asks for input.
    folderForm_ = folderForm;
    fileForm_ = fileForm;
}

void TDBForm::loadCatalogue(const std::function<void(catalogue::TCatalogueTree &)> &load)
{
    {
        // The items point at the nodes that the load frees: they go first.
        const QSignalBlocker quiet(folder);
        // Signals are blocked so that emptying the tree does not call folderChange on the items
        // being removed.
        folder->clear();
    }
    clearEntries(file_list); // its rows belonged to the tree that is replaced
    try {
        load(tree_);
    } catch (...) {
        showFolder();
        throw;
    }
    showFolder();
}

// ---- the sections tree and the entries list

catalogue::TSectionNode *TDBForm::selectedNode() const
{
    // value(0) gives null when nothing is selected, and nodeOf maps null to null.
    return nodeOf(folder->selectedItems().value(0));
}

QTreeWidgetItem *TDBForm::selectedRow() const
{
    return file_list->selectedItems().value(0);
}

void TDBForm::showFolder()
{
    // Blocked so that rebuilding does not call folderChange; afterwards nothing is selected.
    const QSignalBlocker quiet(folder);
    showSections(folder, tree_);
}

// Selects the item and fills the list for it, also when the view had already moved its
// selection there by itself.
void TDBForm::selectItem(QTreeWidgetItem *item)
{
    {
        // setCurrentItem is blocked and folderChange is then called once explicitly, so the list
        // is filled even when no selection signal would have fired.
        const QSignalBlocker quiet(folder);
        if (item)
            folder->setCurrentItem(item);
        else
            folder->clearSelection();
    }
    if (item)
        folderChange();
    else
        clearEntries(file_list); // the list's section is gone and none is selected
}

void TDBForm::folderChange()
{
    // A throw from showEntries, such as the bounds error for mismatched lists, ends inside
    // guarded, and the rows already filled stay.
    widgets::guarded([&] {
        if (catalogue::TSectionNode *node = selectedNode())
            showEntries(file_list, node->record()); // else the list keeps its rows
    });
}

void TDBForm::refillList()
{
    // Clears first because folderChange leaves the rows alone when no section is selected.
    clearEntries(file_list);
    folderChange();
}

void TDBForm::save()
{
    // Every command that changes the catalogue writes the whole tree this way after the change.
    dataDir_.SaveDB(tree_);
}

// ---- commands

void TDBForm::Newsection1Click()
{
    widgets::guarded([&] {
        const std::optional<std::string> label =
            folderForm_->askLabel(QStringLiteral("New section"), QStringLiteral("Add"), {});
        // Without a label, nothing changes and nothing is saved.
        if (!label)
            return;
        // AddSection receives the selected node, which may be null. The new item is put where the
        // tree placed its node, then selected, and selecting it fills the list.
        QTreeWidgetItem *item = newSectionItem(tree_.AddSection(selectedNode(), *label));
        placeItem(folder, item);
        selectItem(item);
        save();
    });
}

void TDBForm::Newsubsection1Click()
{
    widgets::guarded([&] {
        const std::optional<std::string> label =
            folderForm_->askLabel(QStringLiteral("New subsection"), QStringLiteral("Add"), {});
        if (!label)
            return;
        // Like New section, except that AddSubsection places the new node relative to the selected
        // one as a subsection.
        QTreeWidgetItem *item = newSectionItem(tree_.AddSubsection(selectedNode(), *label));
        placeItem(folder, item);
        selectItem(item);
        save();
    });
}

void TDBForm::Newfile1Click()
{
    newFile({});
}

// The path is empty from the menu and holds the dropped file's path when a file is dropped on the
// list.
void TDBForm::newFile(const std::string &path)
{
    widgets::guarded([&] {
        // Told before the dialog, so that nothing typed is thrown away.
        catalogue::TSectionNode *node = selectedNode();
        if (!node) {
            widgets::showInformation(msg::selectSectionFirst);
            return;
        }
        if (!node->record()) {
            widgets::showInformation(msg::sectionWithoutRecord);
            return;
        }
        const std::optional<catalogue::CatalogueEntry> entry =
            fileForm_->askEntry(QStringLiteral("New file"), QStringLiteral("Add"), {{}, {}, path});
        if (!entry)
            return;
        // The entry is appended to the record, and refilling shows it as the last row.
        catalogue::AddEntry(*node->record(), *entry);
        refillList();
        save();
    });
}

void TDBForm::Editsection1Click()
{
    widgets::guarded([&] {
        catalogue::TSectionNode *node = selectedNode();
        if (!node)
            return;
        const std::optional<std::string> label =
            folderForm_->askLabel(QStringLiteral("Edit:") + widgets::catalogueText(node->label),
                                  QStringLiteral("Change"), node->label);
        if (!label)
            return;
        // Only this item's text is updated; the tree's shape is unchanged, so no other item moves.
        catalogue::TCatalogueTree::RenameSection(node, *label);
        // itemOf depends on the view matching the tree, which every earlier command keeps true.
        itemOf(folder, node)->setText(0, widgets::catalogueText(node->label));
        save();
    });
}

void TDBForm::Editfile1Click()
{
    widgets::guarded([&] {
        QTreeWidgetItem *row = selectedRow();
        catalogue::TSectionNode *node = selectedNode();
        if (!row || !node || !node->record())
            return;
        catalogue::TFDB &record = *node->record();
        // A row's place is its entry index, because showEntries adds rows in record order and
        // sorting is off.
        const int index = file_list->indexOfTopLevelItem(row);
        if (const std::optional<catalogue::CatalogueEntry> entry =
                fileForm_->askEntry(QStringLiteral("Edit file"), QStringLiteral("Change"),
                                    catalogue::EntryAt(record, index)))
            catalogue::ChangeEntry(record, index, *entry);
        // If the dialog is cancelled, the record stays as it was, but the list is still refilled
        // and the tree saved.
        refillList();
        save();
    });
}

void TDBForm::Deletesection1Click()
{
    widgets::guarded([&] {
        catalogue::TSectionNode *node = selectedNode();
        if (!node)
            return;
        // A section with subsections needs a second confirmation; declining either question
        // deletes nothing.
        if (widgets::confirm(msg::deleteQuestion(node->label)) &&
            (!node->hasChildren() || widgets::confirm(msg::deleteSubfolders))) {
            QTreeWidgetItem *item = itemOf(folder, node);
            // The neighbour is chosen while the item is still in the view.
            QTreeWidgetItem *next = neighbourOf(folder, item);
            {
                // Blocked so that the selection change caused by deleting the item does not refill
                // the list in the middle of the delete.
                const QSignalBlocker quiet(folder);
                delete item; // before the node it points at
            }
            tree_.DeleteSection(node);
            // Selects the neighbour and shows its entries, or clears the list when no item is
            // left.
            selectItem(next);
        }
        // Saved even when a question was declined.
        save();
    });
}

void TDBForm::Deletefile1Click()
{
    widgets::guarded([&] {
        QTreeWidgetItem *row = selectedRow();
        catalogue::TSectionNode *node = selectedNode();
        if (!row || !node || !node->record())
            return;
        // The question shows the entry's name exactly as the row stored it.
        if (!widgets::confirm(msg::deleteQuestion(entryOf(row).name)))
            return;
        // The record entry and its row go together, so the rows after it keep matching their entry
        // indices; folderChange then refills the list from the record.
        catalogue::DeleteEntry(*node->record(), file_list->indexOfTopLevelItem(row));
        delete row;
        save();
        folderChange();
    });
}

void TDBForm::CloseDB1Click()
{
    widgets::guarded([&] {
        // Saves before closing; if saving throws, close is skipped.
        save();
        close();
    });
}

// ---- moving a section by drag and drop

bool TDBForm::folderDragOver(const QMimeData *data) const
{
    // Only the sections tree starts drags that carry this mark.
    return data && data->hasFormat(QLatin1String(sectionDragFormat));
}

void TDBForm::folderDragDrop(const QPoint &point)
{
    widgets::guarded([&] {
        catalogue::TSectionNode *node = selectedNode();
        if (!node)
            return;
        QTreeWidgetItem *row = nullptr;
        // zoneAt reports where the point falls and sets row to the item under it when there is
        // one.
        switch (folder->zoneAt(point, &row)) {
        case SectionTree::Zone::Label:
            // Dropped on a label: the section becomes the last child of that row's node.
            tree_.MoveSection(node, nodeOf(row), catalogue::TMoveMode::mmLastChild);
            break;
        case SectionTree::Zone::BelowLast:
            // Below the last item: the section is moved with no target node, as the last sibling.
            tree_.MoveSection(node, nullptr, catalogue::TMoveMode::mmLastSibling);
            break;
        case SectionTree::Zone::Indent:
            // In the indentation: the section goes before that row's node.
            tree_.MoveSection(node, nodeOf(row), catalogue::TMoveMode::mmBefore);
            break;
        case SectionTree::Zone::Nothing:
            // Outside every zone: nothing moves.
            return;
        }

        // The tree has moved the node; now its existing item follows, without rebuilding the view.
        moveItemOf(node);
    });
}

// Puts the selected item where the tree now holds its node; its subtree goes with it. The
// node stays selected without refilling the list, and its new parent shows it.
void TDBForm::moveItemOf(catalogue::TSectionNode *node)
{
    // This is the dragged node's item, because folderDragDrop moves the selected node.
    QTreeWidgetItem *item = folder->selectedItems().value(0);
    QTreeWidgetItem *oldParent = item->parent();
    const int oldAt = oldParent ? oldParent->indexOfChild(item) : folder->indexOfTopLevelItem(item);
    // For a top-level item both sides are null, so a drop that leaves the item at the same place
    // does nothing.
    if (nodeOf(oldParent) == node->parent() && oldAt == node->index())
        return; // the move changed nothing

    // Taking an item out of its view closes it and its subsections; they open again after.
    QList<QTreeWidgetItem *> expanded;
    // Visits the whole subtree depth-first, recording each open item, because taking the item out
    // closes them.
    std::vector<QTreeWidgetItem *> pending{item};
    while (!pending.empty()) {
        QTreeWidgetItem *at = pending.back();
        pending.pop_back();
        if (at->isExpanded())
            expanded.append(at);
        for (int i = 0; i < at->childCount(); ++i)
            pending.push_back(at->child(i));
    }

    // Blocked for the take, the place and the reselection, so that the list is not refilled.
    const QSignalBlocker quiet(folder);
    takeItem(folder, item);
    placeItem(folder, item);
    for (QTreeWidgetItem *open : expanded)
        open->setExpanded(true);
    // Opens the new parent, so that the moved section is visible there.
    if (QTreeWidgetItem *parentItem = item->parent())
        parentItem->setExpanded(true);
    folder->setCurrentItem(item);
}

} // namespace tl::catalogue_ui
