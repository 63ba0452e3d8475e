#include "widgets/flatbutton.h"

#include <QPointer>

namespace tl::widgets {

FlatButton::FlatButton(const QString &caption, ModalResult result, QWidget *parent)
    : QToolButton(parent), result_(result)
{
    setText(caption);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QAbstractButton::clicked, this, &FlatButton::onClicked);
}

void FlatButton::onClicked()
{
    QPointer<ModalDialog> dialog = qobject_cast<ModalDialog *>(window());
    if (dialog)
        dialog->setModalResult(result_);
    emit activated();
    if (dialog)
        dialog->endIfResultSet();
}

} // namespace tl::widgets
