/*
 * A filter in front of attached widgets that takes a drop of one local file offered for copying
 * and hands its path to `dropped_`, then returns. `attach` turns on drops for a widget and sends
 * its events here first. `eventFilter` asks `localFileOf` on every drag enter, move and drop.
 * Drags that fail are refused here, or passed on for widgets attached with `LeaveToWidget`.
 */
#include "widgets/filedrop.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace tl::widgets {

FileDrop::FileDrop(std::function<void(const std::string &path)> dropped, QObject *parent)
    : QObject(parent), dropped_(std::move(dropped))
{
}

void FileDrop::attach(QWidget *widget, Others others)
{
    if (others == Others::LeaveToWidget)
        leftToWidget_.insert(widget);
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

std::optional<std::string> FileDrop::localFileOf(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    // The path in the file system's own byte spelling; a URL with an empty local path gives none.
    const QByteArray path = QFile::encodeName(urls.first().toLocalFile());
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

bool FileDrop::eventFilter(QObject *watched, QEvent *event)
{
    const bool leave = leftToWidget_.contains(watched);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (localFileOf(drag->mimeData()) && (drag->possibleActions() & Qt::CopyAction)) {
            drag->setDropAction(Qt::CopyAction); // the file itself stays where it is
            drag->accept();
            return true;
        }
        // False lets the widget's own drag handling see the event.
        if (leave)
            return false;
        drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const std::optional<std::string> path = localFileOf(drop->mimeData());
        if (!path || !(drop->possibleActions() & Qt::CopyAction)) {
            if (leave)
                return false;
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // Queued, so the callback runs from the event loop after the drop event has been answered;
        // the path is copied in.
        QMetaObject::invokeMethod(
            this, [this, file = *path] { dropped_(file); }, Qt::QueuedConnection);
        return true;
    }
    case QEvent::DragLeave:
        // A leave is swallowed for refusing widgets and passed on for the rest.
        return !leave;
    default:
        return false;
    }
}

} // namespace tl::widgets
