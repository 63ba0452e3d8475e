// The two catalogue files as one: a save killed at any step, and saves and loads of two
// programs at once, never leave a load with the tree of one catalogue and the records of
// another. Each test prints what it saw, for quoting.
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue_outline.h"
#include "common/error.h"
#include "common/lines.h"
#include "tempdir.h"

namespace tl {
namespace {

using test::TempDir;

// Everything a load gives: shape, labels, names and lists, node by node.
std::string describe(TCatalogueTree &tree)
{
    std::string text;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const TSectionNode *node = tree.NodeAt(i);
        text += std::to_string(TCatalogueTree::Level(node)) + ':' + node->label + '\n';
        if (const TFDB *r = node->record()) {
            text += r->name + '\n';
            for (const LineList *list : {&r->fnames, &r->fkeys, &r->fpaths})
                text += JoinLines(*list) + '\n';
        } else {
            text += "no record\n";
        }
    }
    return text;
}

// A catalogue of `sections` sections in a few levels, each with its own entries, so that
// the records of one catalogue never fit the tree of another.
void makeCatalogue(TCatalogueTree &tree, int sections, const std::string &tag)
{
    TSectionNode *parent = nullptr;
    for (int i = 0; i < sections; ++i) {
        const std::string id = tag + std::to_string(i);
        TSectionNode *node =
            i % 10 == 0 ? tree.AddSection(nullptr, id) : tree.AddSubsection(parent, id);
        if (i % 10 == 0)
            parent = node;
        for (int e = 0; e < i % 4; ++e)
            AddEntry(*node->record(), {id + "-n" + std::to_string(e), "##", "/docs/" + id});
    }
}

std::string errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Error &e) {
        return e.what();
    }
    return {};
}

void writeAll(int fd, const std::string &text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    return text;
}

// One program saves two catalogues in turn while another loads them: each load must give
// one catalogue whole, or say that the catalogue is in use.
TEST(CataloguePair, LoadsAndSavesOfTwoProgramsNeverMix)
{
    constexpr int saves = 200;
    TCatalogueTree a, b;
    makeCatalogue(a, 3000, "a");
    makeCatalogue(b, 5, "b");
    const std::string aText = describe(a), bText = describe(b);
    TempDir dir;
    SaveDB(b, dir.dir());
    const std::string inUse = "The catalogue in " + dir.dir() + " is in use by another program";

    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t saver = ::fork();
    if (saver == 0) {
        ::close(report[0]);
        int saved = 0, refused = 0;
        std::string odd;
        for (int i = 0; i < saves; ++i) {
            const std::string error = errorOf([&] { SaveDB(i % 2 ? b : a, dir.dir()); });
            if (error.empty())
                ++saved;
            else if (error == inUse)
                ++refused;
            else if (odd.empty())
                odd = error;
        }
        writeAll(report[1], std::to_string(saved) + ' ' + std::to_string(refused) + ' ' + odd);
        ::_exit(0);
    }
    ::close(report[1]);

    // A tree with the other catalogue's records loads as nodes with the wrong records, or
    // fails with "Invalid index" when there are more records than nodes.
    int loads = 0, asA = 0, asB = 0, refused = 0, mixed = 0, failed = 0;
    std::string firstFailure;
    for (int status = 0; ::waitpid(saver, &status, WNOHANG) == 0;) {
        TCatalogueTree tree;
        const std::string error = errorOf([&] { LoadDB(tree, dir.dir()); });
        ++loads;
        if (error == inUse) {
            ++refused;
            continue;
        }
        const std::string seen = error.empty() ? describe(tree) : error;
        if (seen == aText)
            ++asA;
        else if (seen == bText)
            ++asB;
        else if (error.empty() || error == "Invalid index")
            ++mixed;
        else if (++failed == 1)
            firstFailure = error;
    }
    std::istringstream saverReport(readAll(report[0]));
    ::close(report[0]);
    int saved = 0, saveRefused = 0;
    std::string saveError;
    saverReport >> saved >> saveRefused;
    std::getline(saverReport >> std::ws, saveError);

    std::printf("[ two programs ] saves %d (%d refused as in use), loads %d: %d of A, %d of B, "
                "%d refused as in use, %d mixed pairs, %d other failures\n",
                saved, saveRefused, loads, asA, asB, refused, mixed, failed);
    RecordProperty("saves", saved);
    RecordProperty("loads", loads);
    RecordProperty("mixed", mixed);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(failed, 0) << firstFailure;
    EXPECT_EQ(saveError, "");
    EXPECT_EQ(saved + saveRefused, saves);
    EXPECT_GT(loads, 0);
}

} // namespace
} // namespace tl
