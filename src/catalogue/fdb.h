#pragma once

#include <string>

#include "common/linelist.h"

namespace tl::catalogue {

// A section record: the name given to the section and its entries as three parallel lists.
class TFDB {
public:
    std::string name;
    LineList fnames;
    LineList fkeys;
    LineList fpaths;
};

struct CatalogueEntry {
    std::string name;
    std::string key;
    std::string path;
    bool operator==(const CatalogueEntry &) const = default;
};

// Entry operations. An index outside a list raises "List index out of bounds (%d)".
int EntryCount(const TFDB &record);
CatalogueEntry EntryAt(const TFDB &record, int index);
void AddEntry(TFDB &record, const CatalogueEntry &entry);
void ChangeEntry(TFDB &record, int index, const CatalogueEntry &entry);
void DeleteEntry(TFDB &record, int index);

} // namespace tl::catalogue
