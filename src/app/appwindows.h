#pragma once

#include <memory>
#include <string>

namespace tl::catalogue_ui {
class TDBForm;
class TFileForm;
class TFolderForm;
class TOpenForm;
} // namespace tl::catalogue_ui

namespace tl::app {

class TAboutForm;
class TMainForm;

// The program's six windows, each created once, in a fixed order, and wired together; the
// catalogue folder, taken from the working directory at start-up, is handed to those that
// need it. The main window owns the others and takes them with it when it goes.
class AppWindows {
public:
    // catalogueFolder: where the catalogue is kept when not in the working directory; it
    // becomes the working directory, as if the program had been started there, so relative
    // document paths in its catalogue are read from it too. Throws when it cannot be entered.
    explicit AppWindows(const std::string &helpFile, const std::string &catalogueFolder = {});
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    TMainForm *mainForm() const { return main_.get(); }
    catalogue_ui::TDBForm *dbForm() const { return dbForm_; }
    catalogue_ui::TOpenForm *openForm() const { return openForm_; }
    catalogue_ui::TFolderForm *folderForm() const { return folderForm_; }
    catalogue_ui::TFileForm *fileForm() const { return fileForm_; }
    TAboutForm *aboutForm() const { return aboutForm_; }

private:
    std::unique_ptr<TMainForm> main_;
    catalogue_ui::TDBForm *dbForm_ = nullptr;
    catalogue_ui::TOpenForm *openForm_ = nullptr;
    catalogue_ui::TFolderForm *folderForm_ = nullptr;
    catalogue_ui::TFileForm *fileForm_ = nullptr;
    TAboutForm *aboutForm_ = nullptr;
};

} // namespace tl::app
