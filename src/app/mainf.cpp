/*
 * Builds the main window's menus and its two contents modes, each with its own text pane, and
 * connects the menu commands to the navigator, find bar, reading view and encoding menu. openEntry
 * reads a document into reader_ and fills only the current mode's ContentsModel. A selection in
 * either list ends in showSectionIn, which reads that section from reader_ into the mode's pane.
 * One rule runs through every path: a mode's model is emptied before reader_ resets or reads
 * another document, because the models show views into its text. This holds on opening, on
 * switching modes and on destruction.
 */
#include "app/mainf.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>

#include "app/aboutf.h"
#include "app/artwork.h"
#include "app/contentsdelegate.h"
#include "app/contentsdrop.h"
#include "app/contentsmodel.h"
#include "app/documentdrop.h"
#include "app/encodingmenu.h"
#include "app/findbar.h"
#include "app/gotoheading.h"
#include "app/gradprogress.h"
#include "app/headingnav.h"
#include "app/helpf.h"
#include "app/openguard.h"
#include "app/openprogress.h"
#include "app/placekeeper.h"
#include "app/readingview.h"
#include "catalogue_ui/dbef.h"
#include "catalogue_ui/openf.h"
#include "common/error.h"
#include "common/messages.h"
#include "widgets/messages.h"
#include "widgets/splitter.h"
#include "widgets/textedge.h"

namespace tl::app {

namespace {

// Indexes of nb's pages, which hold only because createComponents adds page0 first and page1
// second; they also pick the model, pane and Interface action of each mode.
constexpr int listPage = 0;
constexpr int dropPage = 1;

// Rows of the contents list placed per pass of the event loop.
constexpr int listLayoutBatch = 100000;

// A command of the "Go" menu with its keys; the first is the one the menu shows.
QAction *goCommand(QMenu *menu, const char *name, const char *caption, QList<QKeySequence> keys)
{
    QAction *action = menu->addAction(QString::fromLatin1(caption));
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    return action;
}

// The platform's keys for a standard command, and the one the program names for it when the
// platform lacks it; without Ctrl+G, which goes to a heading here.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey command, const QKeySequence &named)
{
    // Any binding whose first key is G is dropped, whatever its modifiers, because Ctrl+G belongs
    // to Go to heading. If the platform gave {Ctrl+G, Shift+F3} for FindNext, this leaves
    // {Shift+F3}, and F3 is then put in front, giving {F3, Shift+F3}.
    QList<QKeySequence> keys;
    for (const QKeySequence &key : QKeySequence::keyBindings(command))
        if (key[0].key() != Qt::Key_G)
            keys << key;
    // A named key that the platform already lists keeps the platform's position, so it is not
    // moved to the front.
    if (!keys.contains(named))
        keys.prepend(named);
    return keys;
}

// The list mode's pane is read-only and the drop-down mode's is not; both wrap at the widget's
// width and have no frame.
SectionPane *makePane(const char *name, bool readOnly)
{
    auto *pane = new SectionPane;
    pane->setObjectName(QString::fromLatin1(name));
    pane->setReadOnly(readOnly);
    pane->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    pane->setFrameShape(QFrame::NoFrame);
    pane->setAccessibleName(QStringLiteral("Section text"));
    return pane;
}

} // namespace

TMainForm::TMainForm(catalogue::CatalogueFolder dataDir, QWidget *parent)
    : QMainWindow(parent), data_dir(std::move(dataDir))
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(widgets::catalogueText(msg::appTitle));
    setWindowIcon(appIcon());
    // The order matters. createViewMenu needs p_text and pd_text for its ReadingView and Help1 to
    // place View before it. connectGoMenu needs the panes, lists and models, and connectHandlers
    // needs area_list's selection model, which exists only once its model is set.
    createMenu();
    createComponents();
    createViewMenu();
    connectHandlers();
    connectGoMenu();
    new DocumentDrop(this);
    // A fixed first place and size, not restored from anywhere.
    move(190, 107);
    resize(554, 363); // 562 x 390 with the frame
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::FormDestroy()
{
    // A pane may still be filling from the text it is about to lose. Emptied, the lists no
    // longer read the state, which ends before they do.
    emptyMode(listPage);
    emptyMode(dropPage);
    // Reset only after both modes are emptied, as the rule for reader_ requires.
    reader_.reset();
}

void TMainForm::createMenu()
{
    // Menus go onto the bar in order: DB Explorer, Interface, Go, Help, then Exit as a bare action
    // on the bar; View is inserted later, before Help.
    MainMenu1 = menuBar();
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    DBExplorer1 = MainMenu1->addMenu(QStringLiteral("DB Explorer"));
    DBExplorer1->setObjectName(QStringLiteral("DBExplorer1"));
    EditDB1 = DBExplorer1->addAction(QStringLiteral("Edit DB"));
    EditDB1->setObjectName(QStringLiteral("EditDB1"));
    OpenDBExplorer1 = DBExplorer1->addAction(QStringLiteral("Show DB Explorer"));
    OpenDBExplorer1->setObjectName(QStringLiteral("OpenDBExplorer1"));

    Interface1 = MainMenu1->addMenu(QStringLiteral("Interface"));
    Interface1->setObjectName(QStringLiteral("Interface1"));
    // With the group exclusive, checking one mode unchecks the other; List contents starts checked
    // to match nb starting on listPage.
    interfaceGroup = new QActionGroup(this);
    interfaceGroup->setExclusive(true);
    Listcontents1 = Interface1->addAction(QStringLiteral("List contents"));
    Listcontents1->setObjectName(QStringLiteral("Listcontents1"));
    Dropdown1 = Interface1->addAction(QStringLiteral("Drop down contents"));
    Dropdown1->setObjectName(QStringLiteral("Dropdown1"));
    for (QAction *item : {Listcontents1, Dropdown1}) {
        item->setCheckable(true);
        interfaceGroup->addAction(item);
    }
    Listcontents1->setChecked(true);

    createGoMenu();

    Help1 = MainMenu1->addMenu(QStringLiteral("Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Help2 = Help1->addAction(QStringLiteral("Help"));
    Help2->setObjectName(QStringLiteral("Help2"));
    About1 = Help1->addAction(QStringLiteral("About"));
    About1->setObjectName(QStringLiteral("About1"));

    Exit1 = MainMenu1->addAction(QStringLiteral("Exit"));
    Exit1->setObjectName(QStringLiteral("Exit1"));
}

void TMainForm::createGoMenu()
{
    // The & makes Alt+G open the menu.
    Go1 = MainMenu1->addMenu(QStringLiteral("&Go"));
    Go1->setObjectName(QStringLiteral("Go1"));
    // Each command has two keys here; goCommand's menu shows the first.
    NextHeading1 = goCommand(Go1, "NextHeading1", "Next heading",
                             {Qt::CTRL | Qt::Key_PageDown, Qt::ALT | Qt::Key_Down});
    PreviousHeading1 = goCommand(Go1, "PreviousHeading1", "Previous heading",
                                 {Qt::CTRL | Qt::Key_PageUp, Qt::ALT | Qt::Key_Up});
    FirstHeading1 = goCommand(Go1, "FirstHeading1", "First heading", {Qt::ALT | Qt::Key_Home});
    LastHeading1 = goCommand(Go1, "LastHeading1", "Last heading", {Qt::ALT | Qt::Key_End});
    Go1->addSeparator();
    Back1 =
        goCommand(Go1, "Back1", "Back", standardKeys(QKeySequence::Back, Qt::ALT | Qt::Key_Left));
    Forward1 = goCommand(Go1, "Forward1", "Forward",
                         standardKeys(QKeySequence::Forward, Qt::ALT | Qt::Key_Right));
    Go1->addSeparator();
    // Ctrl+G is kept for this command, which is why standardKeys strips G bindings from Back,
    // Forward and the find commands.
    GoToHeading1 = goCommand(Go1, "GoToHeading1", "Go to heading...", {Qt::CTRL | Qt::Key_G});
    Go1->addSeparator();
    Find1 =
        goCommand(Go1, "Find1", "Find...", standardKeys(QKeySequence::Find, Qt::CTRL | Qt::Key_F));
    FindNext1 =
        goCommand(Go1, "FindNext1", "Find next", standardKeys(QKeySequence::FindNext, Qt::Key_F3));
    FindPrevious1 = goCommand(Go1, "FindPrevious1", "Find previous",
                              standardKeys(QKeySequence::FindPrevious, Qt::SHIFT | Qt::Key_F3));
}

// Between "Interface" and "Help", where the menus added to the first ones go.
void TMainForm::createViewMenu()
{
    View1 = new QMenu(QStringLiteral("&View"), MainMenu1);
    View1->setObjectName(QStringLiteral("View1"));
    // Inserted before Help's own action, so View lands after Go and right before Help.
    MainMenu1->insertMenu(Help1->menuAction(), View1);
    // One ReadingView serves both panes, so text size and line joining apply to either mode.
    readingView_ = new ReadingView({p_text, pd_text}, this);

    Largertext1 = View1->addAction(QStringLiteral("&Larger text"));
    Largertext1->setObjectName(QStringLiteral("Largertext1"));
    // Ctrl+= too: Ctrl++ takes Shift on most keyboards.
    Largertext1->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    Smallertext1 = View1->addAction(QStringLiteral("&Smaller text"));
    Smallertext1->setObjectName(QStringLiteral("Smallertext1"));
    Smallertext1->setShortcuts(QKeySequence::ZoomOut);
    Normalsize1 = View1->addAction(QStringLiteral("&Normal size"));
    Normalsize1->setObjectName(QStringLiteral("Normalsize1"));
    Normalsize1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    View1->addSeparator();
    Joinwrappedlines1 = View1->addAction(QStringLiteral("&Join wrapped lines"));
    Joinwrappedlines1->setObjectName(QStringLiteral("Joinwrappedlines1"));
    Joinwrappedlines1->setCheckable(true);
    // Filled by the choice of encodings.
    Encoding1 = View1->addMenu(QStringLiteral("&Encoding"));
    Encoding1->setObjectName(QStringLiteral("Encoding1"));
    // EncodingMenu is given the window and this submenu; setPlaceKeeper later hands it where its
    // choices are kept.
    encodingMenu_ = new EncodingMenu(*this, Encoding1);

    connect(Largertext1, &QAction::triggered, readingView_, &ReadingView::larger);
    connect(Smallertext1, &QAction::triggered, readingView_, &ReadingView::smaller);
    connect(Normalsize1, &QAction::triggered, readingView_, &ReadingView::normalSize);
    // toggled rather than triggered, so setChecked from code also reaches the view. QAction emits
    // toggled only on a real change, so the echo below calls setJoinLines again only when the
    // value differs.
    connect(Joinwrappedlines1, &QAction::toggled, readingView_, &ReadingView::setJoinLines);
    connect(readingView_, &ReadingView::changed, this,
            [this] { Joinwrappedlines1->setChecked(readingView_->joinLines()); });
}

void TMainForm::createComponents()
{
    // Vertical layout of the central widget: nb with stretch 1, then g1. connectGoMenu later
    // inserts the find bar at index 1, between them.
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("client"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    setStatusBar(StatusBar1);

    nb = new QStackedWidget(central);
    nb->setObjectName(QStringLiteral("nb"));
    layout->addWidget(nb, 1);

    // Hidden until a read needs it; openEntry passes it to openShowingProgress and hides it again
    // afterwards.
    g1 = new TGradProgress(central);
    g1->setObjectName(QStringLiteral("g1"));
    g1->hide();
    layout->addWidget(g1);

    // Both models read from reader_, one per mode; each must be cleared before reader_ resets or
    // reads another document.
    listContents_ = new ContentsModel(reader_, this);
    dropContents_ = new ContentsModel(reader_, this);

    // Page "0": the list mode.
    page0 = new QWidget;
    // The page's object name matches its index, listPage.
    page0->setObjectName(QStringLiteral("0"));
    auto *page0Layout = new QHBoxLayout(page0);
    page0Layout->setContentsMargins(0, 0, 0, 0);

    Panel1 = new QFrame;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *panel1Layout = new QVBoxLayout(Panel1);
    panel1Layout->setContentsMargins(1, 1, 1, 1);
    panel1Layout->setSpacing(0);

    Panel2 = new QLabel(QStringLiteral("Contents"), Panel1);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(16);
    Panel2->setAlignment(Qt::AlignCenter);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel1Layout->addWidget(Panel2);

    // A flat list; a tree view would keep a record of its own for every row.
    area_list = new QListView(Panel1);
    area_list->setObjectName(QStringLiteral("area_list"));
    area_list->setFrameShape(QFrame::NoFrame);
    // With one row height for all rows, the view can place rows without measuring each one.
    area_list->setUniformItemSizes(true);
    // The first rows show at once; the places of the others follow in slices from the event
    // loop, so that millions of headings neither hold the open up nor the input afterwards.
    area_list->setLayoutMode(QListView::Batched);
    area_list->setBatchSize(listLayoutBatch);
    // Single-row selection: area_listChange uses only the first selected row.
    area_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    area_list->setSelectionMode(QAbstractItemView::SingleSelection);
    area_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    area_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_list->setItemDelegate(new ContentsDelegate(area_list));
    area_list->setAccessibleName(QStringLiteral("Contents"));
    area_list->setModel(listContents_);
    panel1Layout->addWidget(area_list);

    p_text = makePane("p_text", true);
    // Panel1 goes on the left, at the standard left pane width, and p_text on the right.
    vgSplitter1 = widgets::makeSplitter(Panel1, p_text, widgets::leftPaneWidth, page0);
    page0Layout->addWidget(vgSplitter1);
    nb->addWidget(page0);

    // Page "1": the drop-down mode.
    page1 = new QWidget;
    page1->setObjectName(QStringLiteral("1"));
    auto *page1Layout = new QVBoxLayout(page1);
    page1Layout->setContentsMargins(0, 0, 0, 0);
    page1Layout->setSpacing(0);

    area_drop = new ContentsDrop(page1);
    area_drop->setObjectName(QStringLiteral("area_drop"));
    area_drop->setFixedHeight(21);
    area_drop->setContentsModel(dropContents_);
    area_drop->setItemDelegate(new ContentsDelegate(area_drop)); // hits of a find beside titles
    area_drop->setAccessibleName(QStringLiteral("Contents"));
    // Starts with no heading chosen; area_dropChange ignores the -1 this gives.
    area_drop->setCurrentIndex(-1);
    page1Layout->addWidget(area_drop);

    pd_text = makePane("pd_text", false);
    page1Layout->addWidget(pd_text, 1);
    nb->addWidget(page1);
    // Set before connectHandlers runs, so nbPageChanged does not fire at start-up and clear
    // anything.
    nb->setCurrentIndex(listPage);
    // Both models are empty here, so both panes show the open hint and the drop-down box shows no
    // count.
    showHints();
}

void TMainForm::connectHandlers()
{
    connect(EditDB1, &QAction::triggered, this, &TMainForm::EditDB1Click);
    connect(OpenDBExplorer1, &QAction::triggered, this, &TMainForm::OpenDBExplorer1Click);
    connect(Listcontents1, &QAction::triggered, this, &TMainForm::Listcontents1Click);
    connect(Dropdown1, &QAction::triggered, this, &TMainForm::Dropdown1Click);
    connect(Help2, &QAction::triggered, this, &TMainForm::Help2Click);
    connect(About1, &QAction::triggered, this, &TMainForm::About1Click);
    connect(Exit1, &QAction::triggered, this, &TMainForm::Exit1Click);
    connect(nb, &QStackedWidget::currentChanged, this, &TMainForm::nbPageChanged);
    // This selection model is the one made by setModel in createComponents; setting another model
    // would replace it and leave this connection on the old one.
    connect(area_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::area_listChange);
    connect(area_drop, &QComboBox::currentIndexChanged, this, &TMainForm::area_dropChange);
}

void TMainForm::connectGoMenu()
{
    // The navigator gets both modes' widgets and models plus the Go actions. Its callback shows an
    // entry in a given pane through showSectionIn, the same path a list selection takes.
    navigator_ = new HeadingNavigator(
        {nb, area_list, listContents_, p_text, area_drop, dropContents_, pd_text},
        {NextHeading1, PreviousHeading1, FirstHeading1, LastHeading1, Back1, Forward1, GoToHeading1,
         Find1, FindNext1, FindPrevious1},
        [this](SectionPane *pane, std::size_t entry) {
            showSectionIn(pane, static_cast<int>(entry));
        },
        this);

    connect(NextHeading1, &QAction::triggered, navigator_, &HeadingNavigator::nextHeading);
    connect(PreviousHeading1, &QAction::triggered, navigator_, &HeadingNavigator::previousHeading);
    connect(FirstHeading1, &QAction::triggered, navigator_, &HeadingNavigator::firstHeading);
    connect(LastHeading1, &QAction::triggered, navigator_, &HeadingNavigator::lastHeading);
    connect(Back1, &QAction::triggered, navigator_, &HeadingNavigator::goBack);
    connect(Forward1, &QAction::triggered, navigator_, &HeadingNavigator::goForward);
    connect(GoToHeading1, &QAction::triggered, this, &TMainForm::GoToHeading1Click);

    // Below the text of either mode, above the progress bar.
    findBar = new FindBar(reader_, navigator_, centralWidget());
    // The cast relies on the QVBoxLayout made in createComponents; index 1 puts the bar after nb
    // and before g1.
    static_cast<QBoxLayout *>(centralWidget()->layout())->insertWidget(1, findBar);
    connect(Find1, &QAction::triggered, findBar, &FindBar::start);
    connect(FindNext1, &QAction::triggered, findBar, &FindBar::findNext);
    connect(FindPrevious1, &QAction::triggered, findBar, &FindBar::findPrevious);
}

void TMainForm::GoToHeading1Click()
{
    widgets::guarded([&] {
        if (!goToHeading_) // made on first use, after the program's own windows
            goToHeading_ = new TGoToHeading(reader_, this);
        // No value means the dialog was left without choosing, and nothing moves.
        if (const std::optional<std::size_t> entry = goToHeading_->ask())
            navigator_->showEntry(*entry);
    });
}

// EditDB1Click, OpenDBExplorer1Click and About1Click dereference these, so this must run before
// those commands can be used.
void TMainForm::setWindows(catalogue_ui::TDBForm *dbForm, catalogue_ui::TOpenForm *openForm,
                           TAboutForm *aboutForm)
{
    dbForm_ = dbForm;
    openForm_ = openForm;
    aboutForm_ = aboutForm;
}

PlaceKeeper *TMainForm::placeKeeper() const
{
    // A QPointer, so this returns null once the keeper has been destroyed, as well as when none
    // was set.
    return placeKeeper_;
}

void TMainForm::setPlaceKeeper(PlaceKeeper *keeper)
{
    placeKeeper_ = keeper;
    // The encodings chosen are kept with the places, between runs.
    encodingMenu_->setChoices(keeper);
}

void TMainForm::EditDB1Click()
{
    widgets::guarded([&] {
        // Without a records file, the form still opens, just without a catalogue loaded.
        if (data_dir.recordsFileExists())
            dbForm_->loadCatalogue(
                [this](catalogue::TCatalogueTree &tree) { data_dir.LoadDB(tree); });
        dbForm_->showModal();
    });
}

void TMainForm::OpenDBExplorer1Click()
{
    widgets::guarded([&] {
        if (data_dir.recordsFileExists())
            openForm_->loadCatalogue(
                [this](catalogue::TCatalogueTree &tree) { data_dir.LoadDB(tree); });
        // Only an OK from the explorer opens the chosen entry; any other result leaves the window
        // as it was.
        if (openForm_->showModal() != widgets::ModalResult::OK)
            return;
        openEntry(openForm_->chosenKey(), openForm_->chosenPath());
    });
}

void TMainForm::openEntry(const std::string &key, const std::string &path)
{
    if (OpenGuard::active()) {
        // Asked for by something that ran while another document is being read: after it.
        QTimer::singleShot(0, this,
                           [this, key, path] { widgets::guarded([&] { openEntry(key, path); }); });
        return;
    }
    const int page = nb->currentIndex();
    // The current mode is emptied before reader_ reads another document, since the model shows
    // reader_'s text.
    emptyMode(page);
    encodingMenu_->showNothing();
    // The hint where to start goes while the document is read, and comes back if none opens.
    (page == listPage ? p_text : pd_text)->setPlaceholderText({});
    // The guard restores the hints on every way out: a stop, the throw for an unreadable file, or
    // a normal end.
    const auto hintsAfter = qScopeGuard([this] { showHints(); });

    // A stop by Escape returns false; the current mode stays empty and the panes show the open
    // hint again.
    if (!openShowingProgress(reader_, key, path, encodingMenu_->choiceFor(path), this, g1))
        return; // stopped by Escape: as after a document that cannot be read, without a word
    encodingMenu_->showDocument();

    {
        // A filled drop-down box picks its first item by itself; the list starts with none.
        const QSignalBlocker quiet(area_drop);
        (page == listPage ? listContents_ : dropContents_)->showContents();
        area_drop->setCurrentIndex(-1);
    }

    // Refreshed here so the hints match the new counts before the message below; the guard repeats
    // it at the end.
    showHints();
    // A document with no headings still counts as opened and emits documentOpened, after the
    // message.
    if (reader_.entries() > 0) {
        g1->setPosition(TGradProgress::MaxValue);
        g1->hide();
    } else {
        g1->hide();
        widgets::showInformation(msg::markNotFound);
    }
    emit documentOpened();
}

void TMainForm::showHints()
{
    const QString start = widgets::catalogueText(msg::openHint);
    // Only a pane whose mode's model is empty shows the hint, so the hidden mode's pane keeps it
    // after a read in the other mode.
    p_text->setPlaceholderText(listContents_->count() == 0 ? start : QString());
    pd_text->setPlaceholderText(dropContents_->count() == 0 ? start : QString());
    const int headings = dropContents_->count();
    // For example, a drop-down model with 250 rows gives the text made by headingsToChoose(250);
    // with no rows the box has no placeholder.
    area_drop->setPlaceholderText(headings > 0 ? widgets::catalogueText(msg::headingsToChoose(
                                                     static_cast<std::size_t>(headings)))
                                               : QString());
}

void TMainForm::area_listChange()
{
    widgets::guarded([&] {
        const QModelIndexList rows = area_list->selectionModel()->selectedRows();
        // Empty after the model is cleared or the selection removed; nothing is shown then.
        if (rows.isEmpty())
            return;
        // The row is mapped through entryAt because rows and reader entries are separate
        // numberings.
        showSectionIn(p_text, static_cast<int>(listContents_->entryAt(rows.first().row())));
    });
}

void TMainForm::area_dropChange(int index)
{
    widgets::guarded([&] {
        // -1 comes when the box is emptied or reset, as openEntry does after filling it.
        if (index < 0)
            return;
        showSectionIn(pd_text, static_cast<int>(dropContents_->entryAt(index)));
    });
}

void TMainForm::showSectionIn(SectionPane *pane, int entry)
{
    // Out-of-range entries, negative ones included, are ignored and leave the pane as it was.
    if (entry < 0 || static_cast<std::size_t>(entry) >= reader_.entries())
        return;
    // Cleared before reading, so a document that changed on disk leaves the pane empty rather than
    // showing the old section.
    pane->clear();
    const auto k = static_cast<std::size_t>(entry);
    std::string section;
    try {
        // Only DocumentChanged is handled here; any other exception reaches the caller's guarded
        // wrapper.
        section = reader_.section(k);
    } catch (const reader::DocumentChanged &changed) {
        offerToReopen(changed.what(), k);
        return;
    }
    pane->showText(std::move(section), reader_.encoding());
}

void TMainForm::offerToReopen(const std::string &message, std::size_t entry)
{
    // Set until the deferred question has run its course (the guard below), so many sections
    // failing together ask once.
    if (reopenOffered_)
        return;
    reopenOffered_ = true;
    // Once the event that asked for the section is over: reading again refills the lists.
    QTimer::singleShot(0, this, [this, message, entry, path = reader_.cur_path()] {
        const auto asked = qScopeGuard([this] { reopenOffered_ = false; });
        widgets::guarded([&] {
            if (reader_.cur_path() != path || entry >= reader_.entries())
                return; // another document was opened meanwhile
            if (!widgets::confirm(withFullStop(message) + " " +
                                  std::string(msg::openAgainQuestion)))
                return;
            // Title and mark are copied out before openEntry replaces reader_'s contents.
            const std::string title(reader_.title(entry));
            const std::string key = reader_.cur_mark();
            openEntry(key, path);
            const std::size_t entries = reader_.entries();
            // Nothing to show when the new read was stopped or found no headings.
            if (entries == 0)
                return;
            // The heading of the same title nearest to where it was; else the same place.
            const auto away = [entry](std::size_t k) { return k > entry ? k - entry : entry - k; };
            std::optional<std::size_t> same;
            for (std::size_t k = 0; k < entries; ++k)
                if (reader_.title(k) == title && (!same || away(k) < away(*same)))
                    same = k;
            // With no title match, the same index is used, capped at the last entry: entry 7 among
            // 5 entries gives 4.
            navigator_->showEntry(same.value_or(std::min(entry, entries - 1)));
        });
    });
}

void TMainForm::Listcontents1Click()
{
    widgets::guarded([&] { switchPage(listPage); });
}

void TMainForm::Dropdown1Click()
{
    widgets::guarded([&] { switchPage(dropPage); });
}

void TMainForm::switchPage(int page)
{
    // Choosing the mode already shown keeps its check and leaves its contents alone.
    if (nb->currentIndex() == page) {
        (page == listPage ? Listcontents1 : Dropdown1)->setChecked(true);
        return;
    }
    QWidget *leaving = nb->currentWidget();
    QWidget *focused = QApplication::focusWidget();
    // Focus follows into the new page's contents only if it was inside the page being left;
    // otherwise it stays where it was.
    const bool focusWasOnPage = focused && leaving->isAncestorOf(focused);
    nb->setCurrentIndex(page); // runs nbPageChanged
    if (focusWasOnPage)
        (page == listPage ? static_cast<QWidget *>(area_list) : area_drop)->setFocus();
}

void TMainForm::nbPageChanged(int page)
{
    widgets::guarded([&] {
        // There are only two pages, so the page left is the other one.
        const int leaving = page == listPage ? dropPage : listPage;
        (page == listPage ? Listcontents1 : Dropdown1)->setChecked(true);
        // The message appears only when the mode being left held a document, since switching drops
        // it.
        if ((leaving == listPage ? listContents_ : dropContents_)->count() > 0)
            widgets::showInformation(msg::reopenAfterModeChange);
        // The emptying comes before the reset, as the rule for reader_ requires; the new mode then
        // waits for a new open.
        emptyMode(leaving);
        reader_.reset();
        encodingMenu_->showNothing();
    });
}

void TMainForm::emptyMode(int page)
{
    (page == listPage ? listContents_ : dropContents_)->clear();
    (page == listPage ? p_text : pd_text)->clear();
    showHints();
}

void TMainForm::Help2Click()
{
    widgets::guarded([&] {
        // Made on first use and kept for later requests.
        if (!helpForm_)
            helpForm_ = new THelpForm(this);
        helpForm_->showContents(helpFile_);
    });
}

void TMainForm::About1Click()
{
    widgets::guarded([&] { aboutForm_->showModal(); });
}

void TMainForm::Exit1Click()
{
    // close() goes through the normal close event, like the window's close box.
    widgets::guarded([&] { close(); });
}

} // namespace tl::app
