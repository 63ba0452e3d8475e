#pragma once

#include "widgets/modaldialog.h"

class QLabel;
class QLineEdit;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

// Asks for one text, a section's label. The caller sets the caption, the confirm button's
// caption and the field, shows the dialog and, after OK, reads the field.
class TFolderForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TFolderForm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    widgets::FlatButton *RxSpeedButton1 = nullptr; // confirm
    widgets::FlatButton *RxSpeedButton2 = nullptr; // "Cancel"
    QLineEdit *fname = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

} // namespace tl::catalogue_ui
