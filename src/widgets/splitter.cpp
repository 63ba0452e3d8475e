#include "widgets/splitter.h"

#include <QSplitter>

namespace tl::widgets {

QSplitter *makeSplitter(QWidget *left, QWidget *right, int leftWidth, QWidget *parent)
{
    auto *splitter = new QSplitter(Qt::Horizontal, parent);
    splitter->setObjectName(QStringLiteral("vgSplitter1"));
    splitter->setHandleWidth(3);
    splitter->setChildrenCollapsible(false);
    left->setMinimumWidth(30);
    right->setMinimumWidth(30);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({leftWidth, 10000});
    return splitter;
}

} // namespace tl::widgets
