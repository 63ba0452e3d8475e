#include "catalogue_ui/sectiontree.h"

#include <algorithm>

#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QTimerEvent>

namespace tl::catalogue_ui {

namespace {

// A collapsed section opens when a drag has rested on its label this long.
constexpr int hoverExpandMs = 700;
// The expand button takes the middle of its column, which is as wide as the indentation.
constexpr int expandButtonWidth = 9;
// How thick the lines are that show a place between rows.
constexpr int placeLineWidth = 2;
constexpr int placeKnobRadius = 3;

} // namespace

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
    int indentEnd = cell.left() - indentation();
    // A top-level row has no indentation left of its button's column, so that no section
    // could be put before the first one: the strip left of the button stands in for it.
    if (!(*row)->parent())
        indentEnd += (indentation() - expandButtonWidth) / 2;
    if (point.x() < indentEnd)
        return Zone::Indent;
    if (point.x() < cell.left())
        return Zone::Nothing;
    return point.x() < cell.left() + labelWidth(indexFromItem(*row)) ? Zone::Label : Zone::Nothing;
}

SectionTree::DropIndicator SectionTree::dropIndicator() const
{
    const QRect row = dropZone_ == Zone::Nothing ? QRect() : visualRect(dropRow_);
    if (!row.isValid())
        return {};
    const int right = viewport()->width();
    switch (dropZone_) {
    case Zone::Label:
        return {Zone::Label, QRect(row.left(), row.top(), labelWidth(dropRow_), row.height())};
    case Zone::Indent: {
        // Between the target and the row above it, from where the target's label starts.
        const int top = std::max(0, row.top() - placeLineWidth / 2);
        return {Zone::Indent, QRect(row.left(), top, right - row.left(), placeLineWidth)};
    }
    case Zone::BelowLast: {
        // Just under the last row, from where a top-level label starts.
        const int left = visualItemRect(topLevelItem(0)).left();
        return {Zone::BelowLast, QRect(left, row.bottom() + 2, right - left, placeLineWidth)};
    }
    case Zone::Nothing:
        break;
    }
    return {};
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
    if (answer(event)) {
        setState(DraggingState);
        showDropAt(event->position().toPoint());
    }
}

// The view's own handling scrolls a long tree while dragging near its edges; whether a drop
// is accepted is ours to say.
void SectionTree::dragMoveEvent(QDragMoveEvent *event)
{
    QTreeWidget::dragMoveEvent(event);
    if (answer(event))
        showDropAt(event->position().toPoint());
    else
        hideDrop();
}

void SectionTree::dragLeaveEvent(QDragLeaveEvent *event)
{
    hideDrop();
    QTreeWidget::dragLeaveEvent(event);
}

void SectionTree::dropEvent(QDropEvent *event)
{
    hideDrop();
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

void SectionTree::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != expandTimer_.timerId()) {
        QTreeWidget::timerEvent(event);
        return;
    }
    expandTimer_.stop();
    if (state() == DraggingState && expandRow_.isValid())
        expand(expandRow_);
}

void SectionTree::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    const DropIndicator shown = dropIndicator();
    if (shown.zone == Zone::Nothing)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor mark = palette().color(QPalette::Active, QPalette::Highlight);
    if (shown.zone == Zone::Label) {
        // The target, framed: the section goes inside it.
        QColor face = mark;
        face.setAlpha(50);
        painter.setPen(QPen(mark, 1.5));
        painter.setBrush(face);
        painter.drawRoundedRect(QRectF(shown.area).adjusted(1, 1, -1, -1), 2, 2);
        return;
    }
    // A line with a knob at its start: the section goes between two rows.
    painter.fillRect(shown.area, mark);
    painter.setPen(QPen(mark, 1.5));
    painter.setBrush(palette().color(QPalette::Base));
    const QPointF start(shown.area.left() + placeKnobRadius, shown.area.center().y() + 0.5);
    painter.drawEllipse(start, placeKnobRadius, placeKnobRadius);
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

void SectionTree::showDropAt(const QPoint &point)
{
    QTreeWidgetItem *row = nullptr;
    Zone zone = zoneAt(point, &row);
    const QTreeWidgetItem *target = zone == Zone::BelowLast ? lastShownItem() : row;
    if (!movesSomething(zone, target))
        zone = Zone::Nothing;
    const QPersistentModelIndex index(zone == Zone::Nothing ? QModelIndex()
                                                            : indexFromItem(target));
    if (zone == Zone::Label && target->childCount() && !target->isExpanded()) {
        if (index != expandRow_) {
            expandRow_ = index;
            expandTimer_.start(hoverExpandMs, this);
        }
    } else {
        stopExpanding();
    }
    if (zone == dropZone_ && index == dropRow_)
        return;
    dropZone_ = zone;
    dropRow_ = index;
    viewport()->update();
}

void SectionTree::stopExpanding()
{
    expandTimer_.stop();
    expandRow_ = QPersistentModelIndex();
}

void SectionTree::hideDrop()
{
    stopExpanding();
    if (dropZone_ == Zone::Nothing)
        return;
    dropZone_ = Zone::Nothing;
    dropRow_ = QPersistentModelIndex();
    viewport()->update();
}

// Whether a drop in that zone, on that row, moves the selected section: not when there is
// none, nor into or before its own subtree, which the catalogue refuses.
bool SectionTree::movesSomething(Zone zone, const QTreeWidgetItem *target) const
{
    const QTreeWidgetItem *moved = selectedItems().value(0);
    if (!moved || zone == Zone::Nothing)
        return false;
    if (zone == Zone::BelowLast)
        return true;
    for (const QTreeWidgetItem *at = target; at; at = at->parent())
        if (at == moved)
            return false;
    return true;
}

const QTreeWidgetItem *SectionTree::lastShownItem() const
{
    const QTreeWidgetItem *item =
        topLevelItemCount() ? topLevelItem(topLevelItemCount() - 1) : nullptr;
    while (item && item->isExpanded() && item->childCount())
        item = item->child(item->childCount() - 1);
    return item;
}

int SectionTree::labelWidth(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return itemDelegateForIndex(index)->sizeHint(option, index).width();
}

} // namespace tl::catalogue_ui
