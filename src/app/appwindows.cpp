#include "app/appwindows.h"

#include <cerrno>

#include <unistd.h>

#include "app/aboutf.h"
#include "app/mainf.h"
#include "catalogue/catalogue_folder.h"
#include "catalogue_ui/dbef.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"
#include "catalogue_ui/openf.h"
#include "common/error.h"
#include "common/messages.h"

namespace tl::app {

AppWindows::AppWindows(const std::string &helpFile, const std::string &catalogueFolder)
{
    // A folder given on the command line is entered first, so that the catalogue and the
    // relative document paths in it resolve as if the program had been started there.
    if (!catalogueFolder.empty() && ::chdir(catalogueFolder.c_str()) != 0)
        throw Error(msg::cannotOpenFolder(catalogueFolder, errno));
    // The catalogue stays where the program started, whatever the working directory becomes.
    const auto dataDir = catalogue::CatalogueFolder::workingDirectory();
    main_ = std::make_unique<TMainForm>(dataDir);
    dbForm_ = new catalogue_ui::TDBForm(dataDir, main_.get());
    openForm_ = new catalogue_ui::TOpenForm(main_.get());
    folderForm_ = new catalogue_ui::TFolderForm(main_.get());
    fileForm_ = new catalogue_ui::TFileForm(main_.get());
    aboutForm_ = new TAboutForm(main_.get());
    dbForm_->setDialogs(folderForm_, fileForm_);
    main_->setWindows(dbForm_, openForm_, aboutForm_);
    main_->setHelpFile(helpFile);
}

AppWindows::~AppWindows() = default;

} // namespace tl::app
