#pragma once

#include "widgets/modaldialog.h"

class QLabel;
class QLineEdit;

namespace tl {

namespace ui {
class FlatButton;
}

// Asks for one text: a section's label.
class TFolderForm final : public ui::ModalDialog {
    Q_OBJECT
public:
    explicit TFolderForm(QWidget *parent = nullptr);

    QLabel *Label1 = nullptr;
    ui::FlatButton *RxSpeedButton1 = nullptr;
    ui::FlatButton *RxSpeedButton2 = nullptr;
    QLineEdit *fname = nullptr;
};

} // namespace tl
