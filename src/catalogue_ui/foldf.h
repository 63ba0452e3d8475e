#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "widgets/modaldialog.h"

class QLabel;
class QLineEdit;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

// Asks for one text, a section's label.
class TFolderForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TFolderForm(QWidget *parent = nullptr);

    // Shows the dialog modally with that caption, confirm-button caption and label in its
    // field. Returns the label confirmed, as the catalogue keeps a typed label (typed_text.h;
    // a label shown and confirmed unchanged keeps its very bytes), or nothing on Cancel.
    std::optional<std::string> askLabel(const QString &caption, const QString &confirmCaption,
                                        std::string_view label);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    widgets::FlatButton *RxSpeedButton1 = nullptr; // confirm
    widgets::FlatButton *RxSpeedButton2 = nullptr; // "Cancel"
    QLineEdit *fname = nullptr;
};

} // namespace tl::catalogue_ui
