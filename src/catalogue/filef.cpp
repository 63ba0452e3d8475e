/*
 * Builds the entry dialog's widgets, all parented to the form: captions and line edits for name,
 * key and path, a "..." button with no modal result, Add and Cancel buttons that end the dialog
 * with OK and Cancel, and a file dialog.
 */
#include "catalogue/filef.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>

#include "widgets/flatbutton.h"

namespace tl {

TFileForm::TFileForm(QWidget *parent) : ui::ModalDialog(parent)
{
    Label1 = new QLabel(QStringLiteral("Name"), this);
    Label2 = new QLabel(QStringLiteral("Key"), this);
    Label3 = new QLabel(QStringLiteral("File path"), this);
    fname = new QLineEdit(this);
    fkey = new QLineEdit(this);
    fpath = new QLineEdit(this);
    RxSpeedButton1 = new ui::FlatButton(QStringLiteral("..."), ui::ModalResult::None, this);
    RxSpeedButton2 = new ui::FlatButton(QStringLiteral("Add"), ui::ModalResult::OK, this);
    RxSpeedButton3 = new ui::FlatButton(QStringLiteral("Cancel"), ui::ModalResult::Cancel, this);
    OpenDlg1 = new QFileDialog(this);
}

} // namespace tl
