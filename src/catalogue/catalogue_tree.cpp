/*
 * Keeps an ordered forest of sections, each node owned through a unique_ptr in its parent's
 * children_ or in roots_. Every node knows its parent, its tree and its index among its siblings;
 * renumber runs after each erase or insert so that index_ always matches the node's vector
 * position. count_ follows every append, delete and clear. NodeAt walks the nodes in pre-order
 * from the last answer it gave, and every change to the shape of the tree calls forget so that the
 * remembered pair never points at a stale place.
 */
#include "catalogue/catalogue_tree.h"

#include <cassert>

#include "common/error.h"
#include "common/messages.h"

namespace tl::catalogue {

namespace {

using NodeList = std::vector<std::unique_ptr<TSectionNode>>;

// Counts the node and all its descendants with an explicit stack, so a deep subtree does not
// deepen the call stack.
int subtreeSize(const TSectionNode *node)
{
    int size = 0;
    std::vector<const TSectionNode *> pending{node};
    while (!pending.empty()) {
        const TSectionNode *n = pending.back();
        pending.pop_back();
        ++size;
        for (const auto &child : n->children())
            pending.push_back(child.get());
    }
    return size;
}

bool isAncestor(const TSectionNode *ancestor, const TSectionNode *node)
{
    for (const TSectionNode *p = node->parent(); p; p = p->parent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

TSectionNode::~TSectionNode()
{
    // Each node is destroyed only after its children were taken from it, so the depth of the
    // tree never becomes the depth of the call stack.
    NodeList pending = std::move(children_);
    while (!pending.empty()) {
        std::unique_ptr<TSectionNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto &child : node->children_)
            pending.push_back(std::move(child));
        // The moved-from slots are null; clearing them lets this node be destroyed with no
        // children, so its own destructor does no further work.
        node->children_.clear();
    }
}

TCatalogueTree::~TCatalogueTree() = default;

NodeList &TCatalogueTree::siblingsOf(const TSectionNode *node)
{
    return node->parent_ ? node->parent_->children_ : node->tree_->roots_;
}

// Takes the node and its subtree out of its list; the caller owns them from then on.
std::unique_ptr<TSectionNode> TCatalogueTree::detach(TSectionNode *node)
{
    NodeList &siblings = siblingsOf(node);
    const size_t at = node->index_;
    std::unique_ptr<TSectionNode> taken = std::move(siblings[at]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(at));
    renumber(siblings, at);
    return taken;
}

void TCatalogueTree::renumber(NodeList &list, size_t from)
{
    for (size_t i = from; i < list.size(); ++i)
        list[i]->index_ = i;
}

TSectionNode *TCatalogueTree::NodeAt(int index)
{
    if (index < 0 || index >= count_)
        throw Error(std::string(msg::invalidIndex));
    TSectionNode *node = nullptr;
    // Reuses the last answer when possible. For example, with index 5 remembered, asking for 5
    // returns at once, 4 takes one PrevNode step, and 8 takes three NextNode steps from node 5.
    if (rememberedNode_ && index == rememberedIndex_) {
        node = rememberedNode_;
    } else if (rememberedNode_ && index == rememberedIndex_ - 1) {
        node = PrevNode(rememberedNode_);
    } else {
        // An index before the remembered one, other than the one just before it, restarts from the
        // first top-level node; index below count_ means at least one node exists.
        int at = 0;
        node = roots_.front().get();
        if (rememberedNode_ && index > rememberedIndex_) {
            at = rememberedIndex_;
            node = rememberedNode_;
        }
        for (; node && at < index; ++at)
            node = NextNode(node);
    }
    if (!node)
        throw Error(std::string(msg::invalidIndex));
    rememberedNode_ = node;
    rememberedIndex_ = index;
    return node;
}

TSectionNode *TCatalogueTree::NextNode(const TSectionNode *node)
{
    if (!node)
        return nullptr;
    if (!node->children_.empty())
        return node->children_.front().get();
    // With no children, the next node is the next sibling of the nearest node, climbing from this
    // one through its ancestors, that has one; past the last node of the last top-level node the
    // result is null.
    for (const TSectionNode *n = node; n; n = n->parent_) {
        const NodeList *siblings =
            n->parent_ ? &n->parent_->children_ : (n->tree_ ? &n->tree_->roots_ : nullptr);
        if (siblings && n->index_ + 1 < siblings->size())
            return (*siblings)[n->index_ + 1].get();
    }
    return nullptr;
}

TSectionNode *TCatalogueTree::PrevNode(const TSectionNode *node)
{
    // A first child is preceded by its parent; a first top-level node has no parent, so the result
    // is null.
    if (node->index_ == 0)
        return node->parent_;
    TSectionNode *prev = siblingsOf(node)[node->index_ - 1].get();
    // Otherwise the previous node is the deepest last descendant of the previous sibling.
    while (!prev->children_.empty())
        prev = prev->children_.back().get();
    return prev;
}

int TCatalogueTree::Level(const TSectionNode *node)
{
    int level = 0;
    for (const TSectionNode *p = node->parent_; p; p = p->parent_)
        ++level;
    return level;
}

TSectionNode *TCatalogueTree::AppendNode(TSectionNode *parent, std::string label)
{
    assert(!parent || parent->tree_ == this);
    NodeList &siblings = parent ? parent->children_ : roots_;
    auto node = std::make_unique<TSectionNode>(std::move(label));
    node->parent_ = parent;
    node->tree_ = this;
    node->index_ = siblings.size();
    siblings.push_back(std::move(node));
    ++count_;
    // A new node shifts the pre-order index of every node after it, so the remembered pair is
    // dropped.
    forget();
    return siblings.back().get();
}

void TCatalogueTree::AttachRecord(TSectionNode *node, std::unique_ptr<TFDB> record)
{
    // Any record the node held before is destroyed.
    node->record_ = std::move(record);
}

void TCatalogueTree::Clear()
{
    forget();
    count_ = 0;
    // The old nodes are moved into a local and freed when it goes out of scope; the clear leaves
    // roots_ certainly empty after the move.
    NodeList nodes = std::move(roots_);
    roots_.clear();
}

TSectionNode *TCatalogueTree::AddSection(TSectionNode *anchor, const std::string &text)
{
    return AddSubsection(anchor ? anchor->parent_ : nullptr, text);
}

TSectionNode *TCatalogueTree::AddSubsection(TSectionNode *parent, const std::string &text)
{
    TSectionNode *node = AppendNode(parent, text);
    auto record = std::make_unique<TFDB>();
    record->name = text;
    AttachRecord(node, std::move(record));
    return node;
}

void TCatalogueTree::RenameSection(TSectionNode *node, const std::string &text)
{
    // Only the label changes; the record's name, set by AddSubsection, stays as it was.
    node->label = text;
}

void TCatalogueTree::DeleteSection(TSectionNode *node)
{
    if (!node)
        return;
    assert(node->tree_ == this);
    // The subtree is counted before it is detached; the unique_ptr that detach returns is
    // discarded, which frees the whole subtree.
    count_ -= subtreeSize(node);
    forget();
    detach(node);
}

void TCatalogueTree::MoveSection(TSectionNode *node, TSectionNode *target, TMoveMode mode)
{
    // Moving a node onto itself or into its own subtree would make a cycle, so nothing happens.
    if (!node || target == node || (target && isAncestor(node, target)))
        return;
    if (!target && mode != TMoveMode::mmLastSibling)
        return; // the other modes name a place relative to a target
    assert(node->tree_ == this && (!target || target->tree_ == this));
    // A node already placed just before its target stays where it is.
    if (mode == TMoveMode::mmBefore && node->parent_ == target->parent_ &&
        node->index_ + 1 == target->index_)
        return;

    // mmLastChild puts the node under the target; the other modes put it beside the target, and a
    // null target with mmLastSibling means the top level.
    TSectionNode *newParent = nullptr;
    if (mode == TMoveMode::mmLastChild)
        newParent = target;
    else if (target)
        newParent = target->parent_;

    forget();
    std::unique_ptr<TSectionNode> moving = detach(node);

    NodeList &to = newParent ? newParent->children_ : roots_;
    // The place is read after detach, so the target's index is already renumbered: with siblings
    // A, B, C, D, moving A before C leaves B0, C1, D2, so A goes in at 1, giving B, A, C, D.
    const size_t place = mode == TMoveMode::mmBefore ? target->index_ : to.size();
    moving->parent_ = newParent;
    to.insert(to.begin() + static_cast<std::ptrdiff_t>(place), std::move(moving));
    renumber(to, place);
}

} // namespace tl::catalogue
