#pragma once

class QTreeWidget;
class QTreeWidgetItem;

namespace tl::catalogue {
class TCatalogueTree;
class TFDB;
class TSectionNode;
struct CatalogueEntry;
} // namespace tl::catalogue

// The catalogue as both catalogue windows show it, in QTreeWidgets.
//
// Sections tree: one item per node, in the tree's shape and order, showing the node's label
// and carrying the node itself. Items point at nodes, so a window takes its items away
// before the nodes go (a load, a delete, the window's end).
//
// Entries list: one row per entry of a section record, in the record's order, so that a
// row's place is its entry index. A row shows as many of the entry's name, key and path as
// the list has columns, and keeps all three as their very bytes.
namespace tl::catalogue_ui {

// How far a section's item stands in from its parent's, in both windows.
inline constexpr int sectionIndentation = 19;

// A new item for the node, without children, in no view yet.
QTreeWidgetItem *newSectionItem(catalogue::TSectionNode *node);
// Replaces the view's items by the tree's, added as one batch; nothing is selected.
void showSections(QTreeWidget *view, const catalogue::TCatalogueTree &tree);
// The node an item stands for; null for no item.
catalogue::TSectionNode *nodeOf(const QTreeWidgetItem *item);
// The item that stands for the node, found by its place and its ancestors' places; null when
// the view does not show the tree as it is.
QTreeWidgetItem *itemOf(const QTreeWidget *view, const catalogue::TSectionNode *node);
// Puts an item that is in no view where the tree now holds its node: under the item of the
// node's parent (at the top level for a top-level node), at the node's index.
void placeItem(QTreeWidget *view, QTreeWidgetItem *item);
// Takes an item out of its view, with its children; the caller owns it from then on.
QTreeWidgetItem *takeItem(QTreeWidget *view, QTreeWidgetItem *item);

// Empties the list as one batch (updates suspended while it is cleared).
void clearEntries(QTreeWidget *list);
// Empties the list, then appends the record's entries one row at a time; no record, no rows.
// Lists of unequal length (catalogue files that do not match) stop the filling with "List
// index out of bounds" before anything outside them is read, the rows before it shown.
void showEntries(QTreeWidget *list, const catalogue::TFDB *record);
// The entry a row shows, byte for byte.
catalogue::CatalogueEntry entryOf(const QTreeWidgetItem *row);

} // namespace tl::catalogue_ui
