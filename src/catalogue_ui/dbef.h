#pragma once

#include <functional>
#include <string>

#include "catalogue/catalogue_folder.h"
#include "catalogue/catalogue_tree.h"
#include "widgets/modaldialog.h"

class QAction;
class QFrame;
class QHeaderView;
class QMenu;
class QMenuBar;
class QMimeData;
class QPoint;
class QSplitter;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace tl::catalogue_ui {

class TFolderForm;
class TFileForm;
class SectionTree;

// The catalogue editor: the only place where the catalogue changes. Its commands ask for
// texts in the two dialogs, change the editor's tree and write it to the catalogue folder.
class TDBForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    // The mark that a drag carries when a section is dragged in the sections tree.
    static constexpr char sectionDragFormat[] = "application/x-tomelet-section";

    // dataDir: where the commands write the catalogue files.
    explicit TDBForm(catalogue::CatalogueFolder dataDir, QWidget *parent = nullptr);
    ~TDBForm() override;

    // The dialogs are created after this window; the application hands them over.
    void setDialogs(TFolderForm *folderForm, TFileForm *fileForm);

    catalogue::TCatalogueTree &catalogue() { return tree_; }
    // Runs `load` on the editor's tree and shows what it leaves, also when it fails.
    void loadCatalogue(const std::function<void(catalogue::TCatalogueTree &)> &load);

    // Menu commands.
    void Newsection1Click();
    void Newsubsection1Click();
    void Newfile1Click();
    void Editsection1Click();
    void Editfile1Click();
    void Deletesection1Click();
    void Deletefile1Click();
    void CloseDB1Click();

    // Events of the sections tree.
    void folderChange();
    bool folderDragOver(const QMimeData *data) const;
    void folderDragDrop(const QPoint &point);

private:
    void createMenu();
    void createPanes();
    void connectHandlers();

    catalogue::TSectionNode *selectedNode() const;
    QTreeWidgetItem *selectedRow() const;
    void showFolder();
    void selectItem(QTreeWidgetItem *item);
    void moveItemOf(catalogue::TSectionNode *node);
    void refillList();
    void save();
    // "New file" with `path` in the entry dialog: a file dropped on the entries list.
    void newFile(const std::string &path);

    catalogue::CatalogueFolder dataDir_;
    catalogue::TCatalogueTree tree_;
    TFolderForm *folderForm_ = nullptr;
    TFileForm *fileForm_ = nullptr;

    QMenuBar *MainMenu1 = nullptr;
    QMenu *New1 = nullptr;
    QAction *Newsection1 = nullptr;
    QAction *Newsubsection1 = nullptr;
    QAction *Newfile1 = nullptr;
    QMenu *Edit1 = nullptr;
    QAction *Editsection1 = nullptr;
    QAction *Editfile1 = nullptr;
    QMenu *Delete1 = nullptr;
    QAction *Deletesection1 = nullptr;
    QAction *Deletefile1 = nullptr;
    QAction *CloseDB1 = nullptr;
    QFrame *Panel1 = nullptr;
    QHeaderView *HeaderControl1 = nullptr;
    SectionTree *folder = nullptr;
    QSplitter *vgSplitter1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QTreeWidget *file_list = nullptr;
};

} // namespace tl::catalogue_ui
