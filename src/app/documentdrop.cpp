#include "app/documentdrop.h"

#include <filesystem>
#include <optional>

#include <QAbstractScrollArea>
#include <QListView>

#include "app/mainf.h"
#include "catalogue_ui/keyf.h"
#include "common/error.h"
#include "common/messages.h"
#include "widgets/filedrop.h"
#include "widgets/messages.h"

namespace tl::app {

DocumentDrop::DocumentDrop(TMainForm *window) : QObject(window), window_(window)
{
    setObjectName(QStringLiteral("documentDrop"));
    auto *drop = new widgets::FileDrop([this](const std::string &path) { open(path); }, this);
    // A file opens wherever it lands; the panes keep taking what they took before (text dragged
    // into the drop-down mode's pane, which may be typed into).
    drop->attach(window);
    for (QAbstractScrollArea *view : {static_cast<QAbstractScrollArea *>(window->area_list),
                                      static_cast<QAbstractScrollArea *>(window->p_text),
                                      static_cast<QAbstractScrollArea *>(window->pd_text)})
        drop->attach(view->viewport(), widgets::FileDrop::Others::LeaveToWidget);
}

void DocumentDrop::open(const std::string &path)
{
    widgets::guarded([&] {
        // Refused before its key is asked: a folder or a device holds no text to read.
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            throw Error(msg::cannotOpenFile(path));
        if (!keyForm_)
            keyForm_ = new catalogue_ui::TKeyForm(window_);
        const std::optional<std::string> key = keyForm_->askKey(path);
        if (!key)
            return;
        window_->openEntry(*key, path);
    });
}

} // namespace tl::app
