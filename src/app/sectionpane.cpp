#include "app/sectionpane.h"

#include <algorithm>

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
}

void SectionPane::stopFilling()
{
    fillTimer_->stop();
    slices_ = {};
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
    if (!ownChange_ && filling() && document()->isEmpty())
        stopFilling();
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
