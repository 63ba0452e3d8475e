#pragma once

#include <QString>
#include <QTreeWidget>

class QMimeData;

namespace tl::catalogue_ui {

// The editor's sections tree. A section is dragged with a mark of its own; whether a drag
// may be dropped and what a drop does are the editor's to say: the tree asks through
// dragOver while something is dragged over it, and tells of an accepted drop through
// dropped.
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

    // `dragFormat`: the MIME type under which a dragged section travels.
    explicit SectionTree(const QString &dragFormat, QWidget *parent = nullptr);

    // The zone under a point of the viewport, and the item on that row (null below the rows).
    Zone zoneAt(const QPoint &point, QTreeWidgetItem **row) const;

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
    void dropEvent(QDropEvent *event) override;

private:
    bool accepts(const QMimeData *data);
    bool answer(QDropEvent *event);
    const QTreeWidgetItem *lastShownItem() const;
    int labelWidth(QTreeWidgetItem *item) const;

    QString dragFormat_;
};

} // namespace tl::catalogue_ui
