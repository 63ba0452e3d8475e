// Writes the demo catalogue (tlrecs.tdb and tltree.trc) into a directory with the program's
// own SaveDB. Built and run by tools/make-examples.sh.
#include <cstdio>
#include <string>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "common/error.h"

// Takes exactly one argument, the output directory. Exits with 2 on a usage error, 1 when a
// `tl::Error` is thrown, and 0 otherwise.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_demo_catalogue <data-dir>\n");
        return 2;
    }
    std::string dir = argv[1];
    // A missing trailing slash is added, so "out" becomes "out/".
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    try {
        tl::catalogue::TCatalogueTree tree;
        // A null parent makes a top-level section, and the returned node serves as the parent for
        // nested sections.
        tl::catalogue::TSectionNode *handbooks = tree.AddSubsection(nullptr, "Handbooks");
        tl::catalogue::TSectionNode *garden = tree.AddSubsection(handbooks, "Garden");
        // Each entry is three strings added to the record of the section it belongs to.
        tl::catalogue::AddEntry(*garden->record(),
                                {"A small garden handbook", "##", "docs/garden.txt"});
        tl::catalogue::TSectionNode *kitchen = tree.AddSubsection(handbooks, "Kitchen");
        tl::catalogue::AddEntry(*kitchen->record(), {"Kitchen notebook", "@@", "docs/kitchen.txt"});

        tl::catalogue::TSectionNode *stories = tree.AddSubsection(nullptr, "Stories");
        tl::catalogue::AddEntry(*stories->record(),
                                {"The lighthouse keeper's year", "~~", "docs/lighthouse.txt"});

        tl::catalogue::TSectionNode *reference = tree.AddSubsection(nullptr, "Reference");
        tl::catalogue::AddEntry(*reference->record(),
                                {"A country almanac", "==", "docs/almanac.txt"});
        tl::catalogue::TSectionNode *travel = tree.AddSubsection(reference, "Travel");
        tl::catalogue::AddEntry(*travel->record(),
                                {"Traveller's phrases", "\xC2\xA7", "docs/phrases.txt"});
        // A second entry in the Travel record points to the same file as the first.
        tl::catalogue::AddEntry(*travel->record(),
                                {"Traveller's phrases (wrong key)", "#", "docs/phrases.txt"});

        // Inbox is created with no entries.
        tree.AddSubsection(nullptr, "Inbox");
        // The whole tree is saved in one call after it is built, and any `tl::Error` thrown while
        // building or saving is reported below.
        tl::catalogue::SaveDB(tree, dir);
    } catch (const tl::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
