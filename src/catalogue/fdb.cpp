#include "catalogue/fdb.h"

#include "common/error.h"
#include "common/messages.h"

namespace tl::catalogue {

namespace {

// Lists of one record can differ in length only when they were read from mismatched files.
// Entry i then exists only where every list holds index i.
void checkEntry(const TFDB &record, int index)
{
    for (const LineList *list : {&record.fnames, &record.fkeys, &record.fpaths})
        if (index < 0 || index >= list->count())
            throw Error(msg::listIndexOutOfBounds(index));
}

// Puts text at index `at` of the list, filling a gap before it with empty texts and keeping
// any texts at and after it behind the new one.
void placeAt(LineList &list, int at, std::string text)
{
    while (list.count() < at)
        list.append(std::string());
    if (list.count() == at) {
        list.append(std::move(text));
        return;
    }
    LineList placed;
    int i = 0;
    for (const std::string &line : list) {
        if (i++ == at)
            placed.append(text);
        placed.append(line);
    }
    list = std::move(placed);
}

} // namespace

int EntryCount(const TFDB &record)
{
    return record.fnames.count();
}

CatalogueEntry EntryAt(const TFDB &record, int index)
{
    checkEntry(record, index);
    return {record.fnames.at(index), record.fkeys.at(index), record.fpaths.at(index)};
}

void AddEntry(TFDB &record, const CatalogueEntry &entry)
{
    // The new entry takes index EntryCount in all three lists, so that its three texts stay
    // together even in a record whose lists differ in length.
    const int at = EntryCount(record);
    record.fnames.append(entry.name);
    placeAt(record.fkeys, at, entry.key);
    placeAt(record.fpaths, at, entry.path);
}

void ChangeEntry(TFDB &record, int index, const CatalogueEntry &entry)
{
    checkEntry(record, index);
    record.fnames.replace(index, entry.name);
    record.fkeys.replace(index, entry.key);
    record.fpaths.replace(index, entry.path);
}

void DeleteEntry(TFDB &record, int index)
{
    // An entry counts by its name; whatever part of it the other lists hold goes with it, so
    // that a damaged entry can still be removed and later entries stay aligned.
    record.fnames.remove(index);
    if (index < record.fkeys.count())
        record.fkeys.remove(index);
    if (index < record.fpaths.count())
        record.fpaths.remove(index);
}

} // namespace tl::catalogue
