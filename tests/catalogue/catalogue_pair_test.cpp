// The two catalogue files as one: a save killed at any step, and saves and loads of two
// programs at once, never leave a load with the tree of one catalogue and the records of
// another. Each test prints what it saw, for quoting.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue_bytes.h"
#include "catalogue_outline.h"
#include "common/error.h"
#include "common/lines.h"
#include "error_of.h"
#include "file_calls.h"
#include "tempdir.h"

namespace tl::catalogue {
namespace {

using test::errorOf;
using test::FileCalls;
using test::noError;
using test::recordsName;
using test::TempDir;
using test::treeName;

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
            AddEntry(*node->record(), {id + "-n" + std::to_string(e), "##",
                                       "/home/reader/documents/library/" + id + "/volume.txt"});
    }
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

// What the program gives for the folder's catalogue: the menu commands load only when the
// records file is there.
std::string catalogueIn(const TempDir &dir)
{
    if (!std::filesystem::exists(dir.file(recordsName)))
        return "no catalogue";
    TCatalogueTree tree;
    const std::string error = errorOf([&] { LoadDB(tree, dir.dir()); });
    return error == noError ? describe(tree) : error;
}

// Runs `body` in a child process with the file layer's seam set up by `plan`. Gives whether
// the child was killed by the seam (true) or ran to its end.
bool killedInChild(const std::function<void(FileCalls &)> &plan, const std::function<void()> &body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        FileCalls calls;
        plan(calls);
        const std::string error = errorOf(body);
        ::_exit(error == noError ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
        return true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
    return false;
}

// Kills a save of `after` over `before` just before each of its file-system calls in turn;
// after each, the next load must give one of the two catalogues whole, and the next save
// must work and leave nothing else behind. Prints and gives, for each stop, the call it
// came before and what it left: "old" or "new".
std::vector<std::string> killAtEveryStep(const char *direction, TCatalogueTree *before,
                                         TCatalogueTree &after)
{
    const std::string oldText = before ? describe(*before) : "no catalogue";
    const std::string newText = describe(after);
    TCatalogueTree third;
    makeCatalogue(third, 3, "third");

    std::vector<FileCalls::Call> steps; // the save's calls, from a run to its end
    {
        TempDir dir;
        if (before)
            SaveDB(*before, dir.dir());
        FileCalls calls;
        SaveDB(after, dir.dir());
        steps = FileCalls::made();
    }
    std::vector<std::string> left;
    int olds = 0, news = 0;
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("killed before call " + std::to_string(stop));
        TempDir dir;
        if (before)
            SaveDB(*before, dir.dir());
        if (!killedInChild([&](FileCalls &calls) { calls.killAt(stop); },
                           [&] { SaveDB(after, dir.dir()); }))
            break;
        const std::string seen = catalogueIn(dir);
        if (seen == oldText) {
            left.push_back("old");
            ++olds;
        } else if (seen == newText) {
            left.push_back("new");
            ++news;
        } else {
            left.push_back("mixed");
            ADD_FAILURE() << (seen.size() < 200 ? seen : "a catalogue neither old nor new");
        }
        SaveDB(third, dir.dir());
        EXPECT_EQ(catalogueIn(dir), describe(third));
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    }
    EXPECT_EQ(left.size(), steps.size());
    std::string detail;
    for (size_t i = 0; i < left.size() && i < steps.size(); ++i)
        detail += std::string(i ? ", " : "") + FileCalls::name(steps[i]) + ":" + left[i];
    std::printf("[ killed saves ] %s: %zu stops, %d left the old catalogue, %d the new one\n"
                "                 %s\n",
                direction, left.size(), olds, news, detail.c_str());
    return left;
}

// Once the new records take their name, every later stop leaves the new catalogue; every
// stop before it, the old one.
void expectOldThenNew(const std::vector<std::string> &left)
{
    const auto firstNew = std::find(left.begin(), left.end(), "new");
    EXPECT_EQ(std::count(left.begin(), firstNew, "old"), firstNew - left.begin());
    EXPECT_EQ(std::count(firstNew, left.end(), "new"), left.end() - firstNew);
    EXPECT_NE(firstNew, left.begin());
    EXPECT_NE(firstNew, left.end());
}

TEST(CataloguePair, ASaveKilledAtAnyStepLeavesTheOldCatalogueOrTheNew)
{
    TCatalogueTree small, large;
    makeCatalogue(small, 5, "s");
    makeCatalogue(large, 3000, "l");
    const auto largeOverSmall = killAtEveryStep("large over small", &small, large);
    const auto smallOverLarge = killAtEveryStep("small over large", &large, small);
    const auto first = killAtEveryStep("first save", nullptr, small);
    expectOldThenNew(largeOverSmall);
    expectOldThenNew(smallOverLarge);
    expectOldThenNew(first);
    RecordProperty("stops_large_over_small", static_cast<int>(largeOverSmall.size()));
    RecordProperty("stops_small_over_large", static_cast<int>(smallOverLarge.size()));
}

// A call that fails (a failing drive, a full disk) at any step: the save reports it and
// the old catalogue stays, or the save is made in full; either way nothing is left over
// once the next load has run.
TEST(CataloguePair, ASaveFailingAtAnyStepLeavesTheOldCatalogueOrTheNew)
{
    TCatalogueTree before, after;
    makeCatalogue(before, 5, "b");
    makeCatalogue(after, 12, "a");
    const std::string oldText = describe(before), newText = describe(after);
    int stops = 0, failed = 0, made = 0;
    for (int stop = 1;; ++stop) {
        SCOPED_TRACE("failed call " + std::to_string(stop));
        TempDir dir;
        SaveDB(before, dir.dir());
        std::string error;
        size_t calls = 0;
        {
            FileCalls seam;
            seam.failAt(stop, EIO);
            error = errorOf([&] { SaveDB(after, dir.dir()); });
            calls = FileCalls::made().size();
        }
        if (calls < static_cast<size_t>(stop))
            break; // the save ended before that call
        ++stops;
        const std::string seen = catalogueIn(dir);
        if (error == noError) {
            ++made;
            EXPECT_EQ(seen, newText);
        } else {
            ++failed;
            EXPECT_EQ(seen, oldText) << error;
        }
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    }
    std::printf("[ failed calls ] %d stops: %d saves failed and left the old catalogue, %d went "
                "on and made the new one\n",
                stops, failed, made);
}

// The next load, finishing or undoing the killed save, may be stopped in turn at any of its
// own steps: the load after it still gives what the undisturbed one gave. A failing call
// stops a load where it stands, as a kill would (a load undoes nothing when it fails), so
// these stops need no child process.
TEST(CataloguePair, EndingAKilledSaveMayBeStoppedToo)
{
    TCatalogueTree before, after;
    makeCatalogue(before, 5, "b");
    makeCatalogue(after, 12, "a");
    int stops = 0;
    for (int stop = 1;; ++stop) {
        TempDir dir;
        SaveDB(before, dir.dir());
        if (!killedInChild([&](FileCalls &calls) { calls.killAt(stop); },
                           [&] { SaveDB(after, dir.dir()); }))
            break;
        TempDir undisturbed;
        std::filesystem::copy(dir.path(), undisturbed.path());
        const std::string expected = catalogueIn(undisturbed);
        for (int loadStop = 1;; ++loadStop) {
            SCOPED_TRACE("save killed before call " + std::to_string(stop) +
                         ", load stopped at call " + std::to_string(loadStop));
            TempDir again;
            std::filesystem::copy(dir.path(), again.path());
            size_t calls = 0;
            {
                FileCalls seam;
                seam.failAt(loadStop, EIO);
                TCatalogueTree tree;
                errorOf([&] { LoadDB(tree, again.dir()); });
                calls = FileCalls::made().size();
            }
            if (calls < static_cast<size_t>(loadStop))
                break;
            ++stops;
            EXPECT_EQ(catalogueIn(again), expected);
        }
    }
    std::printf("[ stopped loads ] %d stops of a load ending a killed save\n", stops);
}

// One program saves two catalogues in turn while another loads them: each load must give
// one catalogue whole, or say that the catalogue is in use.
TEST(CataloguePair, LoadsAndSavesOfTwoProgramsNeverMix)
{
    constexpr int saves = 150;
    TCatalogueTree a, b;
    makeCatalogue(a, 1000, "a");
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
            if (error == noError)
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
        const std::string seen = error == noError ? describe(tree) : error;
        if (seen == aText)
            ++asA;
        else if (seen == bText)
            ++asB;
        else if (error == noError || error == "Invalid index")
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
} // namespace tl::catalogue
