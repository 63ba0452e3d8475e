#pragma once

#include <functional>
#include <string>

#include "catalogue/catalogue_tree.h"
#include "widgets/modaldialog.h"

class QFrame;
class QHeaderView;
class QLabel;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

// The open window: choose one catalogue entry to read. It only hides between showings, so
// its sections, entries, selection and status texts stay as the user left them.
class TOpenForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TOpenForm(QWidget *parent = nullptr);
    ~TOpenForm() override;

    catalogue::TCatalogueTree &catalogue() { return tree_; }
    // Runs `load` on the window's tree and shows what it leaves, also when it fails.
    void loadCatalogue(const std::function<void(catalogue::TCatalogueTree &)> &load);

    // Key and path of the selected entry (after the window ended with OK).
    std::string chosenKey() const;
    std::string chosenPath() const;

    QStatusBar *SB1 = nullptr;
    QLabel *keyPanel = nullptr;  // panel 0
    QLabel *pathPanel = nullptr; // panel 1
    QWidget *Panel1 = nullptr;
    widgets::FlatButton *RxSpeedButton1 = nullptr; // "Open"
    widgets::FlatButton *RxSpeedButton2 = nullptr; // "Close"
    QWidget *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    QHeaderView *HeaderControl1 = nullptr;
    QTreeWidget *folder = nullptr;
    QSplitter *vgSplitter1 = nullptr;
    QTreeWidget *file_list = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createComponents();
    void connectHandlers();

    void folderChange();
    void file_listChange(QTreeWidgetItem *item);
    void RxSpeedButton1Click();
    void RxSpeedButton2Click();

    QTreeWidgetItem *selectedEntry() const;

    catalogue::TCatalogueTree tree_;
};

} // namespace tl::catalogue_ui
