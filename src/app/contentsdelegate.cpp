/*
 * Draws the rows of a contents list. Each row asks for a width of one pixel, so it never asks for
 * more than the list gives. A row with a hit count has its title elided short of the count and
 * drawn by the style; the count is then centred in a box at the right end of the text area.
 */
#include "app/contentsdelegate.h"

#include <QApplication>
#include <QPainter>

#include "app/contentsmodel.h"

namespace tl::app {

namespace {

// Room on either side of a number of hits, in widths of the digit 0.
constexpr double countPadding = 0.5;

} // namespace

QSize ContentsDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {1, QStyledItemDelegate::sizeHint(option, index).height()};
}

void ContentsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    const QVariant hits = index.data(ContentsModel::HitCountRole);
    // Rows without hits are drawn by the base class, which elides as usual.
    if (!hits.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = item.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);

    const QString count = QString::number(hits.toULongLong());
    const QFontMetrics metrics(item.font);
    // For example, with '0' 8 pixels wide the padding is 4, so a count "12" 16 pixels wide takes
    // 24.
    const int padding =
        static_cast<int>(metrics.horizontalAdvance(QLatin1Char('0')) * countPadding);
    const int countWidth = metrics.horizontalAdvance(count) + 2 * padding;
    // The title is elided here to leave room for the count, and the style's own elision is
    // switched off. std::max keeps a row narrower than the count from asking for a negative width.
    item.text =
        metrics.elidedText(item.text, Qt::ElideRight, std::max(0, textRect.width() - countWidth));
    item.textElideMode = Qt::ElideNone;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const bool selected = item.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        item.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    // Selected rows use the highlighted-text colour so the count stays readable on the selection;
    // the colour group follows whether the view is active.
    painter->setPen(
        item.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Link));
    // right() is inclusive, hence the +1: the box ends exactly at the text area's right edge.
    const QRect countRect(textRect.right() + 1 - countWidth, textRect.top(), countWidth,
                          textRect.height());
    painter->drawText(countRect, Qt::AlignCenter, count);
    painter->restore();
}

} // namespace tl::app
