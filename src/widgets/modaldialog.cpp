/*
 * `result_` decides the end: `showModal` clears it and blocks in `exec`, a button sets it, and
 * `endIfResultSet` calls `done`. `reject` forces Cancel.
 */
#include "widgets/modaldialog.h"

#include <QKeyEvent>

namespace tl::widgets {

ModalDialog::ModalDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setModal(true);
}

ModalResult ModalDialog::showModal()
{
    // Cleared first, so a result left from an earlier showing cannot end this one.
    result_ = ModalResult::None;
    exec();
    return result_;
}

void ModalDialog::setModalResult(ModalResult result)
{
    result_ = result;
}

void ModalDialog::endIfResultSet()
{
    // Checked visible, so a call outside a showing does nothing.
    if (result_ != ModalResult::None && isVisible())
        done(static_cast<int>(result_));
}

void ModalDialog::reject()
{
    result_ = ModalResult::Cancel;
    done(static_cast<int>(result_));
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept(); // no default or cancel key in these windows
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

} // namespace tl::widgets
