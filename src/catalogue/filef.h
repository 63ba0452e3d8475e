/*
 * Declares the entry dialog as a modal dialog whose widgets are public pointers, null until the
 * constructor creates them, so that callers can read and fill the three line edits directly.
 */
#pragma once

#include "widgets/modaldialog.h"

// Forward declarations keep the Qt widget headers out of every includer; the source file includes
// them.
class QFileDialog;
class QLabel;
class QLineEdit;

namespace tl {

namespace ui {
class FlatButton;
}

// Asks for the three texts of a catalogue entry.
class TFileForm final : public ui::ModalDialog {
    Q_OBJECT
public:
    explicit TFileForm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    ui::FlatButton *RxSpeedButton1 = nullptr;
    ui::FlatButton *RxSpeedButton2 = nullptr;
    ui::FlatButton *RxSpeedButton3 = nullptr;
    QLineEdit *fname = nullptr;
    QLineEdit *fkey = nullptr;
    QLineEdit *fpath = nullptr;
    QFileDialog *OpenDlg1 = nullptr;
};

} // namespace tl
