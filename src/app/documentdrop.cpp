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
    // The panes and the list take drops of their own (text, rows): here a file opens wherever
    // it lands.
    drop->attach(window);
    for (QAbstractScrollArea *view : std::initializer_list<QAbstractScrollArea *>{
             window->area_list, window->p_text, window->pd_text})
        drop->attach(view->viewport());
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
