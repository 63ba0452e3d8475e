/*
 * Turns a section's bytes into pane text through PaneTextSlices: the first slice is set at once,
 * and a zero-interval timer appends each later slice until the slicer reports its end. Soft breaks
 * are kept as a paragraph state and joined breaks as a sorted list of pane positions, so that
 * places, copies and byte selections can map between the pane and the text as a copy gives it.
 * Checkpoints record the slicer before each slice, so a byte offset can be sliced again into a
 * pane position. Typing marks the pane edited, and emptying it resets all of this state.
 */
#include "app/sectionpane.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <QMimeData>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWheelEvent>

namespace tl::app {

namespace {

// What one notch of a mouse wheel turns by.
constexpr int wheelNotch = 120;

} // namespace

SectionPane::SectionPane(QWidget *parent) : QPlainTextEdit(parent)
{
    fillTimer_ = new QTimer(this);
    fillTimer_->setInterval(0);
    connect(fillTimer_, &QTimer::timeout, this, &SectionPane::fillSlice);
    connect(document(), &QTextDocument::contentsChange, this, &SectionPane::documentChanged);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &SectionPane::dropAnchor);
    // Laying out new text changes the scroll range and can shift the top line. While an anchor is
    // set, only one check is queued for a burst of range changes, and it runs from the event loop
    // after the layout.
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
        if (anchorPlace_ < 0 || anchorCheckQueued_)
            return;
        anchorCheckQueued_ = true;
        QTimer::singleShot(0, this, &SectionPane::keepAnchorOnTop);
    });
}

void SectionPane::showText(std::string bytes, reader::TextEncoding encoding)
{
    shownBytes_ = std::move(bytes);
    shownEncoding_ = encoding;
    showShown();
}

void SectionPane::showShown()
{
    stopFilling();
    pendingPlace_ = -1;
    dropAnchor();
    joinedBreaks_.clear();
    shown_ = true;
    slices_ =
        PaneTextSlices(shownBytes_, shownEncoding_,
                       join_ ? PaneTextSlices::Lines::Joined : PaneTextSlices::Lines::AsTheyAre);
    edited_ = false;
    // The first checkpoint is the untouched slicer at byte 0 and pane position 0, so positionOf
    // always finds one at or before any byte.
    checkpoints_ = {{0, 0, slices_}};
    pendingSelection_.reset();
    std::vector<qsizetype> softBreaks;
    std::vector<qsizetype> joinedBreaks;
    const QString first = slices_.next(firstSliceBytes, softBreaks, joinedBreaks);
    {
        // The pane's own text changes must not reach documentChanged, which would take them for
        // typing or emptying; the rollback restores the flag when the block ends.
        const QScopedValueRollback own(ownChange_, true);
        setPlainText(first);
        markSoftBreaks(0, softBreaks);
        addJoinedBreaks(0, joinedBreaks);
    }
    if (!slices_.atEnd())
        fillTimer_->start();
}

bool SectionPane::filling() const
{
    return fillTimer_->isActive();
}

void SectionPane::setJoinLines(bool join)
{
    if (join == join_)
        return;
    join_ = join;
    if (!shown_)
        return;
    // The place is counted in copied text, which joining leaves the same, so it still holds after
    // showShown rebuilds the pane and drops any typed text.
    const qint64 place = topPlace();
    showShown();
    scrollToPlace(place);
}

void SectionPane::fillSlice()
{
    std::vector<qsizetype> softBreaks;
    std::vector<qsizetype> joinedBreaks;
    // characterCount includes the final paragraph separator, so minus one is the position where
    // this slice is inserted.
    const Checkpoint before{filledBytes(), document()->characterCount() - 1, slices_};
    const QString text = slices_.next(sliceBytes, softBreaks, joinedBreaks);
    if (slices_.atEnd())
        stopFilling();
    QTextDocument *doc = document();
    {
        const QScopedValueRollback own(ownChange_, true);
        // What the pane shows is no edit the user could undo.
        const bool undo = doc->isUndoRedoEnabled();
        doc->setUndoRedoEnabled(false);
        QTextCursor end(doc);
        end.movePosition(QTextCursor::End);
        const int at = end.position();
        end.insertText(text);
        markSoftBreaks(at, softBreaks);
        addJoinedBreaks(at, joinedBreaks);
        doc->setUndoRedoEnabled(undo);
    }
    // After typing, pane positions no longer follow the bytes, so no more checkpoints are recorded
    // for positionOf.
    if (!edited_)
        checkpoints_.push_back(before);
    // A place or a selection asked for beyond the filled text is tried again after each slice
    // until the text reaches it.
    if (pendingPlace_ >= 0)
        scrollToPlace(pendingPlace_);
    if (pendingSelection_ && pendingSelection_->second <= filledBytes()) {
        const auto [from, to] = *pendingSelection_;
        pendingSelection_.reset();
        select(from, to);
    }
}

void SectionPane::stopFilling()
{
    fillTimer_->stop();
    slices_ = {};
}

std::size_t SectionPane::filledBytes() const
{
    // The bytes already turned into pane text are the shown bytes minus what the slicer still
    // holds: with 5 MB shown and 2 MB left, this gives 3 MB.
    return shownBytes_.size() - slices_.rest().size();
}

void SectionPane::markSoftBreaks(int at, const std::vector<qsizetype> &softBreaks)
{
    // Marked is the paragraph after the break, so that a break the user types into a marked
    // paragraph starts an unmarked one.
    for (qsizetype softBreak : softBreaks)
        document()->findBlock(at + static_cast<int>(softBreak) + 1).setUserState(continuesLine);
}

void SectionPane::addJoinedBreaks(int at, const std::vector<qsizetype> &joinedBreaks)
{
    for (qsizetype joined : joinedBreaks)
        joinedBreaks_.push_back(at + static_cast<int>(joined));
}

void SectionPane::documentChanged(int position, int removed, int added)
{
    if (ownChange_)
        return;
    // When the pane is emptied by clear() or setPlainText(), it lets go of the bytes and of every
    // mapping to them.
    if (document()->isEmpty()) {
        stopFilling();
        shown_ = false;
        shownBytes_ = std::string(); // its memory too
        joinedBreaks_.clear();
        pendingPlace_ = -1;
        dropAnchor();
        checkpoints_.clear();
        pendingSelection_.reset();
        edited_ = false;
        return;
    }
    // Typed into: what follows in the pane no longer lies where the bytes say.
    edited_ = true;
    pendingSelection_.reset();
    // Typed text moves the joined breaks behind it; those it replaced are gone.
    const auto from = std::lower_bound(joinedBreaks_.begin(), joinedBreaks_.end(), position);
    const auto past = std::lower_bound(from, joinedBreaks_.end(), position + removed);
    for (auto it = past; it != joinedBreaks_.end(); ++it)
        *it += added - removed;
    joinedBreaks_.erase(from, past);
}

qint64 SectionPane::topPlace() const
{
    if (anchorPlace_ >= 0)
        return anchorPlace_;
    if (pendingPlace_ >= 0)
        return pendingPlace_;
    // The place is the character at the viewport's top-left minus the soft-break separators up to
    // it, since a copy leaves those out.
    const int top = cursorForPosition(QPoint(0, 0)).position();
    qint64 softBreaks = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && block.position() <= top;
         block = block.next())
        if (block.userState() == continuesLine)
            ++softBreaks;
    return top - softBreaks;
}

int SectionPane::panePosition(qint64 place) const
{
    qint64 softBreaks = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (block.userState() == continuesLine)
            ++softBreaks;
        const qint64 start = block.position() - softBreaks;
        const qint64 end = start + block.length() - 1;
        const QTextBlock next = block.next();
        const bool softAfter = next.isValid() && next.userState() == continuesLine;
        // A block covers places start to end, where end is its separator. That last place belongs
        // here only when no soft-break block follows. For example, with a 5-character block
        // followed by a soft-break block, place 5 maps to position 6, the next block's start.
        if (place < end || (place == end && !softAfter))
            return block.position() + static_cast<int>(place - start);
    }
    return -1;
}

void SectionPane::scrollToPlace(qint64 place)
{
    pendingPlace_ = -1;
    dropAnchor();
    place = std::max<qint64>(place, 0);
    const int position = panePosition(place);
    if (position >= 0) {
        scrollToPanePosition(position);
        anchorPlace_ = place;
        anchorPosition_ = position;
        return;
    }
    // If the text is not filled that far yet, the place is kept for fillSlice; if it is fully
    // filled, a place past the end goes to the end.
    if (filling())
        pendingPlace_ = place;
    else
        scrollToPanePosition(document()->characterCount() - 1);
}

void SectionPane::scrollToPanePosition(int position)
{
    // From the end, the line comes into view at the top.
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    QTextCursor cursor(document());
    cursor.setPosition(position);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void SectionPane::keepAnchorOnTop()
{
    anchorCheckQueued_ = false;
    if (anchorPosition_ < 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(anchorPosition_);
    const QRect line = cursorRect(cursor);
    // The anchored line counts as on top while its top lies between 0 and one line height;
    // otherwise it is scrolled back there.
    if (line.top() < 0 || line.top() >= line.height()) {
        const qint64 place = anchorPlace_;
        scrollToPanePosition(anchorPosition_);
        anchorPlace_ = place;
    }
}

void SectionPane::dropAnchor()
{
    anchorPlace_ = -1;
    anchorPosition_ = -1;
}

void SectionPane::selectBytes(std::size_t from, std::size_t to)
{
    pendingSelection_.reset();
    if (!shown_ || edited_ || from > to || to > shownBytes_.size())
        return;
    // The selection decides what is in view now, not a place asked for before.
    pendingPlace_ = -1;
    dropAnchor();
    if (to > filledBytes())
        pendingSelection_.emplace(from, to);
    else
        select(from, to);
}

int SectionPane::positionOf(std::size_t byte) const
{
    // Sliced again from the last checkpoint before the byte: the text up to it, soft breaks
    // and joined lines and all, is as long as what the pane holds for it.
    const auto after = std::upper_bound(
        checkpoints_.begin(), checkpoints_.end(), byte,
        [](std::size_t b, const Checkpoint &checkpoint) { return b < checkpoint.bytes; });
    // upper_bound gives the first checkpoint past the byte, so the one before it is the last at or
    // below it.
    const Checkpoint &checkpoint = *std::prev(after);
    PaneTextSlices slices = checkpoint.slices;
    std::vector<qsizetype> softBreaks;
    std::vector<qsizetype> joinedBreaks;
    // Slicing a copy of the saved slicer for byte - checkpoint.bytes bytes yields the pane text
    // for that stretch, and its length added to the checkpoint's position is where the byte lies.
    return checkpoint.position +
           static_cast<int>(slices.next(byte - checkpoint.bytes, softBreaks, joinedBreaks).size());
}

void SectionPane::select(std::size_t from, std::size_t to)
{
    int begin = positionOf(from);
    const int end = std::max(begin, positionOf(to));
    // A soft break that comes right before the first byte belongs to no byte of it.
    if (begin < end) {
        const QTextBlock next = document()->findBlock(begin + 1);
        // If a soft-break paragraph starts at begin + 1, the character at begin is its separator,
        // so the selection starts after it.
        if (next.position() == begin + 1 && next.userState() == continuesLine)
            ++begin;
    }
    QTextCursor cursor(document());
    cursor.setPosition(begin);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
}

void SectionPane::keyPressEvent(QKeyEvent *event)
{
    dropAnchor();
    QPlainTextEdit::keyPressEvent(event);
}

void SectionPane::mousePressEvent(QMouseEvent *event)
{
    dropAnchor();
    QPlainTextEdit::mousePressEvent(event);
}

void SectionPane::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        dropAnchor();
        QPlainTextEdit::wheelEvent(event);
        return;
    }
    event->accept();
    // Angle deltas add up across events: 60 and then 90 give 150, so one step of 120 is emitted
    // and 30 is kept. A turn the other way subtracts from that remainder.
    wheelZoom_ += event->angleDelta().y();
    const int steps = wheelZoom_ / wheelNotch;
    wheelZoom_ -= steps * wheelNotch;
    if (steps != 0)
        emit zoomRequested(steps);
}

QMimeData *SectionPane::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    QString text;
    auto joined = std::lower_bound(joinedBreaks_.begin(), joinedBreaks_.end(), from);
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        // A new paragraph after the start becomes a line break in the copy, unless it is a soft
        // break, which the copy drops.
        if (start > from && block.userState() != continuesLine)
            text += u'\n';
        const int first = std::max(from, start) - start;
        const int last = std::min(to, start + block.length() - 1) - start;
        if (last <= first)
            continue;
        const qsizetype at = text.size();
        text += block.text().mid(first, last - first);
        // Each joined break inside this block's copied range turns its space back into a newline,
        // at the same offset in text.
        for (; joined != joinedBreaks_.end() && *joined < start + last; ++joined)
            if (*joined >= start + first)
                text[at + (*joined - start - first)] = u'\n';
    }
    toCopiedText(text);
    // When the selection reaches the filled end while the pane is still filling, the copy adds the
    // rest of the section, converted directly from the bytes not yet filled.
    if (filling() && to == document()->characterCount() - 1)
        text += copiedText(slices_.rest(), slices_.encoding());
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace tl::app
