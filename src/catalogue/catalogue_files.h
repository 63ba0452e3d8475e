#pragma once

#include <string>

namespace tl::catalogue {

class TCatalogueTree;

// The catalogue's two files in a data folder, "tlrecs.tdb" and "tltree.trc", saved and
// loaded as one pair.
//
// Both functions take the folder with or without its closing "/", and add it when it is
// missing. They lock the pair as one, shared to load and exclusive to save; another
// program's lock is waited for a short while, never for ever, after which they fail saying
// that the catalogue is in use, having changed nothing. Before anything else both end what
// a save stopped half-way (a crash, a kill) left behind, finishing it or undoing it, so
// that a load always sees one catalogue whole, the one before that save or the one after.
// Failures are thrown as tl::Error with the message to show.

// Writes the tree to the two files, or to the files that symbolic links at their names
// lead to (the links stay links). Texts the files cannot keep are refused before any file
// is touched, and so are files the user may not write. Either both files are replaced or,
// on any failure, both stay as they were; only on a file system that cannot give a file a
// second name, a failure after the new records took their name leaves the new pair to be
// finished by the next load or save.
void SaveDB(TCatalogueTree &tree, std::string dataDir);

// Replaces the tree's contents by what the two files hold. The tree stays as it was when
// the catalogue is in use or the tree file cannot be opened. Memory follows the catalogue,
// never the size a file claims.
void LoadDB(TCatalogueTree &tree, std::string dataDir);

} // namespace tl::catalogue
