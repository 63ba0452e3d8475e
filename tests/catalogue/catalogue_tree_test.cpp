/*
 * Tests the section tree by building it from outline strings, where '|' separates nodes in
 * pre-order and each leading dot is one level deeper, then changing it and comparing the result
 * with the expected outline. After each change the tests also check three things: the node count
 * against a walk by NextNode, each node's index against its place among its siblings, and each
 * node's record. NodeAt is checked against that walk in several call orders, after structural
 * changes, on bad indexes, and on a chain deep enough that recursion per level would not do.
 */
#include "catalogue/catalogue_tree.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "catalogue_outline.h"
#include "common/error.h"

namespace tl::catalogue {
namespace {

using test::build;
using test::find;
using test::outline;

// Pre-order as NextNode gives it, independent of NodeAt.
std::vector<TSectionNode *> preOrder(TCatalogueTree &tree)
{
    std::vector<TSectionNode *> nodes;
    // The walk starts at the first top-level node and follows NextNode until it gives null, so an
    // empty tree gives an empty vector and the order never depends on NodeAt.
    TSectionNode *node = tree.topLevel().empty() ? nullptr : tree.topLevel().front().get();
    for (; node; node = TCatalogueTree::NextNode(node))
        nodes.push_back(node);
    return nodes;
}

// Every node's index is its place among its siblings, whatever changed the tree.
void expectIndexesArePlaces(const TCatalogueTree &tree)
{
    // An explicit stack of sibling lists visits every list without recursion; the order of
    // visiting does not matter because each check only compares a node with its own list.
    std::vector<const std::vector<std::unique_ptr<TSectionNode>> *> lists{&tree.topLevel()};
    while (!lists.empty()) {
        const auto &list = *lists.back();
        lists.pop_back();
        for (size_t i = 0; i < list.size(); ++i) {
            // The label is streamed so that a failure names the node whose index is wrong.
            EXPECT_EQ(list[i]->index(), static_cast<int>(i)) << list[i]->label;
            lists.push_back(&list[i]->children());
        }
    }
}

// Turns NodeAt's outcome into a string: the message of a thrown Error, or "no error" when it
// returns, so tests can compare failures directly.
std::string nodeAtError(TCatalogueTree &tree, int index)
{
    try {
        tree.NodeAt(index);
    } catch (const Error &e) {
        return e.what();
    }
    return "no error";
}

// Seven nodes in pre-order: A=0, A1=1, A1a=2, A2=3, B=4, B1=5, C=6; A1a is the only node at level
// 2.
const char *const sample = "A|.A1|..A1a|.A2|B|.B1|C";

TEST(CatalogueTree, AddSectionAndSubsectionPlaceTheNewNode)
{
    struct Case {
        const char *start;
        const char *at; // label of the anchor or parent; "" for none
        bool subsection;
        const char *expected;
    };
    const Case cases[] = {
        {"", "", false, "X"},
        {"", "", true, "X"},
        {sample, "", false, "A|.A1|..A1a|.A2|B|.B1|C|X"},
        {sample, "", true, "A|.A1|..A1a|.A2|B|.B1|C|X"},
        // after the last of the anchor's siblings, not directly after the anchor
        {sample, "A1", false, "A|.A1|..A1a|.A2|.X|B|.B1|C"},
        {sample, "A", false, "A|.A1|..A1a|.A2|B|.B1|C|X"},
        {sample, "A1a", false, "A|.A1|..A1a|..X|.A2|B|.B1|C"},
        {sample, "A", true, "A|.A1|..A1a|.A2|.X|B|.B1|C"},
        {sample, "A1", true, "A|.A1|..A1a|..X|.A2|B|.B1|C"},
        {sample, "C", true, "A|.A1|..A1a|.A2|B|.B1|C|.X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.start) + " at " + c.at);
        TCatalogueTree tree;
        build(tree, c.start);
        // An empty label means no anchor or parent, so the call gets nullptr.
        TSectionNode *at = *c.at ? find(tree, c.at) : nullptr;
        // With an anchor, AddSection puts the node after the last of the anchor's siblings;
        // AddSubsection makes it the parent's last child. With nullptr, both add at the end of the
        // top level. For example, anchor A1 gives "...A2|.X", with X after A2 under A.
        TSectionNode *made = c.subsection ? tree.AddSubsection(at, "X") : tree.AddSection(at, "X");
        EXPECT_EQ(outline(tree), c.expected);
        // A new section is expected to carry its own record, named like the label and holding no
        // entries.
        ASSERT_NE(made->record(), nullptr);
        EXPECT_EQ(made->label, "X");
        EXPECT_EQ(made->record()->name, "X");
        EXPECT_EQ(EntryCount(*made->record()), 0);
        // NodeCount must agree with the number of nodes reached by NextNode, so the count is kept
        // up to date on insertion.
        EXPECT_EQ(tree.NodeCount(), static_cast<int>(preOrder(tree).size()));
        expectIndexesArePlaces(tree);
    }
}

TEST(CatalogueTree, FirstSectionOfAnEmptyTree)
{
    TCatalogueTree tree;
    // An empty label is accepted; the single node is both index 0 and the last node of the walk.
    TSectionNode *node = tree.AddSection(nullptr, "");
    EXPECT_EQ(tree.NodeCount(), 1);
    EXPECT_EQ(tree.NodeAt(0), node);
    EXPECT_EQ(TCatalogueTree::Level(node), 0);
    EXPECT_EQ(node->label, "");
    EXPECT_EQ(node->record()->name, "");
    EXPECT_EQ(TCatalogueTree::NextNode(node), nullptr);
}

TEST(CatalogueTree, NodeAtAnswersInAnyOrder)
{
    TCatalogueTree tree;
    // Twelve nodes, up to four levels deep, so consecutive indexes often cross several levels.
    build(tree, "A|.A1|..A1a|...A1a1|.A2|B|.B1|..B1a|C|.C1|.C2|..C2a");
    const std::vector<TSectionNode *> nodes = preOrder(tree);
    const int n = static_cast<int>(nodes.size());
    ASSERT_EQ(tree.NodeCount(), n);

    // The three orders are forward, backward, and a mixed one with repeats and jumps. NodeAt must
    // answer correctly whatever index the previous call asked for.
    std::vector<std::vector<int>> orders(3);
    for (int i = 0; i < n; ++i) {
        orders[0].push_back(i);
        orders[1].push_back(n - 1 - i);
    }
    orders[2] = {5, 5, 6, 4, 3, 2, 9, 10, 0, 11, 1, 7, 8, 7, 6};
    for (const std::vector<int> &order : orders)
        for (int index : order)
            EXPECT_EQ(tree.NodeAt(index), nodes[static_cast<size_t>(index)]) << index;
}

TEST(CatalogueTree, NodeAtOutsideTheTreeIsInvalidIndex)
{
    TCatalogueTree empty;
    // An empty tree has no index 0, so even the smallest index fails.
    EXPECT_EQ(nodeAtError(empty, 0), "Invalid index");

    TCatalogueTree tree;
    build(tree, sample);
    // -1 is below the range and 7 is the first index past the sample's seven nodes; 8 and 1000000
    // lie further out.
    for (int index : {-1, 7, 8, 1000000})
        EXPECT_EQ(nodeAtError(tree, index), "Invalid index") << index;
    // A failed lookup must leave the tree unchanged.
    EXPECT_EQ(outline(tree), sample);
}

// Every change of the structure must forget the remembered position: asking again for the
// remembered index and its neighbours then gives the nodes now at those indexes.
TEST(CatalogueTree, StructuralChangesForgetTheRememberedPosition)
{
    struct Case {
        const char *name;
        std::function<void(TCatalogueTree &)> change;
    };
    // Each change alters the structure differently: appending under A1, adding after A1a's
    // siblings, deleting A1 with its child, moving C before A1, and clearing followed by a
    // different tree.
    const Case cases[] = {
        {"append", [](TCatalogueTree &t) { t.AppendNode(find(t, "A1"), "N"); }},
        {"add section", [](TCatalogueTree &t) { t.AddSection(find(t, "A1a"), "N"); }},
        {"delete", [](TCatalogueTree &t) { t.DeleteSection(find(t, "A1")); }},
        {"move",
         [](TCatalogueTree &t) {
             t.MoveSection(find(t, "C"), find(t, "A1"), TMoveMode::mmBefore);
         }},
        {"clear and rebuild",
         [](TCatalogueTree &t) {
             t.Clear();
             build(t, "X|Y|.Z|W|V");
         }},
    };
    for (const Case &c : cases) {
        for (int remembered : {1, 2, 3}) {
            SCOPED_TRACE(std::string(c.name) + " after NodeAt(" + std::to_string(remembered) + ")");
            TCatalogueTree tree;
            build(tree, sample);
            // This call sets the position that the change must then invalidate.
            tree.NodeAt(remembered);
            c.change(tree);
            const std::vector<TSectionNode *> nodes = preOrder(tree);
            // The smallest changed tree has five nodes (after deleting A1, or after the rebuild),
            // so indexes 0 to 4 stay inside nodes.
            for (int index : {remembered, remembered + 1, remembered - 1})
                EXPECT_EQ(tree.NodeAt(index), nodes[static_cast<size_t>(index)]);
        }
    }
}

TEST(CatalogueTree, NextNodeAndLevel)
{
    TCatalogueTree tree;
    build(tree, "A|.A1|..A1a|...A1a1|B");
    EXPECT_EQ(TCatalogueTree::NextNode(find(tree, "A")), find(tree, "A1"));
    // climbs several ancestors to the next top-level node
    EXPECT_EQ(TCatalogueTree::NextNode(find(tree, "A1a1")), find(tree, "B"));
    EXPECT_EQ(TCatalogueTree::NextNode(find(tree, "B")), nullptr);
    // Level counts ancestors: A1a1 lies under A1a, A1 and A, which gives 3.
    EXPECT_EQ(TCatalogueTree::Level(find(tree, "A1a1")), 3);
    EXPECT_EQ(TCatalogueTree::Level(find(tree, "B")), 0);
}

TEST(CatalogueTree, AppendNodeMakesNodesWithoutRecords)
{
    TCatalogueTree tree;
    // AppendNode adds a last child of the given parent, or a last top-level node for nullptr; B
    // therefore follows A's subtree in the outline.
    TSectionNode *a = tree.AppendNode(nullptr, "A");
    TSectionNode *c = tree.AppendNode(a, "C");
    tree.AppendNode(nullptr, "B");
    EXPECT_EQ(outline(tree), "A|.C|B");
    // Unlike AddSection, AppendNode leaves the node without a record.
    EXPECT_EQ(a->record(), nullptr);
    EXPECT_EQ(c->parent(), a);

    auto record = std::make_unique<TFDB>();
    record->name = "named";
    // AttachRecord takes ownership of the record through the unique_ptr and hangs it on the node.
    TCatalogueTree::AttachRecord(c, std::move(record));
    EXPECT_EQ(c->record()->name, "named");
}

TEST(CatalogueTree, RenameChangesTheLabelOnly)
{
    TCatalogueTree tree;
    TSectionNode *node = tree.AddSection(nullptr, "Old");
    TCatalogueTree::RenameSection(node, "New");
    EXPECT_EQ(node->label, "New");
    // Renaming leaves the record's name as it was at creation, so label and record name can differ
    // from then on.
    EXPECT_EQ(node->record()->name, "Old");
}

TEST(CatalogueTree, DeleteSectionRemovesTheSubtree)
{
    struct Case {
        const char *node;
        const char *expected;
    };
    const Case cases[] = {
        {"A", "B|.B1|C"},
        {"A1", "A|.A2|B|.B1|C"},
        {"A1a", "A|.A1|.A2|B|.B1|C"},
        {"C", "A|.A1|..A1a|.A2|B|.B1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        TCatalogueTree tree;
        build(tree, sample);
        // Index 6 is C, the last node, so every case either shifts that index or deletes the node
        // at it.
        tree.NodeAt(6);
        tree.DeleteSection(find(tree, c.node));
        EXPECT_EQ(outline(tree), c.expected);
        EXPECT_EQ(tree.NodeCount(), static_cast<int>(preOrder(tree).size()));
        for (TSectionNode *node : preOrder(tree))
            EXPECT_EQ(node->record()->name, node->label);
        expectIndexesArePlaces(tree);
    }
}

TEST(CatalogueTree, MoveSection)
{
    using enum TMoveMode;
    struct Case {
        const char *node;
        const char *target; // "" for none
        TMoveMode mode;
        const char *expected;
    };
    // Marks the cases where the move must leave the sample exactly as it was.
    const char *const same = sample;
    // mmLastChild appends to the target's children, mmLastSibling appends to the end of the
    // target's sibling list (or of the top level with no target), and mmBefore inserts just before
    // the target. For example, B1 as last sibling of A1 becomes A's last child, after A2.
    const Case cases[] = {
        // onto its own subtree or itself: nothing changes, whatever the mode
        {"A", "A1a", mmLastChild, same},
        {"A", "A1", mmLastSibling, same},
        {"A", "A2", mmBefore, same},
        {"A1", "A1", mmLastChild, same},
        {"A1", "A1", mmLastSibling, same},
        {"A1", "A1", mmBefore, same},
        // last child
        {"A1", "B", mmLastChild, "A|.A2|B|.B1|.A1|..A1a|C"},
        {"C", "A1a", mmLastChild, "A|.A1|..A1a|...C|.A2|B|.B1"},
        {"A1a", "A", mmLastChild, "A|.A1|.A2|.A1a|B|.B1|C"},
        // last sibling
        {"A1", "", mmLastSibling, "A|.A2|B|.B1|C|A1|.A1a"},
        {"A", "C", mmLastSibling, "B|.B1|C|A|.A1|..A1a|.A2"},
        {"B1", "A1", mmLastSibling, "A|.A1|..A1a|.A2|.B1|B|C"},
        {"C", "B", mmLastSibling, same},
        // before
        {"A2", "A1", mmBefore, "A|.A2|.A1|..A1a|B|.B1|C"},
        {"C", "A", mmBefore, "C|A|.A1|..A1a|.A2|B|.B1"},
        {"A", "C", mmBefore, "B|.B1|A|.A1|..A1a|.A2|C"},
        {"B1", "A1a", mmBefore, "A|.A1|..B1|..A1a|.A2|B|C"},
        {"A1", "A2", mmBefore, same}, // already directly before
        {"B", "C", mmBefore, same},
        // the modes that need a target, without one
        {"B1", "", mmLastChild, same},
        {"B1", "", mmBefore, same},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.node) + " -> " + c.target + " mode " +
                     std::to_string(static_cast<int>(c.mode)));
        TCatalogueTree tree;
        build(tree, sample);
        // Index 3 is A2, which several moves relocate.
        tree.NodeAt(3);
        tree.MoveSection(find(tree, c.node), *c.target ? find(tree, c.target) : nullptr, c.mode);
        EXPECT_EQ(outline(tree), c.expected);
        // A move neither adds nor removes nodes, so all seven remain.
        EXPECT_EQ(tree.NodeCount(), 7);
        for (TSectionNode *node : preOrder(tree)) {
            ASSERT_NE(node->record(), nullptr);
            EXPECT_EQ(node->record()->name, node->label);
            // Every child's parent pointer must lead back to the node that lists it, so relinking
            // updates both directions.
            for (const auto &child : node->children())
                EXPECT_EQ(child->parent(), node);
        }
        expectIndexesArePlaces(tree);
    }
}

TEST(CatalogueTree, MovedSectionKeepsItsRecordAndEntries)
{
    TCatalogueTree tree;
    build(tree, sample);
    TSectionNode *a1 = find(tree, "A1");
    TFDB *record = a1->record();
    AddEntry(*record, {"n", "k", "p"});
    // The move must carry the record itself, not a copy, so the pointer and its entry survive.
    tree.MoveSection(a1, find(tree, "C"), TMoveMode::mmLastChild);
    EXPECT_EQ(a1->record(), record);
    EXPECT_EQ(EntryAt(*record, 0), (CatalogueEntry{"n", "k", "p"}));
}

TEST(CatalogueTree, ClearEmptiesTheTree)
{
    TCatalogueTree tree;
    build(tree, sample);
    // A position is set before Clear so that the later NodeAt(0) cannot be answered from it.
    tree.NodeAt(4);
    tree.Clear();
    EXPECT_EQ(tree.NodeCount(), 0);
    EXPECT_TRUE(tree.topLevel().empty());
    EXPECT_EQ(nodeAtError(tree, 0), "Invalid index");
    // The tree accepts new nodes after Clear.
    build(tree, "X");
    EXPECT_EQ(outline(tree), "X");
}

// A tree file can nest sections as deep as it has lines; releasing such a tree must not
// need a call-stack frame per level.
TEST(CatalogueTree, VeryDeepTreesAreReleased)
{
    constexpr int depth = 300000;
    // Each AppendNode takes the previous node as parent, giving a single chain with one level per
    // node; this build shadows test::build.
    auto build = [](TCatalogueTree &tree) {
        TSectionNode *node = nullptr;
        for (int i = 0; i < depth; ++i)
            node = tree.AppendNode(node, "x");
        return node;
    };
    {
        TCatalogueTree tree;
        TSectionNode *last = build(tree);
        // In a chain, the pre-order index equals the depth, so the deepest node is at depth - 1.
        EXPECT_EQ(tree.NodeAt(depth - 1), last);
        EXPECT_EQ(tree.NodeAt(depth - 2), last->parent());
    }
    TCatalogueTree tree;
    build(tree);
    // Index 1 is the root's only child, so deleting it releases every node but the root, leaving
    // 1.
    tree.DeleteSection(tree.NodeAt(1));
    EXPECT_EQ(tree.NodeCount(), 1);
    // The first AppendNode gets nullptr, so a fresh chain starts at the top level beside the old
    // root; Clear must then release all of it.
    build(tree);
    tree.Clear();
    EXPECT_EQ(tree.NodeCount(), 0);
}

} // namespace
} // namespace tl::catalogue
