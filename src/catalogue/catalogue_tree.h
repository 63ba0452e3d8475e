#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/fdb.h"

namespace tl::catalogue {

class TCatalogueTree;

// One section of the catalogue: its label, its record (missing only on nodes read from a
// tree file without a matching record) and its children.
class TSectionNode {
public:
    explicit TSectionNode(std::string label) : label(std::move(label)) {}
    ~TSectionNode(); // releases even a very deep subtree without recursion
    TSectionNode(const TSectionNode &) = delete;
    TSectionNode &operator=(const TSectionNode &) = delete;

    std::string label;

    TFDB *record() const { return record_.get(); }
    TSectionNode *parent() const { return parent_; }
    // Its place among its siblings (among the top-level nodes for a top-level node), from 0.
    int index() const { return static_cast<int>(index_); }
    const std::vector<std::unique_ptr<TSectionNode>> &children() const { return children_; }
    bool hasChildren() const { return !children_.empty(); }

private:
    friend class TCatalogueTree;
    std::unique_ptr<TFDB> record_;
    TSectionNode *parent_ = nullptr;
    std::vector<std::unique_ptr<TSectionNode>> children_;
    TCatalogueTree *tree_ = nullptr; // the tree that holds it, for its top-level siblings
    size_t index_ = 0;               // its position among its siblings
};

enum class TMoveMode { mmLastChild, mmLastSibling, mmBefore };

// An ordered forest of sections. Owns its nodes; keeps its node count and remembers the
// last NodeAt answer so that walking 0, 1, 2, ... costs one pre-order step each.
class TCatalogueTree {
public:
    TCatalogueTree() = default;
    ~TCatalogueTree();
    TCatalogueTree(const TCatalogueTree &) = delete;
    TCatalogueTree &operator=(const TCatalogueTree &) = delete;

    int NodeCount() const { return count_; }
    TSectionNode *NodeAt(int index); // "Invalid index" outside 0..NodeCount-1
    static TSectionNode *NextNode(const TSectionNode *node);
    static int Level(const TSectionNode *node);
    TSectionNode *AppendNode(TSectionNode *parent, std::string label);
    static void AttachRecord(TSectionNode *node, std::unique_ptr<TFDB> record);
    void Clear();

    const std::vector<std::unique_ptr<TSectionNode>> &topLevel() const { return roots_; }

    // Section operations.
    TSectionNode *AddSection(TSectionNode *anchor, const std::string &text);
    TSectionNode *AddSubsection(TSectionNode *parent, const std::string &text);
    static void RenameSection(TSectionNode *node, const std::string &text);
    void DeleteSection(TSectionNode *node);
    void MoveSection(TSectionNode *node, TSectionNode *target, TMoveMode mode);

private:
    static std::vector<std::unique_ptr<TSectionNode>> &siblingsOf(const TSectionNode *node);
    static std::unique_ptr<TSectionNode> detach(TSectionNode *node);
    static TSectionNode *PrevNode(const TSectionNode *node);
    static void renumber(std::vector<std::unique_ptr<TSectionNode>> &list, size_t from);
    void forget()
    {
        rememberedNode_ = nullptr;
        rememberedIndex_ = -1;
    }

    std::vector<std::unique_ptr<TSectionNode>> roots_;
    int count_ = 0;
    TSectionNode *rememberedNode_ = nullptr;
    int rememberedIndex_ = -1;
};

} // namespace tl::catalogue
