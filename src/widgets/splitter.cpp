#include "widgets/splitter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSplitterHandle>

namespace tl::widgets {

namespace {
// The least either pane keeps, so that neither can be dragged out of sight.
constexpr int minPaneWidth = 30;
} // namespace

// Drags without moving anything until the button is released. Escape goes to whichever
// widget has the focus, never to the handle, so the handle listens for it on the
// application while a drag lasts.
class Splitter::Handle final : public QSplitterHandle {
public:
    Handle(Qt::Orientation orientation, Splitter *splitter)
        : QSplitterHandle(orientation, splitter), splitter_(splitter)
    {
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        // The handle is wider than it looks, to be easier to grab; its margins are not part of
        // the line being dragged.
        grabbedAt_ = along(event->position().toPoint() - contentsRect().topLeft());
        dragging_ = true;
        qApp->installEventFilter(this);
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (dragging_)
            splitter_->showTrackingLine(closestLegalPosition(positionOf(event)));
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton || !dragging_)
            return;
        endDrag();
        moveSplitter(positionOf(event));
    }

    void hideEvent(QHideEvent *event) override
    {
        if (dragging_)
            endDrag();
        QSplitterHandle::hideEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            endDrag(); // the button is still down; the rest of the drag does nothing
            return true;
        }
        return QSplitterHandle::eventFilter(watched, event);
    }

private:
    int along(const QPoint &point) const
    {
        return orientation() == Qt::Horizontal ? point.x() : point.y();
    }

    // Where the dragged handle's left (or top) edge would go, in the splitter's coordinates.
    int positionOf(const QMouseEvent *event) const
    {
        return along(splitter_->mapFromGlobal(event->globalPosition().toPoint())) - grabbedAt_;
    }

    void endDrag()
    {
        dragging_ = false;
        qApp->removeEventFilter(this);
        splitter_->hideTrackingLine();
    }

    Splitter *splitter_;
    int grabbedAt_ = 0;
    bool dragging_ = false;
};

Splitter::Splitter(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setOpaqueResize(false);
}

QSplitterHandle *Splitter::createHandle()
{
    return new Handle(orientation(), this);
}

void Splitter::showTrackingLine(int position)
{
    setRubberBand(position);
}

void Splitter::hideTrackingLine()
{
    setRubberBand(-1);
    // The splitter lets its line go only later, from the event loop; it must vanish now.
    for (QRubberBand *line : findChildren<QRubberBand *>(Qt::FindDirectChildrenOnly))
        line->hide();
}

QSplitter *makeSplitter(QWidget *left, QWidget *right, int leftWidth, QWidget *parent)
{
    auto *splitter = new Splitter(parent);
    splitter->setObjectName(QStringLiteral("vgSplitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    left->setMinimumWidth(minPaneWidth);
    right->setMinimumWidth(minPaneWidth);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({leftWidth, 10000});
    return splitter;
}

} // namespace tl::widgets
