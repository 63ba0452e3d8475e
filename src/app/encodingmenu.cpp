/*
 * Builds the Encoding submenu and carries out a choice made in it. A choice is stored under the
 * document's path in the current EncodingChoices store, the document is reopened through the main
 * window, and the section shown before is found again by the byte position of its mark. All
 * choices sit in one exclusive action group; each encoding's action carries its enum value as
 * data, which choose and actionFor read back. The main window calls showDocument and showNothing
 * as documents open and close; the menu keeps no document of its own.
 */
#include "app/encodingmenu.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>

#include "app/contentsdrop.h"
#include "app/contentsmodel.h"
#include "app/mainf.h"
#include "reader/state.h"
#include "widgets/messages.h"

namespace tl::app {

namespace {

constexpr int listPage = 0; // the notebook's page of the list mode

QString caption(reader::TextEncoding encoding)
{
    const std::string_view text = reader::encodingCaption(encoding);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

std::string SessionEncodingChoices::encodingFor(const std::string &path) const
{
    const auto found = chosen_.find(path);
    return found == chosen_.end() ? std::string() : found->second;
}

void SessionEncodingChoices::setEncodingFor(const std::string &path, std::string encoding)
{
    // An empty name erases the path's entry, so encodingFor returns an empty name again and the
    // bytes decide.
    if (encoding.empty())
        chosen_.erase(path);
    else
        chosen_[path] = std::move(encoding);
}

EncodingMenu::EncodingMenu(TMainForm &main, QMenu *menu) : QObject(menu), main_(main), menu_(menu)
{
    group_ = new QActionGroup(this);
    group_->setExclusive(true);
    automatic_ = menu_->addAction(QStringLiteral("&Automatic"));
    automatic_->setObjectName(QStringLiteral("EncodingAutomatic"));
    menu_->addSeparator();
    for (reader::TextEncoding encoding : reader::choosableEncodings()) {
        QAction *action = menu_->addAction(caption(encoding));
        const std::string_view name = reader::encodingName(encoding);
        action->setObjectName(
            QStringLiteral("Encoding ") +
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        action->setData(static_cast<int>(encoding));
        encodings_.push_back(action);
    }
    // Every action but the separator, Automatic included, becomes checkable in the group, so
    // checking one unchecks the rest.
    for (QAction *action : menu_->actions()) {
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        group_->addAction(action);
    }
    connect(group_, &QActionGroup::triggered, this, &EncodingMenu::choose);
    // Disabled, with Automatic checked, until a document is shown.
    showNothing();
}

void EncodingMenu::setChoices(EncodingChoices *choices)
{
    // A null store falls back to the session store, so choices_ is never null.
    choices_ = choices ? choices : &sessionChoices_;
}

std::optional<reader::TextEncoding> EncodingMenu::choiceFor(const std::string &path) const
{
    return reader::encodingNamed(choices_->encodingFor(path));
}

QAction *EncodingMenu::actionFor(reader::TextEncoding encoding) const
{
    for (QAction *action : encodings_)
        if (action->data().toInt() == static_cast<int>(encoding))
            return action;
    return nullptr;
}

void EncodingMenu::showDocument()
{
    const reader::ReaderState &state = main_.readerState();
    const std::optional<reader::TextEncoding> chosen = state.chosenEncoding();
    // What the bytes decide is known only while nothing is chosen.
    automatic_->setText(chosen
                            ? QStringLiteral("&Automatic")
                            : QStringLiteral("&Automatic: ") + caption(state.documentEncoding()));
    // A chosen encoding with no action of its own leaves Automatic checked.
    QAction *checked = chosen ? actionFor(*chosen) : automatic_;
    (checked ? checked : automatic_)->setChecked(true);
    menu_->menuAction()->setEnabled(true);
}

void EncodingMenu::showNothing()
{
    automatic_->setText(QStringLiteral("&Automatic"));
    automatic_->setChecked(true);
    menu_->menuAction()->setEnabled(false);
}

void EncodingMenu::choose(QAction *action)
{
    widgets::guarded([&] {
        const reader::ReaderState &state = main_.readerState();
        // With no document open there is no path to keep a choice for.
        if (state.cur_path().empty())
            return;
        const std::optional<reader::TextEncoding> encoding =
            action == automatic_
                ? std::nullopt
                : std::optional(static_cast<reader::TextEncoding>(action->data().toInt()));
        // Picking the encoding already in use does nothing; Automatic compares as no choice, equal
        // to a null chosenEncoding.
        if (encoding == state.chosenEncoding())
            return;
        choices_->setEncodingFor(state.cur_path(),
                                 encoding ? std::string(reader::encodingName(*encoding)) : "");
        reopen();
    });
}

void EncodingMenu::reopen()
{
    const reader::ReaderState &state = main_.readerState();
    const int page = main_.nb->currentIndex();
    const int shown = shownEntry(page);
    // The shown entry's mark position is taken before openEntry, which replaces the marks; the key
    // and path are held as copies because openEntry is handed them while it reopens the state they
    // come from.
    const reader::Position shownAt =
        shown >= 0 ? state.mark_pos()[static_cast<std::size_t>(shown)] : 0;
    const std::string key = state.cur_mark();
    const std::string path = state.cur_path();

    main_.openEntry(key, path);
    if (shown < 0)
        return;
    const std::vector<reader::Position> &marks = state.mark_pos();
    // lower_bound needs mark_pos in ascending order. The entry is shown again only when a mark
    // sits at exactly the old position: a section at 5120 with new marks 0, 4096, 5120 gives entry
    // 2.
    const auto same = std::lower_bound(marks.begin(), marks.end(), shownAt);
    if (same != marks.end() && *same == shownAt)
        showEntry(page, static_cast<int>(same - marks.begin()));
}

int EncodingMenu::shownEntry(int page) const
{
    // In the drop-down mode the row is the drop-down's current index; in the list mode it is the
    // first selected row, -1 when nothing is selected.
    int row = main_.area_drop->currentIndex();
    if (page == listPage) {
        const QModelIndexList rows = main_.area_list->selectionModel()->selectedRows();
        row = rows.isEmpty() ? -1 : rows.first().row();
    }
    // A find may keep only some entries in the list.
    return row < 0 ? -1 : static_cast<int>(contents(page)->entryAt(row));
}

const ContentsModel *EncodingMenu::contents(int page) const
{
    return qobject_cast<const ContentsModel *>(page == listPage ? main_.area_list->model()
                                                                : main_.area_drop->model());
}

void EncodingMenu::showEntry(int page, int entry)
{
    // An entry a find has narrowed out of the list is not shown.
    const int row = contents(page)->rowOf(static_cast<std::size_t>(entry));
    if (row < 0)
        return;
    // As a pick by the user: the list's own handlers put the section into the pane.
    if (page != listPage) {
        main_.area_drop->setCurrentIndex(row);
        return;
    }
    const QModelIndex index = main_.area_list->model()->index(row, 0);
    // The row is made current and then scrolled into view.
    main_.area_list->setCurrentIndex(index);
    main_.area_list->scrollTo(index);
}

} // namespace tl::app
