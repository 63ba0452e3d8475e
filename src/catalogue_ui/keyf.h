#pragma once

#include <optional>
#include <string>

#include "widgets/modaldialog.h"

class QLabel;
class QLineEdit;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

class KeyCompleter;

// Asks for the key of a document that is opened without a catalogue entry (a file dropped on
// the main window), offering the keys the document seems to use. Built like the section-name
// dialog: one field, a confirm button and "Cancel".
class TKeyForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TKeyForm(QWidget *parent = nullptr);

    // Shows the dialog modally for the document at `path`, its key field empty. Returns the
    // key confirmed, as the catalogue keeps a typed key, or nothing on Cancel.
    std::optional<std::string> askKey(const std::string &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    widgets::FlatButton *RxSpeedButton1 = nullptr; // "Open"
    widgets::FlatButton *RxSpeedButton2 = nullptr; // "Cancel"
    QLineEdit *fkey = nullptr;
    KeyCompleter *keys_ = nullptr;
    std::string path_;
};

} // namespace tl::catalogue_ui
