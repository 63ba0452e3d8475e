#pragma once

#include <optional>

#include <QString>

#include "catalogue/fdb.h"
#include "widgets/modaldialog.h"

class QFileDialog;
class QLabel;
class QLineEdit;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

class KeyCompleter;

// Asks for the three texts of a catalogue entry: name, key and document path; "..." fills the
// path through a file-open dialog, which starts with the file chosen at its last use. With a
// path filled and the key empty, the key field offers the keys that document seems to use.
class TFileForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TFileForm(QWidget *parent = nullptr);

    // Shows the dialog modally with that caption, confirm-button caption and the entry's
    // texts in its fields. Returns the entry confirmed, each text on one line as the
    // catalogue keeps typed texts (typed_text.h; a text shown and confirmed unchanged keeps
    // its very bytes), or nothing on Cancel.
    std::optional<catalogue::CatalogueEntry> askEntry(const QString &caption,
                                                      const QString &confirmCaption,
                                                      const catalogue::CatalogueEntry &entry);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Fills fpath through the file-open dialog; the entry dialog stays open.
    void RxSpeedButton1Click();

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
    KeyCompleter *keys_ = nullptr;

    QLineEdit *lastFocus_ = nullptr; // the field to focus at the next showing
    QString lastChosen_;             // OpenDlg1 starts with it, for the program's run
};

} // namespace tl::catalogue_ui
