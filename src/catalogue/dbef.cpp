/*
 * Keeps the editor's catalogue tree and data folder, stores the two dialogs handed over after
 * construction, and fills the tree through a load function the caller passes in.
 */
#include "catalogue/dbef.h"

#include "catalogue/filef.h"
#include "catalogue/foldf.h"

namespace tl {

TDBForm::TDBForm(std::string dataDir, QWidget *parent)
    : ui::ModalDialog(parent), dataDir_(std::move(dataDir))
{
    setWindowTitle(QStringLiteral("Data Base"));
}

TDBForm::~TDBForm() = default;

void TDBForm::setDialogs(TFolderForm *folderForm, TFileForm *fileForm)
{
    folderForm_ = folderForm;
    fileForm_ = fileForm;
}

void TDBForm::loadCatalogue(const std::function<void(TCatalogueTree &)> &load)
{
    load(tree_);
}

} // namespace tl
