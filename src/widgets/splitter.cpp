#include "widgets/splitter.h"

#include <QSplitter>

namespace tl::widgets {

namespace {
// The least either pane keeps, so that neither can be dragged out of sight.
constexpr int minPaneWidth = 30;
} // namespace

QSplitter *makeSplitter(QWidget *left, QWidget *right, int leftWidth, QWidget *parent)
{
    auto *splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(QStringLiteral("vgSplitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    left->setMinimumWidth(minPaneWidth);
    right->setMinimumWidth(minPaneWidth);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({leftWidth, 10000});
    return splitter;
}

} // namespace tl::widgets
