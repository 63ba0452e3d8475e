#pragma once

#include <string>

namespace tl {

class TCatalogueTree;

// Both take the data folder with or without its closing "/", and add it when it is missing.

// Writes the tree to dataDir + "tlrecs.tdb" and dataDir + "tltree.trc". Either both files
// are replaced or, on any failure, both stay as they were.
void SaveDB(TCatalogueTree &tree, std::string dataDir);

// Replaces the tree's contents by what the two files in dataDir hold.
void LoadDB(TCatalogueTree &tree, std::string dataDir);

} // namespace tl
