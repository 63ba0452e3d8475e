/*
 * A modal window for choosing a heading by typing part of its title. ask() builds a fresh title
 * filter over the reader state, fills the model with the whole contents, runs the window, then
 * empties the model and drops the filter before handing back the chosen entry. Each change to the
 * typed text goes through narrow(), which keeps only the matching rows and makes the first one
 * current. The event filter on the text field sends Enter to choose() and the moving keys to the
 * list, so the list never needs focus.
 */
#include "app/gotoheading.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include "app/contentsdelegate.h"
#include "app/contentsmodel.h"
#include "common/messages.h"
#include "reader/state.h"
#include "widgets/messages.h"
#include "widgets/textedge.h"

namespace tl::app {

namespace {

// Rows of the list laid out per pass of the event loop, as in the contents list.
constexpr int layoutBatch = 100000;

} // namespace

TGoToHeading::TGoToHeading(const reader::ReaderState &state, QWidget *parent)
    : QDialog(parent), state_(state)
{
    setObjectName(QStringLiteral("GoToHeading"));
    setWindowTitle(QStringLiteral("Go to heading"));
    resize(420, 360);
    auto *layout = new QVBoxLayout(this);

    filterText_ = new QLineEdit;
    filterText_->setObjectName(QStringLiteral("filterText"));
    filterText_->setPlaceholderText(QStringLiteral("Type part of a heading"));
    filterText_->setAccessibleName(QStringLiteral("Part of a heading"));
    // Routes the field's key presses through eventFilter() below before the field sees them.
    filterText_->installEventFilter(this);
    layout->addWidget(filterText_);

    contents_ = new ContentsModel(state_, this);
    headings_ = new QListView;
    headings_->setObjectName(QStringLiteral("headings"));
    headings_->setAccessibleName(QStringLiteral("Headings"));
    headings_->setUniformItemSizes(true);
    headings_->setLayoutMode(QListView::Batched);
    headings_->setBatchSize(layoutBatch);
    headings_->setSelectionMode(QAbstractItemView::SingleSelection);
    headings_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    headings_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    headings_->setFocusPolicy(Qt::NoFocus); // the keys go to the typed text
    headings_->setItemDelegate(new ContentsDelegate(headings_));
    headings_->setModel(contents_);
    layout->addWidget(headings_, 1);

    kept_ = new QLabel;
    kept_->setObjectName(QStringLiteral("kept"));
    layout->addWidget(kept_);

    connect(filterText_, &QLineEdit::textChanged, this,
            [this](const QString &typed) { widgets::guarded([&] { narrow(typed); }); });
    connect(headings_, &QListView::activated, this, [this] { choose(); });
}

std::optional<std::size_t> TGoToHeading::ask()
{
    chosen_.reset();
    // The filter exists only while ask() runs; narrow() does nothing outside it.
    filter_.emplace(state_);
    contents_->showContents();
    filterText_->clear();
    // clear() emits textChanged only when the text was not empty already, so the full list and its
    // count are set up here in every case.
    narrow(QString());
    filterText_->setFocus();
    // Blocks until choose() accepts or Escape rejects; chosen_ stays empty on a reject.
    exec();
    // Nothing of the document may be read once the window is closed.
    contents_->clear();
    filter_.reset();
    return chosen_;
}

void TGoToHeading::narrow(const QString &typed)
{
    if (!filter_)
        return;
    contents_->showOnly(filter_->narrow(widgets::typedBytes(typed)));
    // Making the first kept row current lets Enter choose it at once, without moving down to it.
    if (contents_->count() > 0)
        headings_->setCurrentIndex(contents_->index(0));
    kept_->setText(QString::fromStdString(
        msg::headingsKept(static_cast<unsigned long long>(contents_->count()), state_.entries())));
}

void TGoToHeading::choose()
{
    const QModelIndex current = headings_->currentIndex();
    // With no current row, Enter does nothing and the window stays open.
    if (!current.isValid())
        return;
    // The row is turned back into an entry number, since rows count only the kept headings.
    chosen_ = contents_->entryAt(current.row());
    accept();
}

bool TGoToHeading::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != filterText_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        // Consumed, so neither the field nor the dialog acts on the key as well.
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // Picking in the list while the typing goes on.
        QCoreApplication::sendEvent(headings_, event);
        // Returning true keeps the field from also handling the key.
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

} // namespace tl::app
