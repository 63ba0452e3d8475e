#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/catalogue_tree.h"

namespace tl::test {
using namespace tl::catalogue;

// A tree written as "A|.C|B": one item per node in pre-order, a dot per level.
inline std::string outline(TCatalogueTree &tree)
{
    std::string text;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const TSectionNode *node = tree.NodeAt(i);
        if (i > 0)
            text += '|';
        text.append(static_cast<size_t>(TCatalogueTree::Level(node)), '.');
        text += node->label;
    }
    return text;
}

// Builds a tree from an outline; every section's record is named after its label.
inline void build(TCatalogueTree &tree, const std::string &outlineText)
{
    std::vector<TSectionNode *> path;
    size_t pos = 0;
    while (pos <= outlineText.size() && !outlineText.empty()) {
        size_t end = outlineText.find('|', pos);
        if (end == std::string::npos)
            end = outlineText.size();
        std::string item = outlineText.substr(pos, end - pos);
        const size_t level = std::min(item.find_first_not_of('.'), item.size());
        path.resize(level);
        path.push_back(tree.AddSubsection(level ? path[level - 1] : nullptr, item.substr(level)));
        pos = end + 1;
    }
}

// The section with that label (the first in pre-order).
inline TSectionNode *find(TCatalogueTree &tree, const std::string &label)
{
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (tree.NodeAt(i)->label == label)
            return tree.NodeAt(i);
    return nullptr;
}

} // namespace tl::test
