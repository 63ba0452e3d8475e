#include "app/sectionpane.h"

#include <algorithm>
#include <iterator>

#include <QMimeData>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

namespace tl::app {

SectionPane::SectionPane(QWidget *parent) : QPlainTextEdit(parent)
{
    fillTimer_ = new QTimer(this);
    fillTimer_->setInterval(0);
    connect(fillTimer_, &QTimer::timeout, this, &SectionPane::fillSlice);
    connect(document(), &QTextDocument::contentsChange, this, &SectionPane::documentChanged);
}

void SectionPane::showText(std::string_view bytes, reader::TextEncoding encoding)
{
    stopFilling();
    slices_ = PaneTextSlices(bytes, encoding);
    shown_ = bytes;
    edited_ = false;
    checkpoints_ = {{0, 0, slices_}};
    std::vector<qsizetype> softBreaks;
    const QString first = slices_.next(firstSliceBytes, softBreaks);
    {
        const QScopedValueRollback own(ownChange_, true);
        setPlainText(first);
        markSoftBreaks(0, softBreaks);
    }
    if (!slices_.atEnd())
        fillTimer_->start();
}

bool SectionPane::filling() const
{
    return fillTimer_->isActive();
}

void SectionPane::fillSlice()
{
    std::vector<qsizetype> softBreaks;
    const Checkpoint before{filledBytes(), document()->characterCount() - 1, slices_};
    const QString text = slices_.next(sliceBytes, softBreaks);
    if (slices_.atEnd())
        stopFilling();
    QTextDocument *doc = document();
    const QScopedValueRollback own(ownChange_, true);
    // What the pane shows is no edit the user could undo.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    const int at = end.position();
    end.insertText(text);
    markSoftBreaks(at, softBreaks);
    doc->setUndoRedoEnabled(undo);
    if (!edited_)
        checkpoints_.push_back(before);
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
    return shown_.size() - slices_.rest().size();
}

void SectionPane::markSoftBreaks(int at, const std::vector<qsizetype> &softBreaks)
{
    // Marked is the paragraph after the break, so that a break the user types into a marked
    // paragraph starts an unmarked one.
    for (qsizetype softBreak : softBreaks)
        document()->findBlock(at + static_cast<int>(softBreak) + 1).setUserState(continuesLine);
}

void SectionPane::documentChanged()
{
    if (ownChange_)
        return;
    if (document()->isEmpty()) { // emptied: the bytes are no longer shown
        stopFilling();
        shown_ = {};
        checkpoints_.clear();
        pendingSelection_.reset();
        edited_ = false;
        return;
    }
    // Typed into: what follows in the pane no longer lies where the bytes say.
    edited_ = true;
    pendingSelection_.reset();
}

void SectionPane::selectBytes(std::size_t from, std::size_t to)
{
    pendingSelection_.reset();
    if (shown_.empty() || edited_ || from > to || to > shown_.size())
        return;
    if (to > filledBytes())
        pendingSelection_.emplace(from, to);
    else
        select(from, to);
}

int SectionPane::positionOf(std::size_t byte) const
{
    // Sliced again from the last checkpoint before the byte: the text up to it, soft breaks
    // and all, is as long as what the pane holds for it.
    const auto after = std::upper_bound(
        checkpoints_.begin(), checkpoints_.end(), byte,
        [](std::size_t b, const Checkpoint &checkpoint) { return b < checkpoint.bytes; });
    const Checkpoint &checkpoint = *std::prev(after);
    PaneTextSlices slices = checkpoint.slices;
    std::vector<qsizetype> softBreaks;
    return checkpoint.position +
           static_cast<int>(slices.next(byte - checkpoint.bytes, softBreaks).size());
}

void SectionPane::select(std::size_t from, std::size_t to)
{
    int begin = positionOf(from);
    const int end = std::max(begin, positionOf(to));
    // A soft break that comes right before the first byte belongs to no byte of it.
    if (begin < end) {
        const QTextBlock next = document()->findBlock(begin + 1);
        if (next.position() == begin + 1 && next.userState() == continuesLine)
            ++begin;
    }
    QTextCursor cursor(document());
    cursor.setPosition(begin);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
}

QMimeData *SectionPane::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int start = block.position();
        if (start > from && block.userState() != continuesLine)
            text += u'\n';
        const int first = std::max(from, start) - start;
        const int last = std::min(to, start + block.length() - 1) - start;
        if (last > first)
            text += block.text().mid(first, last - first);
    }
    toCopiedText(text);
    if (filling() && to == document()->characterCount() - 1)
        text += copiedText(slices_.rest(), slices_.encoding());
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace tl::app
