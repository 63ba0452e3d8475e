#pragma once

#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QRect>
#include <QString>
#include <QTreeWidget>

class QMimeData;

namespace tl::catalogue_ui {

// The editor's sections tree. A section is dragged with a mark of its own; whether a drag
// may be dropped and what a drop does are the editor's to say: the tree asks through
// dragOver while something is dragged over it, and tells of an accepted drop through
// dropped. While an accepted drag lasts, the tree shows where the selected section would go,
// and opens a collapsed section when the drag rests on its label.
class SectionTree final : public QTreeWidget {
    Q_OBJECT
public:
    // Where a point of the viewport lies, for a drop.
    enum class Zone {
        Label,     // on a node's label
        BelowLast, // in the empty area below the last row shown
        Indent,    // left of a node's expand button, where the tree lines run
        Nothing,   // on an expand button or right of a label
    };

    // What the tree shows while a drag lasts: the zone of the move a drop would make there
    // (Nothing when a drop there would move nothing, and no indicator shows) and the part
    // of the viewport its indicator covers: the target's label for Label, a line above the
    // target row for Indent, a line under the last row for BelowLast.
    struct DropIndicator {
        Zone zone = Zone::Nothing;
        QRect area;
    };

    // `dragFormat`: the MIME type under which a dragged section travels.
    explicit SectionTree(const QString &dragFormat, QWidget *parent = nullptr);

    // The zone under a point of the viewport, and the item on that row (null below the rows).
    Zone zoneAt(const QPoint &point, QTreeWidgetItem **row) const;

    DropIndicator dropIndicator() const;

signals:
    // Something is dragged over the tree: a slot connected directly sets *accept to whether
    // it may be dropped. With no slot to say yes, it is refused.
    void dragOver(const QMimeData *data, bool *accept);
    // An accepted drop, at a point of the viewport.
    void dropped(const QPoint &point);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool accepts(const QMimeData *data);
    bool answer(QDropEvent *event);
    void showDropAt(const QPoint &point);
    void hideDrop();
    void stopExpanding();
    bool movesSomething(Zone zone, const QTreeWidgetItem *target) const;
    const QTreeWidgetItem *lastShownItem() const;
    int labelWidth(const QModelIndex &index) const;

    QString dragFormat_;
    // Where the drag now over the tree would go; the row is kept as an index so that the
    // indicator follows it when the tree scrolls or opens a section during the drag.
    Zone dropZone_ = Zone::Nothing;
    QPersistentModelIndex dropRow_;
    // The collapsed section whose label the drag rests on, and the wait before it opens.
    QPersistentModelIndex expandRow_;
    QBasicTimer expandTimer_;
};

} // namespace tl::catalogue_ui
