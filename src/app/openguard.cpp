#include "app/openguard.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QShortcutEvent>

namespace tl::app {

OpenGuard::OpenGuard()
{
    ++active_;
    QCoreApplication::instance()->installEventFilter(this);
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    sinceEvents_.start();
}

OpenGuard::~OpenGuard()
{
    QGuiApplication::restoreOverrideCursor();
    QCoreApplication::instance()->removeEventFilter(this);
    --active_;
}

void OpenGuard::runEvents()
{
    QCoreApplication::processEvents();
    sinceEvents_.restart();
}

void OpenGuard::poll(bool now)
{
    if (now || sinceEvents_.elapsed() >= frameMs)
        runEvents();
    if (escapePressed_)
        throw Stopped{};
}

bool OpenGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (QGuiApplication::modalWindow())
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as the focus widget's own key, so that it comes as a key press and no
        // shortcut fires.
        event->accept();
        [[fallthrough]];
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            escapePressed_ = true;
        return true;
    case QEvent::Shortcut:
        if (static_cast<QShortcutEvent *>(event)->key() == QKeySequence(Qt::Key_Escape))
            escapePressed_ = true;
        return true;
    case QEvent::Leave:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The close box comes through the window; closing by code goes to the widget.
        return watched->isWindowType();
    default:
        return event->isInputEvent();
    }
}

} // namespace tl::app
