#pragma once

#include <memory>
#include <string>

namespace tl {

class TAboutForm;
class TDBForm;
class TFileForm;
class TFolderForm;
class TMainForm;
class TOpenForm;

// The program's six windows, each created once, in a fixed order, and wired together. The
// main window owns the others and takes them with it when it goes.
class AppWindows {
public:
    explicit AppWindows(const std::string &helpFile);
    ~AppWindows();
    AppWindows(const AppWindows &) = delete;
    AppWindows &operator=(const AppWindows &) = delete;

    TMainForm *mainForm() const { return main_.get(); }
    TDBForm *dbForm() const { return dbForm_; }
    TOpenForm *openForm() const { return openForm_; }
    TFolderForm *folderForm() const { return folderForm_; }
    TFileForm *fileForm() const { return fileForm_; }
    TAboutForm *aboutForm() const { return aboutForm_; }

private:
    std::unique_ptr<TMainForm> main_;
    TDBForm *dbForm_ = nullptr;
    TOpenForm *openForm_ = nullptr;
    TFolderForm *folderForm_ = nullptr;
    TFileForm *fileForm_ = nullptr;
    TAboutForm *aboutForm_ = nullptr;
};

} // namespace tl
