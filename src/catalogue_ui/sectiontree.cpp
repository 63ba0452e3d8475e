#include "catalogue_ui/sectiontree.h"

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

namespace tl::catalogue_ui {

SectionTree::SectionTree(const QString &dragFormat, QWidget *parent)
    : QTreeWidget(parent), dragFormat_(dragFormat)
{
}

SectionTree::Zone SectionTree::zoneAt(const QPoint &point, QTreeWidgetItem **row) const
{
    *row = itemAt(point);
    if (!*row) {
        const QTreeWidgetItem *last = lastShownItem();
        return last && point.y() > visualItemRect(last).bottom() ? Zone::BelowLast : Zone::Nothing;
    }
    const QRect cell = visualItemRect(*row); // starts right of the expand button
    const int buttonLeft = cell.left() - indentation();
    if (point.x() < buttonLeft)
        return Zone::Indent;
    if (point.x() < cell.left())
        return Zone::Nothing;
    return point.x() < cell.left() + labelWidth(*row) ? Zone::Label : Zone::Nothing;
}

void SectionTree::startDrag(Qt::DropActions)
{
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    if (!item->isSelected())
        setCurrentItem(item); // the dragged section becomes the selected one
    auto *data = new QMimeData;
    data->setData(dragFormat_, item->text(0).toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction); // the drop moves the section itself; nothing is removed here
}

void SectionTree::dragEnterEvent(QDragEnterEvent *event)
{
    if (answer(event))
        setState(DraggingState);
}

// The view's own handling scrolls a long tree while dragging near its edges; whether a drop
// is accepted is ours to say.
void SectionTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event);
    answer(event);
}

void SectionTree::dropEvent(QDropEvent *event)
{
    stopAutoScroll();
    setState(NoState);
    if (!accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit dropped(event->position().toPoint());
}

bool SectionTree::accepts(const QMimeData *data)
{
    bool accept = false;
    emit dragOver(data, &accept);
    return accept;
}

bool SectionTree::answer(QDropEvent *event)
{
    if (accepts(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
        return true;
    }
    event->ignore();
    return false;
}

const QTreeWidgetItem *SectionTree::lastShownItem() const
{
    const QTreeWidgetItem *item =
        topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr;
    while (item && item->isExpanded() && item->childCount())
        item = item->child(item->childCount() - 1);
    return item;
}

int SectionTree::labelWidth(QTreeWidgetItem *item) const
{
    const QModelIndex index = indexFromItem(item);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}

} // namespace tl::catalogue_ui
