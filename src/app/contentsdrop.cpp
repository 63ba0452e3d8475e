#include "app/contentsdrop.h"

#include <algorithm>

#include <QGuiApplication>
#include <QListView>
#include <QProxyStyle>
#include <QScreen>

#include "app/contentsmodel.h"

namespace tl::app {

namespace {

// Without the style's "popup" mode the box neither measures nor lays out every item when it
// opens; it drops its list below itself like a plain drop-down list.
class DropListStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

ContentsDrop::ContentsDrop(QWidget *parent) : QComboBox(parent)
{
    auto *style = new DropListStyle;
    style->setParent(this);
    setStyle(style);
    setEditable(false);
    // The box's own size never depends on its items.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    view()->setTextElideMode(Qt::ElideNone);
    view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void ContentsDrop::setContentsModel(ContentsModel *model)
{
    contents_ = model;
    setModel(model);
    if (auto *list = qobject_cast<QListView *>(view())) {
        list->setUniformItemSizes(true);
        // The list shows as soon as its first rows have their places; the rest follow in
        // slices from the event loop, so that a million titles do not hold the opening up.
        list->setLayoutMode(QListView::Batched);
        list->setBatchSize(layoutBatch);
    }
    connect(model, &QAbstractItemModel::modelReset, this, [this] { widest_ = -1; });
}

int ContentsDrop::widestTitleWidth()
{
    if (widest_ < 0)
        widest_ = contents_ ? contents_->widestTitleWidth(view()->font()) : 0;
    return widest_;
}

void ContentsDrop::showPopup()
{
    if (count() <= 0)
        return;
    QAbstractItemView *list = view();
    QWidget *container = list->parentWidget();
    const bool scrolls = count() > maxVisibleItems();
    list->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);

    const int textRoom = widestTitleWidth() + widthMargin;
    const QMargins margins = container->contentsMargins();
    const int scrollBar =
        scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
    const int decoration = margins.left() + margins.right() + 2 * list->frameWidth() + scrollBar;
    container->setMinimumWidth(std::max(width(), textRoom + decoration));
    QComboBox::showPopup();

    // Should the estimate of the frame have fallen short, widen the list by what is missing.
    const int missing = textRoom - list->viewport()->width();
    if (missing > 0 && container->isVisible()) {
        QRect frame = container->geometry();
        frame.setWidth(frame.width() + missing);
        if (QScreen *screen = container->screen()) {
            const QRect area = screen->availableGeometry();
            if (frame.right() > area.right())
                frame.moveRight(area.right());
            if (frame.left() < area.left())
                frame.moveLeft(area.left());
        }
        container->setMinimumWidth(frame.width());
        container->setGeometry(frame);
    }
}

} // namespace tl::app
