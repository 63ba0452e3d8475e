#pragma once

#include <string>

namespace tl {

class TCatalogueTree;

// Writes the tree to dataDir + "tlrecs.tdb" and dataDir + "tltree.trc". Either both files
// are replaced or, on any failure, both stay as they were.
void SaveDB(TCatalogueTree &tree, const std::string &dataDir);

// Replaces the tree's contents by what the two files in dataDir hold.
void LoadDB(TCatalogueTree &tree, std::string dataDir);

} // namespace tl
