/*
 * Keeps the two contents views, a list on page 0 and a drop-down box on the other page of a
 * stacked widget, in step with the section shown and the history of visits. A pick made in either
 * view reaches picked(), which records the entry as shown and as a visit. Heading commands go
 * through showEntry(): when the entry has another row in the current view, picking that row lets
 * the view's own handlers show the section; otherwise the section is shown directly through
 * showSection_. Any change of contents or of page forgets the shown entry and the history, and
 * every change ends by updating which commands are enabled.
 */
#include "app/headingnav.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QStackedWidget>

#include "app/contentsmodel.h"
#include "app/sectionpane.h"
#include "widgets/messages.h"

namespace tl::app {

HeadingNavigator::HeadingNavigator(Views views, Commands commands, ShowSection showSection,
                                   QObject *parent)
    : QObject(parent), views_(views), commands_(commands), showSection_(std::move(showSection))
{
    // After the main window's own handlers, which show the section picked.
    connect(views_.list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // An empty selection, as left by a quiet clear, is not a pick.
        const QModelIndexList rows = views_.list->selectionModel()->selectedRows();
        if (!rows.isEmpty())
            picked(views_.listContents->entryAt(rows.first().row()));
    });
    connect(views_.drop, &QComboBox::currentIndexChanged, this, [this](int row) {
        // The box reports -1 when it is emptied.
        if (row >= 0)
            picked(views_.dropContents->entryAt(row));
    });
    for (ContentsModel *contents : {views_.listContents, views_.dropContents}) {
        connect(contents, &ContentsModel::contentsChanged, this,
                &HeadingNavigator::contentsChanged);
        // A reset only updates the commands; forgetting the shown entry and the history is left to
        // contentsChanged.
        connect(contents, &QAbstractItemModel::modelReset, this, &HeadingNavigator::updateCommands);
    }
    // A page switch changes mode, and the shown entry and history belong to the other view's pane,
    // so they are dropped.
    connect(views_.pages, &QStackedWidget::currentChanged, this,
            &HeadingNavigator::contentsChanged);
    updateCommands();
}

bool HeadingNavigator::listMode() const
{
    return views_.pages->currentIndex() == 0;
}

ContentsModel *HeadingNavigator::contents() const
{
    return listMode() ? views_.listContents : views_.dropContents;
}

SectionPane *HeadingNavigator::pane() const
{
    return listMode() ? views_.listPane : views_.dropPane;
}

bool HeadingNavigator::hasContents() const
{
    // A narrowed list counts even with no rows, so find and go-to commands stay enabled while a
    // find has matched nothing.
    return contents()->count() > 0 || contents()->narrowed();
}

void HeadingNavigator::picked(std::optional<std::size_t> entry)
{
    shown_ = entry;
    // Entries reached through back and forward are not recorded again as new visits.
    if (entry && !goingThroughHistory_)
        history_.visit(*entry);
    updateCommands();
}

void HeadingNavigator::contentsChanged()
{
    shown_.reset();
    history_.clear();
    updateCommands();
}

void HeadingNavigator::nextHeading()
{
    widgets::guarded([&] {
        // Asking from the entry after the shown one skips the shown entry itself; a row equal to
        // count() means there is no next heading.
        const int row = shown_ ? contents()->firstRowFrom(*shown_ + 1) : 0;
        if (row < contents()->count())
            showEntry(contents()->entryAt(row));
    });
}

void HeadingNavigator::previousHeading()
{
    widgets::guarded([&] {
        if (!shown_)
            return;
        // One row before the first row at or after the shown entry; -1 means nothing earlier.
        const int row = contents()->firstRowFrom(*shown_) - 1;
        if (row >= 0)
            showEntry(contents()->entryAt(row));
    });
}

void HeadingNavigator::firstHeading()
{
    widgets::guarded([&] {
        if (contents()->count() > 0)
            showEntry(contents()->entryAt(0));
    });
}

void HeadingNavigator::lastHeading()
{
    widgets::guarded([&] {
        if (contents()->count() > 0)
            showEntry(contents()->entryAt(contents()->count() - 1));
    });
}

void HeadingNavigator::goBack()
{
    widgets::guarded([&] {
        if (const std::optional<std::size_t> entry = history_.back())
            showWithoutRecording(*entry);
    });
}

void HeadingNavigator::goForward()
{
    widgets::guarded([&] {
        if (const std::optional<std::size_t> entry = history_.forward())
            showWithoutRecording(*entry);
    });
}

void HeadingNavigator::showWithoutRecording(std::size_t entry)
{
    // The flag goes back to false when the scope ends, even if showEntry() throws.
    const QScopedValueRollback going(goingThroughHistory_, true);
    showEntry(entry);
    // showEntry() may return before picked(), yet moving through the history has changed what back
    // and forward can do.
    updateCommands();
}

int HeadingNavigator::currentRow() const
{
    if (!listMode())
        return views_.drop->currentIndex();
    const QModelIndexList rows = views_.list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void HeadingNavigator::pickRow(int row)
{
    if (listMode()) {
        const QModelIndex index = views_.listContents->index(row);
        views_.list->setCurrentIndex(index);
        views_.list->scrollTo(index);
    } else {
        views_.drop->setCurrentIndex(row);
    }
}

void HeadingNavigator::pickQuietly(int row)
{
    if (listMode()) {
        {
            // Blocking the selection model keeps its signals from reaching the pick handlers, so
            // no section is shown again and no visit is recorded.
            const QSignalBlocker quiet(views_.list->selectionModel());
            const QModelIndex index = row >= 0 ? views_.listContents->index(row) : QModelIndex();
            if (row >= 0)
                views_.list->setCurrentIndex(index);
            else
                views_.list->selectionModel()->clear();
        }
        // Scrolling emits no selection change, so it is done after the blocker is gone.
        if (row >= 0)
            views_.list->scrollTo(views_.listContents->index(row));
        // With the selection model's signals blocked, the view is not told to repaint the new
        // pick, so it is asked to here.
        views_.list->viewport()->update();
    } else {
        const QSignalBlocker quiet(views_.drop);
        views_.drop->setCurrentIndex(row);
    }
}

void HeadingNavigator::showEntry(std::size_t entry)
{
    if (!hasContents())
        return;
    const int row = contents()->rowOf(entry);
    // Picking a different row makes the view's handlers show the section and call picked();
    // returning avoids showing it twice.
    if (row >= 0 && row != currentRow()) {
        pickRow(row); // the pick shows it
        return;
    }
    // Re-showing is needed only when the pane's text has been edited since the entry was shown.
    if (shown_ == entry && !pane()->edited())
        return;
    // The entry has no row in the narrowed list, so the pick is cleared rather than left on an
    // unrelated heading.
    if (row < 0)
        pickQuietly(-1);
    showSection_(pane(), entry);
    picked(entry);
}

void HeadingNavigator::showOnly(ContentsModel *contents, const std::vector<std::uint32_t> *entries)
{
    {
        // A drop-down box given new rows would pick its first one by itself.
        const QSignalBlocker quiet(views_.drop);
        contents->showOnly(entries);
    }
    // Picks the shown entry again, quietly, among the new rows.
    pickShownAgain();
}

void HeadingNavigator::pickShownAgain()
{
    // -1 when nothing is shown or the shown entry has no row in the current list.
    pickQuietly(shown_ ? contents()->rowOf(*shown_) : -1);
    updateCommands();
}

void HeadingNavigator::updateCommands()
{
    // The heading keys stay taken at the first and last heading too, where they do nothing:
    // let through, Alt+Down would open the drop-down list instead.
    const bool has = hasContents();
    for (QAction *command : {commands_.next, commands_.previous, commands_.first, commands_.last})
        command->setEnabled(contents()->count() > 0);
    commands_.back->setEnabled(history_.canGoBack());
    commands_.forward->setEnabled(history_.canGoForward());
    for (QAction *command :
         {commands_.goToHeading, commands_.find, commands_.findNext, commands_.findPrevious})
        if (command)
            command->setEnabled(has);
}

} // namespace tl::app
