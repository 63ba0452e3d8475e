/*
 * Tests the section record, which keeps each entry's name, key and path at one index in three
 * parallel lists. The tests expect out-of-range indexes to throw Error with "List index out of
 * bounds (i)" and to leave the record unchanged. Records whose lists differ in length are checked
 * to show that the count follows the names list, that reads and changes need every list to reach
 * the index, and that the remaining entries stay aligned.
 */
#include "catalogue/fdb.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "common/error.h"

namespace tl::catalogue {
namespace {

// Builds a record with the fixed name "S" from the three lists as given, including lists of
// unequal length.
TFDB recordOf(LineList names, LineList keys, LineList paths)
{
    TFDB record;
    record.name = "S";
    record.fnames = std::move(names);
    record.fkeys = std::move(keys);
    record.fpaths = std::move(paths);
    return record;
}

// Compares the name and all three lists, so a change to any one of them is caught.
bool sameRecord(const TFDB &a, const TFDB &b)
{
    return a.name == b.name && a.fnames == b.fnames && a.fkeys == b.fkeys && a.fpaths == b.fpaths;
}

TEST(SectionRecord, EntriesKeepTheirOrderAndDuplicates)
{
    TFDB record;
    AddEntry(record, {"n", "k", "p"});
    AddEntry(record, {"n", "k", "p"});
    // Duplicate entries and an all-empty entry each count as entries of their own.
    AddEntry(record, {"", "", ""});
    EXPECT_EQ(EntryCount(record), 3);
    EXPECT_EQ(EntryAt(record, 1), (CatalogueEntry{"n", "k", "p"}));
    EXPECT_EQ(EntryAt(record, 2), (CatalogueEntry{"", "", ""}));

    // Only index 1 changes; entry 0 is checked to stay as it was.
    ChangeEntry(record, 1, {"n2", "k2", "p2"});
    EXPECT_EQ(EntryAt(record, 1), (CatalogueEntry{"n2", "k2", "p2"}));
    EXPECT_EQ(EntryAt(record, 0), (CatalogueEntry{"n", "k", "p"}));
}

TEST(SectionRecord, DeletingEntryZeroMovesTheOthersDown)
{
    TFDB record = recordOf({"a", "b", "c"}, {"ka", "kb", "kc"}, {"pa", "pb", "pc"});
    DeleteEntry(record, 0);
    EXPECT_TRUE(sameRecord(record, recordOf({"b", "c"}, {"kb", "kc"}, {"pb", "pc"})));
}

struct Operation {
    const char *name;
    std::function<void(TFDB &, int)> run;
};

// Puts the three operations that take an index in one table, so each gets the same out-of-range
// checks.
const Operation indexedOperations[] = {
    {"EntryAt", [](TFDB &r, int i) { EntryAt(r, i); }},
    {"ChangeEntry",
     [](TFDB &r, int i) {
         ChangeEntry(r, i, {"x", "y", "z"});
     }},
    {"DeleteEntry", [](TFDB &r, int i) { DeleteEntry(r, i); }},
};

// Returns the message of the Error an operation throws, or "no error" when it returns.
std::string errorOf(const Operation &op, TFDB &record, int index)
{
    try {
        op.run(record, index);
    } catch (const Error &e) {
        return e.what();
    }
    return "no error";
}

TEST(SectionRecord, IndexOutsideTheEntriesLeavesTheRecordUnchanged)
{
    for (const Operation &op : indexedOperations) {
        // With two entries, -1 is below the range, 2 is one past it and 7 is further out; the
        // message must carry the index as given.
        for (int index : {-1, 2, 7}) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(index));
            TFDB record = recordOf({"a", "b"}, {"ka", "kb"}, {"pa", "pb"});
            const TFDB before = recordOf({"a", "b"}, {"ka", "kb"}, {"pa", "pb"});
            EXPECT_EQ(errorOf(op, record, index),
                      "List index out of bounds (" + std::to_string(index) + ")");
            EXPECT_TRUE(sameRecord(record, before));
        }
    }
}

// Lists of different lengths come only from mismatched files; nothing may be read outside a
// list, a refused operation changes nothing, and the entries that remain stay aligned.
TEST(SectionRecord, ListsOfDifferentLengths)
{
    const auto damaged = [] { return recordOf({"a", "b", "c"}, {"ka"}, {"pa", "pb", "pc", "pd"}); };
    // The count is 3, the length of the names list, not 1 for keys or 4 for paths.
    EXPECT_EQ(EntryCount(damaged()), 3);

    struct Case {
        const char *operation;
        int index;
        const char *error; // "" when it succeeds
        TFDB after;
    };
    // EntryAt(1) and ChangeEntry(2) fail because the keys list is too short. DeleteEntry(1)
    // removes b and pb but finds no key at 1. DeleteEntry(3) fails although paths has an index 3,
    // because only three names exist.
    const Case cases[] = {
        {"EntryAt", 0, "", damaged()},
        {"EntryAt", 1, "List index out of bounds (1)", damaged()},
        {"ChangeEntry", 0, "", recordOf({"x", "b", "c"}, {"y"}, {"z", "pb", "pc", "pd"})},
        {"ChangeEntry", 2, "List index out of bounds (2)", damaged()},
        {"DeleteEntry", 1, "", recordOf({"a", "c"}, {"ka"}, {"pa", "pc", "pd"})},
        {"DeleteEntry", 0, "", recordOf({"b", "c"}, {}, {"pb", "pc", "pd"})},
        {"DeleteEntry", 3, "List index out of bounds (3)", damaged()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.index));
        for (const Operation &op : indexedOperations) {
            // Runs only the table operation named by the case.
            if (std::string(op.name) != c.operation)
                continue;
            TFDB record = damaged();
            const std::string error = errorOf(op, record, c.index);
            EXPECT_EQ(error, *c.error ? c.error : "no error");
            EXPECT_TRUE(sameRecord(record, c.after));
        }
    }

    // A new entry keeps its three texts at one index; the gaps before it read as empty.
    TFDB record = damaged();
    // The new entry lands at index 3, the names count: keys are padded with two empty texts before
    // "k", and "p" goes in at index 3 ahead of "pd".
    AddEntry(record, {"n", "k", "p"});
    EXPECT_TRUE(sameRecord(record, recordOf({"a", "b", "c", "n"}, {"ka", "", "", "k"},
                                            {"pa", "pb", "pc", "p", "pd"})));
    EXPECT_EQ(EntryAt(record, 3), (CatalogueEntry{"n", "k", "p"}));
    // Entry 1 reads its missing key as empty.
    EXPECT_EQ(EntryAt(record, 1), (CatalogueEntry{"b", "", "pb"}));
}

} // namespace
} // namespace tl::catalogue
