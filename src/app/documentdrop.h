#pragma once

#include <string>

#include <QObject>

namespace tl::catalogue_ui {
class TKeyForm;
}

namespace tl::app {

class TMainForm;

// A text file dropped on the main window: asks its key and opens it as an entry of the
// catalogue would be opened, without writing anything into the catalogue.
class DocumentDrop final : public QObject {
    Q_OBJECT
public:
    explicit DocumentDrop(TMainForm *window);

    void open(const std::string &path);

private:
    TMainForm *window_;
    catalogue_ui::TKeyForm *keyForm_ = nullptr; // made at the first drop
};

} // namespace tl::app
