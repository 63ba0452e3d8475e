#pragma once

#include <QString>

#include "widgets/modaldialog.h"

class QFileDialog;
class QLabel;
class QLineEdit;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

// Asks for the three texts of a catalogue entry: name, key and document path. The caller
// sets the caption, the confirm button's caption and the fields, shows the dialog and, after
// OK, reads the fields.
class TFileForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TFileForm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    widgets::FlatButton *RxSpeedButton1 = nullptr; // "..."
    widgets::FlatButton *RxSpeedButton2 = nullptr; // confirm
    widgets::FlatButton *RxSpeedButton3 = nullptr; // "Cancel"
    QLineEdit *fname = nullptr;
    QLineEdit *fkey = nullptr;
    QLineEdit *fpath = nullptr;
    QFileDialog *OpenDlg1 = nullptr;

    // Fills fpath through the file-open dialog; the entry dialog stays open.
    void RxSpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLineEdit *lastFocus_ = nullptr; // the field to focus at the next showing
    QString lastChosen_;             // OpenDlg1 starts with it, for the program's run
};

} // namespace tl::catalogue_ui
