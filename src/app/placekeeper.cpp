#include "app/placekeeper.h"

#include <exception>

#include <QAction>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>

#include "app/contentsdrop.h"
#include "app/contentsmodel.h"
#include "app/headingnav.h"
#include "app/mainf.h"
#include "app/readingview.h"
#include "app/sectionpane.h"

namespace tl::app {

namespace {

constexpr int listPage = 0;
constexpr int dropPage = 1;

} // namespace

PlaceKeeper::PlaceKeeper(TMainForm &main, QString file, QObject *parent)
    : QObject(parent), main_(main), file_(std::move(file)), state_(UserState::load(file_)),
      written_(state_)
{
    saveTimer_ = new QTimer(this);
    saveTimer_->setSingleShot(true);
    saveTimer_->setInterval(saveDelayMs);
    connect(saveTimer_, &QTimer::timeout, this, &PlaceKeeper::flush);
    restoreWindow();
    connectChanges();
    main_.setPlaceKeeper(this);
}

PlaceKeeper::~PlaceKeeper()
{
    main_.setPlaceKeeper(nullptr);
    flush();
}

void PlaceKeeper::restoreWindow()
{
    if (!state_.windowGeometry.isEmpty())
        main_.restoreGeometry(state_.windowGeometry);
    if (state_.splitterSizes.size() == main_.vgSplitter1->count())
        main_.vgSplitter1->setSizes(state_.splitterSizes);
    if (state_.interfaceMode == dropPage)
        main_.Dropdown1->trigger();
    main_.readingView()->setTextSize(state_.textSize);
    main_.readingView()->setJoinLines(state_.joinLines);
}

void PlaceKeeper::connectChanges()
{
    main_.installEventFilter(this);
    connect(&main_, &TMainForm::documentOpened, this, &PlaceKeeper::documentOpened);
    connect(main_.nb, &QStackedWidget::currentChanged, this, &PlaceKeeper::changed);
    connect(main_.vgSplitter1, &QSplitter::splitterMoved, this, &PlaceKeeper::changed);
    connect(main_.readingView(), &ReadingView::changed, this, &PlaceKeeper::changed);
    connect(main_.area_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PlaceKeeper::changed);
    connect(main_.area_drop, &QComboBox::currentIndexChanged, this, &PlaceKeeper::changed);
    for (SectionPane *pane : {main_.p_text, main_.pd_text})
        connect(pane->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlaceKeeper::changed);
    // A contents list is emptied before its document goes (another one opens, the mode
    // changes, the window closes): the place in it is taken while it is still there.
    connect(main_.area_list->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { notePlace(listPage); });
    connect(main_.area_drop->model(), &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { notePlace(dropPage); });
    // Once emptied, a list shows no document of this keeper's until documentOpened(): a find
    // narrowing the next document's list before then must not move the last one's place.
    for (QAbstractItemModel *model : {main_.area_list->model(), main_.area_drop->model()})
        connect(qobject_cast<ContentsModel *>(model), &ContentsModel::contentsChanged, this,
                [this] { opened_.reset(); });
}

bool PlaceKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &main_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            changed();
            break;
        case QEvent::Close:
            flush();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void PlaceKeeper::changed()
{
    saveTimer_->start();
}

std::string PlaceKeeper::fullPath(const std::string &path) const
{
    // Catalogue paths are relative to the catalogue's folder, the one the program started in.
    if (path.empty() || path.front() == '/')
        return path;
    return main_.dataDir() + path;
}

void PlaceKeeper::reopenLastDocument()
{
    if (!state_.lastDocument)
        return;
    const LastDocument last = *state_.lastDocument;
    if (!DocumentId::of(last.path)) {
        state_.lastDocument.reset();
        return;
    }
    QTimer::singleShot(0, this, [this, last] {
        try {
            main_.openEntry(last.key, last.path);
        } catch (const std::exception &) {
            // It was there a moment ago; starting empty is all there is to do.
        }
    });
}

void PlaceKeeper::documentOpened()
{
    const reader::ReaderState &reader = main_.readerState();
    opened_ = DocumentId::of(fullPath(reader.cur_path()));
    changed();
    if (!opened_ || reader.entries() == 0)
        return;
    const std::optional<DocumentPlace> place = state_.findPlace(*opened_);
    if (!place) {
        // Changed since: what was kept of it means nothing now.
        state_.forgetPlace(opened_->path);
        return;
    }
    // The same file may have been opened with another key, and so have fewer headings.
    if (place->section < 0 || static_cast<std::size_t>(place->section) >= reader.entries())
        return;
    // Shown as going to a heading shows it: its entry picked, or none where a find keeps only
    // the entries with hits and it has none.
    HeadingNavigator *navigator = main_.navigator();
    navigator->showEntry(static_cast<std::size_t>(place->section));
    navigator->pane()->scrollToPlace(place->position);
}

void PlaceKeeper::notePlace(int page)
{
    const reader::ReaderState &reader = main_.readerState();
    if (!opened_ || reader.entries() == 0)
        return;
    const int rows =
        page == listPage ? main_.area_list->model()->rowCount() : main_.area_drop->count();
    if (rows == 0)
        return; // the document shows in the other mode
    int row = -1;
    if (page == listPage) {
        const QModelIndexList rows = main_.area_list->selectionModel()->selectedRows();
        row = rows.isEmpty() ? -1 : rows.first().row();
    } else {
        row = main_.area_drop->currentIndex();
    }
    const auto *contents = qobject_cast<const ContentsModel *>(
        page == listPage ? main_.area_list->model() : main_.area_drop->model());
    int section = row < 0 ? -1 : static_cast<int>(contents->entryAt(row));
    if (section < 0 && contents->narrowed()) {
        // A find keeps only the entries with hits, and the section shown has none.
        if (const std::optional<std::size_t> shown = main_.navigator()->shownEntry())
            section = static_cast<int>(*shown);
    }
    SectionPane *pane = page == listPage ? main_.p_text : main_.pd_text;
    DocumentPlace place = state_.findPlace(*opened_).value_or(DocumentPlace{*opened_, -1, 0, {}});
    place.section = section;
    place.position = section < 0 ? 0 : pane->topPlace();
    state_.updatePlace(place);
}

void PlaceKeeper::capture()
{
    const reader::ReaderState &reader = main_.readerState();
    if (reader.entries() > 0 && !reader.cur_path().empty())
        state_.lastDocument = LastDocument{reader.cur_mark(), fullPath(reader.cur_path())};
    else
        state_.lastDocument.reset();
    state_.interfaceMode = main_.nb->currentIndex();
    state_.windowGeometry = main_.saveGeometry();
    // A hidden page's splitter has no sizes of its own: the last ones shown stay.
    const QList<int> sizes = main_.vgSplitter1->sizes();
    if (main_.vgSplitter1->isVisible() && !sizes.contains(0))
        state_.splitterSizes = sizes;
    state_.textSize = main_.readingView()->textSize();
    state_.joinLines = main_.readingView()->joinLines();
    notePlace(main_.nb->currentIndex());
}

const UserState &PlaceKeeper::state()
{
    capture();
    return state_;
}

void PlaceKeeper::flush()
{
    saveTimer_->stop();
    capture();
    if (state_ == written_)
        return;
    if (state_.save(file_))
        written_ = state_;
}

std::string PlaceKeeper::encodingFor(const std::string &path) const
{
    const std::optional<DocumentId> document = DocumentId::of(fullPath(path));
    return document ? state_.encodingOf(*document) : std::string();
}

void PlaceKeeper::setEncodingFor(const std::string &path, std::string encoding)
{
    const std::optional<DocumentId> document = DocumentId::of(fullPath(path));
    if (!document)
        return;
    state_.setEncoding(*document, std::move(encoding));
    changed();
}

} // namespace tl::app
