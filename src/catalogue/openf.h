#pragma once

#include <functional>
#include <string>

#include "catalogue/catalogue_tree.h"
#include "widgets/modaldialog.h"

namespace tl {

// The open window: choose one catalogue entry to read.
class TOpenForm final : public ui::ModalDialog {
    Q_OBJECT
public:
    explicit TOpenForm(QWidget *parent = nullptr);
    ~TOpenForm() override;

    TCatalogueTree &catalogue() { return tree_; }
    // Runs `load` on the window's tree and shows what it leaves, also when it fails.
    void loadCatalogue(const std::function<void(TCatalogueTree &)> &load);

    // Key and path of the selected entry (after the window ended with OK).
    std::string chosenKey() const;
    std::string chosenPath() const;

private:
    TCatalogueTree tree_;
};

} // namespace tl
