/*
 * Tests CatalogueFolder, which turns a folder name into the paths of its records file
 * ("tlrecs.tdb") and tree file ("tltree.trc"). It can also take the working directory at the
 * moment it is asked. It reports whether the records file exists and saves and loads the pair
 * inside that folder. WorkingDirectory is a scoped change of the current directory, so the tests
 * can show that a folder keeps the directory it captured and ignores the working directory during
 * a save.
 */
#include "catalogue/catalogue_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "catalogue/catalogue_tree.h"
#include "catalogue_outline.h"
#include "tempdir.h"

namespace tl::catalogue {
namespace {

using test::build;
using test::outline;
using test::TempDir;

TEST(CatalogueFolder, PathEndsInExactlyOneSlash)
{
    struct Case {
        const char *given;
        const char *path;
    };
    // A trailing slash is added only when missing, so "/" stays "/" and the relative "books"
    // becomes "books/".
    const Case cases[] = {
        {"/home/me/books", "/home/me/books/"},
        {"/home/me/books/", "/home/me/books/"},
        {"/", "/"},
        {"books", "books/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given);
        const CatalogueFolder folder(c.given);
        EXPECT_EQ(folder.path(), c.path);
        EXPECT_EQ(folder.recordsFile(), std::string(c.path) + "tlrecs.tdb");
        EXPECT_EQ(folder.treeFile(), std::string(c.path) + "tltree.trc");
    }
}

// Changes the working directory for as long as it lives.
class WorkingDirectory {
public:
    // previous_ is read before the change, so the destructor can go back; a failing change throws
    // from the constructor.
    explicit WorkingDirectory(const std::filesystem::path &to)
        : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(to);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }
    WorkingDirectory(const WorkingDirectory &) = delete;
    WorkingDirectory &operator=(const WorkingDirectory &) = delete;

private:
    std::filesystem::path previous_;
};

TEST(CatalogueFolder, WorkingDirectoryIsTakenWhenAskedFor)
{
    TempDir dir;
    TempDir elsewhere;
    // The lambda ends the WorkingDirectory scope before the directory changes again, so the folder
    // must keep the path read at call time.
    const CatalogueFolder folder = [&] {
        const WorkingDirectory in(dir.path());
        return CatalogueFolder::workingDirectory();
    }();
    const WorkingDirectory later(elsewhere.path());
    EXPECT_EQ(folder.path(), dir.dir());
    EXPECT_EQ(CatalogueFolder::workingDirectory().path(), elsewhere.dir());
}

TEST(CatalogueFolder, WorkingDirectoryThatCannotBeReadIsTheRoot)
{
    TempDir parent;
    const std::filesystem::path gone = parent.path() / "gone";
    std::filesystem::create_directory(gone);
    const WorkingDirectory in(gone);
    // Removing the current directory makes reading it fail, which must give "/".
    std::filesystem::remove(gone);
    EXPECT_EQ(CatalogueFolder::workingDirectory().path(), "/");
}

TEST(CatalogueFolder, RecordsFileExistsOnlyAsARegularFile)
{
    struct Case {
        const char *name;
        void (*make)(const TempDir &dir);
        bool exists;
    };
    const Case cases[] = {
        {"nothing", [](const TempDir &) {}, false},
        {"records file", [](const TempDir &dir) { dir.write("tlrecs.tdb", ""); }, true},
        {"tree file only", [](const TempDir &dir) { dir.write("tltree.trc", "A\r\n"); }, false},
        {"a folder of that name",
         [](const TempDir &dir) { std::filesystem::create_directory(dir.file("tlrecs.tdb")); },
         false},
        {"a link to a file",
         [](const TempDir &dir) {
             dir.write("elsewhere.tdb", "");
             // A link counts when it leads to a regular file; the dangling link below and a
             // directory do not.
             std::filesystem::create_symlink(dir.file("elsewhere.tdb"), dir.file("tlrecs.tdb"));
         },
         true},
        {"a link to nothing",
         [](const TempDir &dir) {
             std::filesystem::create_symlink(dir.file("missing.tdb"), dir.file("tlrecs.tdb"));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        EXPECT_EQ(CatalogueFolder(dir.path().string()).recordsFileExists(), c.exists);
    }
}

TEST(CatalogueFolder, SavesAndLoadsItsOwnPair)
{
    TempDir dir;
    TempDir other;
    // With no trailing slash given, the files must still land inside dir, not beside it.
    const CatalogueFolder folder(dir.path().string()); // without its closing "/"
    TCatalogueTree saved;
    build(saved, "A|.C|B");
    {
        const WorkingDirectory elsewhere(other.path());
        folder.SaveDB(saved);
    }
    EXPECT_EQ(dir.read("tltree.trc"), "A\r\n\tC\r\nB\r\n");
    EXPECT_TRUE(folder.recordsFileExists());
    // The save must write nothing into the working directory.
    EXPECT_TRUE(std::filesystem::is_empty(other.path()));

    TCatalogueTree loaded;
    // The "X" already in the tree must be replaced by the load, not kept.
    build(loaded, "X");
    folder.LoadDB(loaded);
    EXPECT_EQ(outline(loaded), "A|.C|B");
    EXPECT_EQ(loaded.NodeAt(1)->record()->name, "C");
}

} // namespace
} // namespace tl::catalogue
