#pragma once

#include <functional>
#include <string>

#include "catalogue/catalogue_tree.h"
#include "widgets/modaldialog.h"

class QTreeWidget;
class QTreeWidgetItem;
class QTreeView;

namespace tl {

class TFolderForm;
class TFileForm;

// The catalogue editor: the only place where the catalogue changes.
class TDBForm final : public ui::ModalDialog {
    Q_OBJECT
public:
    // dataDir: where SaveDB writes the catalogue files (ends with "/").
    TDBForm(std::string dataDir, QWidget *parent = nullptr);
    ~TDBForm() override;

    // The dialogs are created after this window; the application hands them over.
    void setDialogs(TFolderForm *folderForm, TFileForm *fileForm);

    TCatalogueTree &catalogue() { return tree_; }
    // Runs `load` on the editor's tree and shows what it leaves, also when it fails.
    void loadCatalogue(const std::function<void(TCatalogueTree &)> &load);

private:
    std::string dataDir_;
    TCatalogueTree tree_;
    TFolderForm *folderForm_ = nullptr;
    TFileForm *fileForm_ = nullptr;
};

} // namespace tl
