/*
 * Implements the view helpers shared by both windows: a section item carries its node as a void
 * pointer in user data, and an entry row carries its three texts as byte arrays. itemOf finds an
 * item by walking the node's chain of indices down from the top, and placeItem and takeItem move
 * one item using its node's parent and index. Callers therefore change the tree first and the view
 * after, so that the two match when an item is looked up.
 */
#include "catalogue_ui/catalogueview.h"

#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

namespace {

// Sections and entries are shown in different views, so these role values may overlap: nameRole
// equals nodeRole.
constexpr int nodeRole = Qt::UserRole; // sections: the node, as a pointer
// Entries: the three texts of the entry as bytes, all on the row's first column.
constexpr int nameRole = Qt::UserRole;
constexpr int keyRole = Qt::UserRole + 1;
constexpr int pathRole = Qt::UserRole + 2;

// Kept as raw bytes, so entryOf returns exactly what was stored, whatever the displayed text makes
// of it.
QByteArray asBytes(std::string_view text)
{
    return {text.data(), static_cast<qsizetype>(text.size())};
}

std::string bytesOf(const QTreeWidgetItem *row, int role)
{
    const QByteArray bytes = row->data(0, role).toByteArray();
    return {bytes.constData(), static_cast<size_t>(bytes.size())};
}

} // namespace

QTreeWidgetItem *newSectionItem(catalogue::TSectionNode *node)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, widgets::catalogueText(node->label));
    item->setData(0, nodeRole, QVariant::fromValue(static_cast<void *>(node)));
    return item;
}

void showSections(QTreeWidget *view, const catalogue::TCatalogueTree &tree)
{
    view->clear();
    QList<QTreeWidgetItem *> top;
    // Without recursion: a tree file may nest sections as deep as it has lines.
    std::vector<std::pair<const catalogue::TSectionNode *, QTreeWidgetItem *>> pending;
    // Top-level items are gathered and added to the view in one call at the end; every child is
    // attached to its parent item before that.
    for (const auto &node : tree.topLevel()) {
        top.append(newSectionItem(node.get()));
        pending.emplace_back(node.get(), top.back());
    }
    // Last-in, first-out only changes which node's children are built first; each item still
    // receives its children in the node's order.
    while (!pending.empty()) {
        const auto [node, item] = pending.back();
        pending.pop_back();
        for (const auto &child : node->children()) {
            QTreeWidgetItem *childItem = newSectionItem(child.get());
            item->addChild(childItem);
            pending.emplace_back(child.get(), childItem);
        }
    }
    view->addTopLevelItems(top);
}

catalogue::TSectionNode *nodeOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<catalogue::TSectionNode *>(item->data(0, nodeRole).value<void *>())
                : nullptr;
}

QTreeWidgetItem *itemOf(const QTreeWidget *view, const catalogue::TSectionNode *node)
{
    std::vector<int> places;
    // Collects the index of the node and of each ancestor, from the node upwards. Example: the
    // third child of the second top-level node gives {2, 1}, which is read back as
    // topLevelItem(1), then child(2).
    for (const catalogue::TSectionNode *n = node; n; n = n->parent())
        places.push_back(n->index());
    QTreeWidgetItem *item = nullptr;
    for (auto place = places.rbegin(); place != places.rend(); ++place) {
        item = item ? item->child(*place) : view->topLevelItem(*place);
        // A missing item at any step means that the view does not match the tree.
        if (!item)
            return nullptr;
    }
    return item;
}

void placeItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    const catalogue::TSectionNode *node = nodeOf(item);
    const catalogue::TSectionNode *parent = node->parent();
    // If the parent's item cannot be found, the item goes to the top level at the node's index.
    if (QTreeWidgetItem *parentItem = parent ? itemOf(view, parent) : nullptr)
        parentItem->insertChild(node->index(), item);
    else
        view->insertTopLevelItem(node->index(), item);
}

QTreeWidgetItem *takeItem(QTreeWidget *view, QTreeWidgetItem *item)
{
    if (QTreeWidgetItem *parent = item->parent())
        return parent->takeChild(parent->indexOfChild(item));
    return view->takeTopLevelItem(view->indexOfTopLevelItem(item));
}

void clearEntries(QTreeWidget *list)
{
    // Updates are suspended so that the removal of many rows repaints only once.
    list->setUpdatesEnabled(false);
    list->clear();
    list->setUpdatesEnabled(true);
}

void showEntries(QTreeWidget *list, const catalogue::TFDB *record)
{
    clearEntries(list);
    if (!record)
        return;
    // A list with fewer than three columns shows only the first texts; min also keeps column
    // inside the three-element texts array.
    const int shown = std::min(list->columnCount(), 3);
    // A short list in the record makes EntryAt throw out of this loop, and the rows already added
    // stay.
    for (int i = 0, count = catalogue::EntryCount(*record); i < count; ++i) {
        const catalogue::CatalogueEntry entry = catalogue::EntryAt(*record, i);
        const std::string_view texts[] = {entry.name, entry.key, entry.path};
        auto *row = new QTreeWidgetItem;
        for (int column = 0; column < shown; ++column)
            row->setText(column, widgets::catalogueText(texts[column]));
        // All three texts are stored on column 0 under separate roles, whatever the number of
        // columns, so entryOf works on any list.
        row->setData(0, nameRole, asBytes(entry.name));
        row->setData(0, keyRole, asBytes(entry.key));
        row->setData(0, pathRole, asBytes(entry.path));
        list->addTopLevelItem(row);
    }
}

catalogue::CatalogueEntry entryOf(const QTreeWidgetItem *row)
{
    return {bytesOf(row, nameRole), bytesOf(row, keyRole), bytesOf(row, pathRole)};
}

} // namespace tl::catalogue_ui
