#pragma once

#include <string>

namespace tl::catalogue {

class TCatalogueTree;

// The data folder that holds the catalogue's two files, "tlrecs.tdb" and "tltree.trc". A
// plain value that never changes once made: the program makes it once, at start-up, from the
// working directory, and hands it to the windows that read or write the catalogue, so that a
// later change of the working directory (a file dialog may make one) never moves it.
class CatalogueFolder {
public:
    // The folder at `path`; a closing "/" is added when the path does not end in one.
    explicit CatalogueFolder(std::string path);
    // The process's working directory at this moment; "/" when it cannot be read.
    static CatalogueFolder workingDirectory();

    // The folder with its closing "/": a file name appended to it names a file inside.
    const std::string &path() const { return path_; }
    std::string recordsFile() const;
    std::string treeFile() const;

    // Whether the records file is there as a regular file (or a link to one). The commands
    // that show a catalogue window load the catalogue only then, and take the tree file to
    // be there with it.
    bool recordsFileExists() const;

    // SaveDB and LoadDB (catalogue_files.h) on this folder's pair, with their failures.
    void SaveDB(TCatalogueTree &tree) const;
    void LoadDB(TCatalogueTree &tree) const;

private:
    std::string path_;
};

} // namespace tl::catalogue
