/*
 * A find bar: a query field, previous and next buttons, a hit count and two check boxes. For the
 * typed query it builds a reader::DocumentFind over the open document, gives it to the navigator's
 * current contents model to show hit counts and maybe narrow the rows, and steps from hit to hit,
 * selecting each hit's bytes in the section pane. When the document's text is longer than
 * countAsTypedBytes, counting waits for Enter or a step (stale_); otherwise it follows the typing.
 * The contents models keep a pointer to find_, so dropHits takes it from every model before
 * resetting it.
 */
#include "app/findbar.h"

#include <algorithm>

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "app/contentsmodel.h"
#include "app/headingnav.h"
#include "app/sectionpane.h"
#include "common/messages.h"
#include "reader/state.h"
#include "widgets/messages.h"
#include "widgets/textedge.h"

namespace tl::app {

namespace {

QToolButton *barButton(const char *name, const QString &text, const char *tip)
{
    auto *button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setToolTip(QString::fromLatin1(tip));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus); // the keys stay in the query
    return button;
}

} // namespace

FindBar::FindBar(const reader::ReaderState &state, HeadingNavigator *navigator, QWidget *parent)
    : QWidget(parent), state_(state), navigator_(navigator)
{
    setObjectName(QStringLiteral("FindBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(4);

    auto *label = new QLabel(QStringLiteral("&Find:"));
    findText_ = new QLineEdit;
    findText_->setObjectName(QStringLiteral("findText"));
    findText_->setAccessibleName(QStringLiteral("Find"));
    findText_->installEventFilter(this);
    label->setBuddy(findText_);
    // Room for a few words even in the narrow window the program starts with.
    findText_->setMinimumWidth(findText_->fontMetrics().averageCharWidth() * 12);
    previous_ = barButton("findPrevious", QString(QChar(0x25B2)), "Previous hit (Shift+F3)");
    next_ = barButton("findNext", QString(QChar(0x25BC)), "Next hit (F3)");
    hits_ = new QLabel;
    hits_->setObjectName(QStringLiteral("findHits"));
    // Room for most counts, so that the bar does not shift as they change.
    hits_->setMinimumWidth(
        hits_->fontMetrics().horizontalAdvance(QString::fromStdString(msg::hitShown(8888, 8888))));
    wholeWords_ = new QCheckBox(QStringLiteral("&Whole words"));
    wholeWords_->setObjectName(QStringLiteral("findWholeWords"));
    onlyWithHits_ = new QCheckBox(QStringLiteral("&Only with hits"));
    onlyWithHits_->setObjectName(QStringLiteral("findOnlyWithHits"));
    close_ = barButton("findClose", QString(QChar(0x2715)), "Close (Escape)");

    layout->addWidget(label);
    layout->addWidget(findText_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(hits_);
    layout->addWidget(wholeWords_);
    layout->addWidget(onlyWithHits_);
    layout->addWidget(close_);
    hide();

    connect(findText_, &QLineEdit::textChanged, this, &FindBar::queryChanged);
    connect(wholeWords_, &QCheckBox::toggled, this, &FindBar::queryChanged);
    connect(onlyWithHits_, &QCheckBox::toggled, this,
            [this] { widgets::guarded([&] { applyNarrowing(); }); });
    connect(previous_, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(next_, &QToolButton::clicked, this, &FindBar::findNext);
    connect(close_, &QToolButton::clicked, this, &FindBar::finish);
    // Every contents model, not just the current one, resets the find when it takes another
    // document.
    for (ContentsModel *contents : navigator_->allContents())
        connect(contents, &ContentsModel::contentsChanged, this, &FindBar::contentsChanged);
}

void FindBar::start()
{
    widgets::guarded([&] {
        if (!isVisible()) {
            // The focus is remembered only when the bar opens, so a second start keeps the first
            // widget.
            focusBefore_ = QApplication::focusWidget();
            show();
            if (stale_ || !find_)
                queryChanged();
        }
        findText_->setFocus(Qt::ShortcutFocusReason);
        findText_->selectAll();
    });
}

void FindBar::findNext()
{
    go(true);
}

void FindBar::findPrevious()
{
    go(false);
}

void FindBar::finish()
{
    widgets::guarded([&] {
        if (!isVisible())
            return;
        // Asked before hide, which takes the focus out of the bar.
        const bool focusInside = isAncestorOf(QApplication::focusWidget());
        dropHits();
        // The next start counts again.
        stale_ = true;
        hide();
        if (focusInside) {
            // When the widget focused before is gone, the focus goes to the navigator's pane.
            QWidget *back = focusBefore_ ? focusBefore_.data() : navigator_->pane();
            back->setFocus(Qt::OtherFocusReason);
        }
    });
}

void FindBar::contentsChanged()
{
    // The hits were of the document the lists showed; the lists have let go of them already.
    find_.reset();
    at_.reset();
    stale_ = true;
    if (isVisible() && navigator_->contents()->count() > 0)
        queryChanged();
    else
        showCount();
}

void FindBar::queryChanged()
{
    widgets::guarded([&] {
        dropHits();
        // A text longer than countAsTypedBytes is not counted as typed; the label asks for Enter
        // only while the query has text.
        stale_ = state_.textLength() > countAsTypedBytes;
        if (stale_)
            hits_->setText(
                findText_->text().isEmpty()
                    ? QString()
                    : QString::fromLatin1(msg::countOnEnter.data(), msg::countOnEnter.size()));
        else
            count();
    });
}

void FindBar::count()
{
    dropHits();
    stale_ = false;
    const std::string query = widgets::typedBytes(findText_->text());
    // An empty query or an empty list leaves find_ empty, so showCount clears the label.
    if (!query.empty() && navigator_->contents()->count() > 0) {
        find_.emplace(state_,
                      reader::FindPattern(query, state_.encoding(), wholeWords_->isChecked()));
        // Hits are shown before narrowing, which reads entriesWithHits of the same find.
        navigator_->contents()->showHits(&*find_);
        applyNarrowing();
    }
    showCount();
}

void FindBar::dropHits()
{
    at_.reset();
    if (!find_)
        return;
    for (ContentsModel *contents : navigator_->allContents()) {
        contents->showHits(nullptr);
        // Only a model that is narrowed is told to show every entry again.
        if (contents->narrowed())
            navigator_->showOnly(contents, nullptr);
    }
    find_.reset();
}

void FindBar::applyNarrowing()
{
    if (!find_)
        return;
    // Only the current contents is narrowed.
    navigator_->showOnly(navigator_->contents(),
                         onlyWithHits_->isChecked() ? &find_->entriesWithHits() : nullptr);
}

void FindBar::go(bool forward)
{
    widgets::guarded([&] {
        // With no query, Enter or F3 just opens the bar and focuses the field.
        if (findText_->text().isEmpty()) {
            start();
            return;
        }
        if (!isVisible())
            show();
        if (stale_ || !find_)
            count();
        if (!find_ || find_->total() == 0)
            return;
        const std::optional<std::size_t> shown = navigator_->shownEntry();
        std::optional<reader::DocumentFind::Found> found;
        // Stepping goes on from the last hit only while its entry is still shown. Otherwise it
        // starts at the shown entry, forward from its first hit or backward from its last; with no
        // entry shown, forward starts at entry 0 and backward at the last entry.
        if (at_ && shown == at_->entry)
            found = forward ? find_->after(*at_) : find_->before(*at_);
        else if (forward)
            found = find_->firstFrom(shown.value_or(0));
        else
            found = find_->lastUpTo(shown.value_or(state_.entries() - 1));
        // No hit in that direction: the bar stays as it is.
        if (!found)
            return;
        at_ = found;
        showHit(*found);
        showCount();
    });
}

void FindBar::showHit(const reader::DocumentFind::Found &found)
{
    navigator_->showEntry(found.entry);
    const reader::SectionPlace section = state_.sectionPlace(found.entry);
    // The hit's bytes are clamped into the section and made relative to its start: a section from
    // 1000 to 2000 with a hit from 1990 to 2010 selects 990 to 1000.
    const std::uint64_t from = std::clamp<std::uint64_t>(found.hit.begin, section.from, section.to);
    const std::uint64_t to = std::clamp<std::uint64_t>(found.hit.end, from, section.to);
    navigator_->pane()->selectBytes(static_cast<std::size_t>(from - section.from),
                                    static_cast<std::size_t>(to - section.from));
}

void FindBar::showCount()
{
    QString text;
    if (find_) {
        const std::uint64_t total = find_->total();
        // No hits, "hit n of total" once a hit is shown, otherwise the total alone.
        text = QString::fromStdString(total == 0 ? std::string(msg::noHits)
                                      : at_      ? msg::hitShown(at_->ordinal, total)
                                                 : msg::hitsFound(total));
    }
    hits_->setText(text);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == findText_ && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter steps forward and Shift+Enter back; the event is consumed so the field does not
        // handle it too.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            go(!(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    // Only Escape with no modifier closes the bar.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        finish();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace tl::app
