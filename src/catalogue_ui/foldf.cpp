#include "catalogue_ui/foldf.h"

#include <QLabel>
#include <QLineEdit>

#include "catalogue/typed_text.h"
#include "catalogue_ui/formbuttons.h"
#include "widgets/flatbutton.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

// A fixed frame with a caption bar whose only button is the close box.
TFolderForm::TFolderForm(QWidget *parent)
    : widgets::ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FolderForm"));
    setWindowTitle(QStringLiteral("New"));
    setFixedSize(258, 86);

    Label1 = new QLabel(QStringLiteral("Folder name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->adjustSize(); // as tall as its text: the default height runs under the field below
    Label1->move(8, 8);

    const FormButtons buttons =
        addFormButtons(this, QStringLiteral("Add"), QPoint(8, 56), QStringLiteral("RxSpeedButton1"),
                       QStringLiteral("RxSpeedButton2"));
    RxSpeedButton1 = buttons.confirm;
    RxSpeedButton2 = buttons.cancel;

    fname = new QLineEdit(this);
    fname->setObjectName(QStringLiteral("fname"));
    fname->setGeometry(8, 24, 241, 21);
}

std::optional<std::string>
TFolderForm::askLabel(const QString &caption, const QString &confirmCaption, std::string_view label)
{
    setWindowTitle(caption);
    RxSpeedButton1->setText(confirmCaption);
    widgets::setFieldBytes(fname, label);
    if (showModal() != widgets::ModalResult::OK)
        return std::nullopt;
    return catalogue::typedLabel(widgets::fieldBytes(fname));
}

void TFolderForm::showEvent(QShowEvent *event)
{
    widgets::ModalDialog::showEvent(event);
    fname->setFocus(Qt::OtherFocusReason);
}

void TFolderForm::hideEvent(QHideEvent *event)
{
    move(pos()); // the next showing appears where this one ended, not centred again
    widgets::ModalDialog::hideEvent(event);
}

} // namespace tl::catalogue_ui
