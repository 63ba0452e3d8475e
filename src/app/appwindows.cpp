#include "app/appwindows.h"

#include "app/aboutf.h"
#include "app/mainf.h"
#include "catalogue/dbef.h"
#include "catalogue/filef.h"
#include "catalogue/foldf.h"
#include "catalogue/openf.h"

namespace tl {

AppWindows::AppWindows(const std::string &helpFile)
{
    main_ = std::make_unique<TMainForm>();
    dbForm_ = new TDBForm(main_->dataDir(), main_.get());
    openForm_ = new TOpenForm(main_.get());
    folderForm_ = new TFolderForm(main_.get());
    fileForm_ = new TFileForm(main_.get());
    aboutForm_ = new TAboutForm(main_.get());
    dbForm_->setDialogs(folderForm_, fileForm_);
    main_->setWindows(dbForm_, openForm_, aboutForm_);
    main_->setHelpFile(helpFile);
}

AppWindows::~AppWindows() = default;

} // namespace tl
