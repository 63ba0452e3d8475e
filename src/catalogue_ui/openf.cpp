/*
 * Builds the window that opens a catalogue entry: a sections tree beside an entries list, Open and
 * Close buttons, and a status bar with the selected entry's key and path. loadCatalogue fills the
 * private tree and the sections view. Choosing a section shows its entries, and choosing an entry
 * fills the status bar. The window ends with OK only while an entry is selected, and chosenKey and
 * chosenPath then read that entry. Keyboard handling lets Enter, Space, Tab and Escape do what the
 * mouse does.
 */
#include "catalogue_ui/openf.h"

#include <QBoxLayout>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include "catalogue/fdb.h"
#include "catalogue_ui/catalogueview.h"
#include "common/messages.h"
#include "widgets/flatbutton.h"
#include "widgets/messages.h"
#include "widgets/splitter.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

namespace {

const QString keyPrefix = QStringLiteral("Key : ");
const QString pathPrefix = QStringLiteral("Path : ");
// The text shown before any entry is chosen. It has no trailing space, unlike pathPrefix.
const QString pathInitial = QStringLiteral("Path :");

// Underlines the item under the pointer (hot tracking).
class HotTrackDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // State_MouseOver only reaches the option because hotTrack turns on mouse tracking and
        // WA_Hover on the viewport.
        if (option->state & QStyle::State_MouseOver)
            option->font.setUnderline(true);
    }
};

void hotTrack(QTreeWidget *view)
{
    view->setMouseTracking(true);
    view->viewport()->setAttribute(Qt::WA_Hover);
    // The delegate is parented to the view, so it is deleted with it.
    view->setItemDelegate(new HotTrackDelegate(view));
}

} // namespace

TOpenForm::TOpenForm(QWidget *parent)
    : widgets::ModalDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("OpenForm"));
    setWindowTitle(QStringLiteral("Open"));
    setSizeGripEnabled(true);
    createComponents();
    connectHandlers();
    move(194, 107);
    resize(401, 267); // 409 x 294 with the small caption and borders
}

TOpenForm::~TOpenForm()
{
    // The items point at nodes of tree_, which goes first.
    folder->clear();
}

void TOpenForm::createComponents()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *panel2Layout = new QHBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);

    // Panel3 and file_list are created without a parent and handed to makeSplitter as its two
    // panes.
    Panel3 = new QFrame;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel3->setLineWidth(1);
    auto *panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(1, 1, 1, 1);
    panel3Layout->setSpacing(0);

    folder = new QTreeWidget(Panel3);
    folder->setObjectName(QStringLiteral("folder"));
    folder->setColumnCount(1);
    folder->setHeaderLabels({QStringLiteral("Sections")});
    folder->setFrameShape(QFrame::NoFrame);
    folder->setRootIsDecorated(true);
    folder->setIndentation(sectionIndentation);
    folder->setEditTriggers(QAbstractItemView::NoEditTriggers);
    folder->setSelectionMode(QAbstractItemView::SingleSelection);
    folder->setAccessibleName(QStringLiteral("Sections"));
    hotTrack(folder);
    HeaderControl1 = folder->header();
    HeaderControl1->setObjectName(QStringLiteral("HeaderControl1"));
    HeaderControl1->setSectionsMovable(false);
    HeaderControl1->setStretchLastSection(true);
    HeaderControl1->setFixedHeight(17);
    panel3Layout->addWidget(folder);

    file_list = new QTreeWidget;
    file_list->setObjectName(QStringLiteral("file_list"));
    file_list->setColumnCount(1);
    file_list->setHeaderLabels({QStringLiteral("Name")});
    file_list->header()->setStretchLastSection(true);
    file_list->header()->setSectionsMovable(false);
    file_list->setRootIsDecorated(false);
    file_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    file_list->setSelectionMode(QAbstractItemView::SingleSelection);
    file_list->setAccessibleName(QStringLiteral("Entries"));
    hotTrack(file_list);

    vgSplitter1 = widgets::makeSplitter(Panel3, file_list, widgets::leftPaneWidth, Panel2);
    panel2Layout->addWidget(vgSplitter1);
    layout->addWidget(Panel2, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    RxSpeedButton1 =
        new widgets::FlatButton(QStringLiteral("Open"), widgets::ModalResult::OK, Panel1);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setGeometry(8, 8, 81, 25);
    RxSpeedButton2 =
        new widgets::FlatButton(QStringLiteral("Close"), widgets::ModalResult::Cancel, Panel1);
    RxSpeedButton2->setObjectName(QStringLiteral("RxSpeedButton2"));
    RxSpeedButton2->setGeometry(96, 8, 81, 25);
    // Unlike the dialogs' buttons, these two are reached with Tab, after the lists.
    for (widgets::FlatButton *button : {RxSpeedButton1, RxSpeedButton2})
        button->setFocusPolicy(Qt::TabFocus);
    // Both lists are filtered so that eventFilter can select an item when a list is tabbed into.
    folder->installEventFilter(this);
    file_list->installEventFilter(this);
    // Tab runs sections, entries, Open, Close. With TabFocus only, clicking a button leaves the
    // focus where it was.
    setTabOrder(folder, file_list);
    setTabOrder(file_list, RxSpeedButton1);
    setTabOrder(RxSpeedButton1, RxSpeedButton2);
    layout->addWidget(Panel1);

    SB1 = new QStatusBar(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setFixedHeight(19);
    SB1->setSizeGripEnabled(false);
    // keyPanel is fixed at 100 pixels; pathPanel, added with stretch 1, takes the rest of the bar.
    keyPanel = new QLabel(keyPrefix);
    keyPanel->setObjectName(QStringLiteral("SB1_0"));
    keyPanel->setFixedWidth(100);
    pathPanel = new QLabel(pathInitial);
    pathPanel->setObjectName(QStringLiteral("SB1_1"));
    SB1->addWidget(keyPanel);
    SB1->addWidget(pathPanel, 1);
    layout->addWidget(SB1);
}

void TOpenForm::connectHandlers()
{
    connect(folder, &QTreeWidget::itemSelectionChanged, this, &TOpenForm::folderChange);
    // Both current-item and selection changes reach file_listChange. It ignores an item while
    // nothing is selected, so the status bar follows only a real selection.
    connect(file_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { file_listChange(current); });
    connect(file_list, &QTreeWidget::itemSelectionChanged, this,
            [this] { file_listChange(selectedEntry()); });
    // The pointing hand shows over an item and returns to the default cursor over the empty
    // viewport.
    connect(file_list, &QTreeWidget::itemEntered, this,
            [this] { file_list->viewport()->setCursor(Qt::PointingHandCursor); });
    connect(file_list, &QTreeWidget::viewportEntered, this,
            [this] { file_list->viewport()->unsetCursor(); });
    connect(RxSpeedButton1, &widgets::FlatButton::activated, this, &TOpenForm::RxSpeedButton1Click);
    connect(RxSpeedButton2, &widgets::FlatButton::activated, this, &TOpenForm::RxSpeedButton2Click);
}

// Without the mouse: Enter on an entry opens it, Enter or Space on a button presses it, and
// Escape closes the window as "Close" does. Enter elsewhere does nothing.
void TOpenForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Escape clicks Close, so it ends the window just as a click on that button does.
    case Qt::Key_Escape:
        event->accept();
        RxSpeedButton2->click();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        // A focused button is clicked; on the entries list with an entry selected, Enter clicks
        // Open, whose OK result ends the window. The event is accepted either way, so the base
        // dialog never sees Enter.
        if (auto *button = qobject_cast<widgets::FlatButton *>(focusWidget()))
            button->click();
        else if (focusWidget() == file_list && selectedEntry())
            RxSpeedButton1->click();
        return;
    default:
        widgets::ModalDialog::keyPressEvent(event);
    }
}

// Tabbed into with nothing selected, a list selects the item it shows as current (its first),
// so that Enter has an entry to open. A click selects what it hits, as before.
bool TOpenForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<QTreeWidget *>(watched);
    if (view && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        // Only Tab or Backtab with an empty selection acts here: a selection already made, or one
        // a click makes, is left alone, and an empty list has nothing to select.
        if (tabbed && view->selectedItems().isEmpty() && view->topLevelItemCount() > 0) {
            // The current item if the list has one, else the first top-level item; a list just
            // filled with no current item thus selects its first entry.
            QTreeWidgetItem *item =
                view->currentItem() ? view->currentItem() : view->topLevelItem(0);
            view->setCurrentItem(item);
            item->setSelected(true);
        }
    }
    return widgets::ModalDialog::eventFilter(watched, event);
}

void TOpenForm::loadCatalogue(const std::function<void(catalogue::TCatalogueTree &)> &load)
{
    // The items point at nodes that the load frees: they go first.
    folder->clear();
    // On failure the view still shows what the load left in tree_, then the error goes on to the
    // caller.
    try {
        load(tree_);
    } catch (...) {
        showSections(folder, tree_);
        throw;
    }
    showSections(folder, tree_);
}

QTreeWidgetItem *TOpenForm::selectedEntry() const
{
    const QList<QTreeWidgetItem *> selected = file_list->selectedItems();
    // Single selection allows at most one item, so the first is the only one; nullptr when none is
    // selected.
    return selected.isEmpty() ? nullptr : selected.first();
}

std::string TOpenForm::chosenKey() const
{
    const QTreeWidgetItem *entry = selectedEntry();
    // With no entry selected, both getters give an empty string.
    return entry ? entryOf(entry).key : std::string();
}

std::string TOpenForm::chosenPath() const
{
    const QTreeWidgetItem *entry = selectedEntry();
    return entry ? entryOf(entry).path : std::string();
}

void TOpenForm::folderChange()
{
    widgets::guarded([&] {
        // A section read from a tree file without its record shows no entries.
        if (const catalogue::TSectionNode *node = nodeOf(folder->selectedItems().value(0)))
            showEntries(file_list, node->record()); // else the list keeps its items
    });
}

void TOpenForm::file_listChange(QTreeWidgetItem *item)
{
    widgets::guarded([&] {
        // A current-item change with no selection, or a null item, leaves the status bar as it
        // was.
        if (!item || !selectedEntry())
            return;
        const catalogue::CatalogueEntry entry = entryOf(item);
        keyPanel->setText(keyPrefix + widgets::catalogueText(entry.key));
        pathPanel->setText(pathPrefix + widgets::catalogueText(entry.path));
    });
}

void TOpenForm::RxSpeedButton1Click()
{
    widgets::guarded([&] {
        if (selectedEntry())
            return; // the button's OK ends the window
        // Without a selection the error is shown and the result reset to None, so the window stays
        // open for another choice.
        widgets::showError(msg::unselectedName);
        setModalResult(widgets::ModalResult::None);
    });
}

void TOpenForm::RxSpeedButton2Click()
{
    // Close carries ModalResult::Cancel, and its handler closes the window.
    widgets::guarded([&] { close(); });
}

} // namespace tl::catalogue_ui
