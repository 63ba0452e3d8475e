#pragma once

#include <QStyledItemDelegate>

namespace tl::app {

// Rows of a contents list. They take the list's width and elide what does not fit: all rows
// are as wide as the first one otherwise (uniform sizes). A row with hits of a find
// (ContentsModel::HitCountRole) shows their number at its right end, the title elided before
// it.
class ContentsDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace tl::app
