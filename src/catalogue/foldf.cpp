/*
 * Builds the one-field label dialog, all parented to the form: a caption, a line edit, and Add and
 * Cancel buttons that end the dialog with OK and Cancel.
 */
#include "catalogue/foldf.h"

#include <QLabel>
#include <QLineEdit>

#include "widgets/flatbutton.h"

namespace tl {

TFolderForm::TFolderForm(QWidget *parent) : ui::ModalDialog(parent)
{
    Label1 = new QLabel(QStringLiteral("Folder name"), this);
    fname = new QLineEdit(this);
    RxSpeedButton1 = new ui::FlatButton(QStringLiteral("Add"), ui::ModalResult::OK, this);
    RxSpeedButton2 = new ui::FlatButton(QStringLiteral("Cancel"), ui::ModalResult::Cancel, this);
}

} // namespace tl
