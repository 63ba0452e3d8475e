#pragma once

#include <QComboBox>

namespace tl::app {

class ContentsModel;

// The drop-down contents list: the user only picks a title. Its opened list is as wide as the
// widest title plus 8 pixels (never narrower than the box), measured once per document, and
// opens at once however many titles there are: nothing is measured per item at opening.
class ContentsDrop final : public QComboBox {
    Q_OBJECT
public:
    explicit ContentsDrop(QWidget *parent = nullptr);

    void setContentsModel(ContentsModel *model);
    void showPopup() override;

    // Room the opened list gives the widest title: its width plus 8 pixels.
    static constexpr int widthMargin = 8;
    // Width of the widest title, measured at the first opening for the current document.
    int widestTitleWidth();

private:
    static constexpr int layoutBatch = 20000;

    ContentsModel *contents_ = nullptr;
    int widest_ = -1;
};

} // namespace tl::app
