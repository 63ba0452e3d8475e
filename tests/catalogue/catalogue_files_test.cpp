/*
 * Tests how a catalogue tree is saved to and loaded from a pair of files in a data folder: a tree
 * file with one line per node, its depth given by leading TABs, and a records file with a count
 * followed by four fields per node in pre-order: the record's name, then its name, key and path
 * lists. The cases check exact bytes, how levels and every kind of line break are read, what
 * damaged, short or oversized files do to the tree, and the limits a save checks before it touches
 * any file. Saves go through a temporary .tmp name beside each file, and the later cases check
 * that failures, links, permissions and locks held by other programs leave the previous pair as it
 * was. errorOf gives the thrown message, or "no error".
 */
#include "catalogue/catalogue_files.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "catalogue/catalogue_tree.h"
#include "catalogue_bytes.h"
#include "catalogue_outline.h"
#include "common/error.h"
#include "common/lines.h"
#include "error_of.h"
#include "file_calls.h"
#include "ordinary_user.h"
#include "tempdir.h"

namespace tl::catalogue {
namespace {

using test::build;
using test::errorOf;
using test::field;
using test::FileCalls;
using test::find;
using test::outline;
using test::recordsName;
using test::TempDir;
using test::treeName;
using test::u16;
using test::writeCatalogueFiles;
using namespace std::string_literals;

// The worked example: A (with subsection C holding the entry N, K, P) and B.
const std::string exampleTree = "A\r\n\tC\r\nB\r\n";
// Each group of adjacent literals ends in the s suffix, so it becomes a std::string that keeps its
// embedded NUL bytes; a plain char literal would stop at the first one. Together they make the
// 38-byte records file that goes with exampleTree.
const std::string exampleRecords = "\x03\x00"s +
                                   "\x01\x00"
                                   "A"
                                   "\x00\x00\x00\x00\x00\x00"s +
                                   "\x01\x00"
                                   "C"
                                   "\x03\x00"
                                   "N\r\n"
                                   "\x03\x00"
                                   "K\r\n"s +
                                   "\x03\x00"
                                   "P\r\n"
                                   "\x01\x00"
                                   "B"
                                   "\x00\x00\x00\x00\x00\x00"s;

// In build's outline text, | separates nodes and each leading dot puts a node one level deeper, so
// C is a subsection of A.
void buildExample(TCatalogueTree &tree)
{
    build(tree, "A|.C|B");
    // Gives C's record one entry with name N, key K and path P.
    AddEntry(*find(tree, "C")->record(), {"N", "K", "P"});
}

// Each node's record name in pre-order, "-" for a node without a record.
std::string names(TCatalogueTree &tree)
{
    std::string text;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const TFDB *record = tree.NodeAt(i)->record();
        // A node's label may differ from its record's name, so this shows what the records file
        // put on each node, which the outline does not.
        text += (i ? "|" : "") + (record ? record->name : "-"s);
    }
    return text;
}

// Another program holding a catalogue file open without sharing.
class HeldLock {
public:
    // A non-blocking exclusive flock on a read-only descriptor: if the lock cannot be taken the
    // test fails at once instead of waiting.
    explicit HeldLock(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        EXPECT_GE(fd_, 0) << path;
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    }
    // Closing the descriptor releases the lock, so the next case starts with nothing locked.
    ~HeldLock() { ::close(fd_); }
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;

private:
    int fd_;
};

TEST(CatalogueFiles, WorkedExampleIsSavedByteForByte)
{
    TempDir dir;
    TCatalogueTree tree;
    buildExample(tree);
    // dir.dir() is the folder path ending in its separator, as the messages built from it below
    // show.
    SaveDB(tree, dir.dir());
    EXPECT_EQ(dir.read(treeName), exampleTree);
    EXPECT_EQ(dir.read(recordsName), exampleRecords);
    EXPECT_EQ(dir.read(treeName).size(), 10u);
    EXPECT_EQ(dir.read(recordsName).size(), 38u);
    // Only the two catalogue files remain: no temporary file is left after a successful save.
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
}

TEST(CatalogueFiles, WorkedExampleIsLoaded)
{
    TempDir dir;
    writeCatalogueFiles(dir, exampleTree, exampleRecords);
    TCatalogueTree tree;
    // The tree starts with other nodes, so the outline check shows that a load replaces the whole
    // tree.
    build(tree, "Old|.Stuff");
    LoadDB(tree, dir.dir());
    EXPECT_EQ(outline(tree), "A|.C|B");
    EXPECT_EQ(names(tree), "A|C|B");
    const TFDB &c = *find(tree, "C")->record();
    ASSERT_EQ(EntryCount(c), 1);
    EXPECT_EQ(EntryAt(c, 0), (CatalogueEntry{"N", "K", "P"}));
    // A's record exists but holds no entries.
    EXPECT_EQ(EntryCount(*find(tree, "A")->record()), 0);
}

TEST(CatalogueFiles, SavedBytes)
{
    struct Case {
        const char *name;
        std::function<void(TCatalogueTree &)> make;
        std::string treeFile;
        std::string recordsFile;
    };
    // The cases show label and record name kept apart: the tree file gets labels, the records file
    // names. Each list field holds one line per entry, each ending in CR LF, so an empty entry
    // still writes CR LF in all three lists.
    const Case cases[] = {
        {"empty tree", [](TCatalogueTree &) {}, "", "\x00\x00"s},
        {"empty label and name, one empty entry",
         [](TCatalogueTree &t) {
             // An empty subsection label gives an empty line after the TAB and an empty name field
             // in the second record.
             AddEntry(*t.AddSubsection(t.AddSection(nullptr, "A"), "")->record(), {});
         },
         "A\r\n\t\r\n",
         u16(2) + field("A") + field("") + field("") + field("") + field("") + field("\r\n") +
             field("\r\n") + field("\r\n")},
        {"blanks and TABs inside a label are written unchanged",
         [](TCatalogueTree &t) { t.AddSubsection(t.AddSection(nullptr, " a\tb "), "\t c"); },
         " a\tb \r\n\t\t c\r\n",
         u16(2) + field(" a\tb ") + field("") + field("") + field("") + field("\t c") + field("") +
             field("") + field("")},
        {"a renamed section keeps its name",
         [](TCatalogueTree &t) {
             // The label becomes New while the record keeps the name Old.
             TCatalogueTree::RenameSection(t.AddSection(nullptr, "Old"), "New");
         },
         "New\r\n", u16(1) + field("Old") + field("") + field("") + field("")},
        {"a node without a record is saved as an empty section",
         [](TCatalogueTree &t) { t.AppendNode(nullptr, "Bare"); }, "Bare\r\n",
         u16(1) + field("") + field("") + field("") + field("")},
        {"lists of different lengths are saved as they are",
         [](TCatalogueTree &t) {
             // The three lists are written as they stand, not padded to equal length.
             TFDB &r = *t.AddSection(nullptr, "S")->record();
             r.fnames = {"a", "b"};
             r.fpaths = {"p"};
         },
         "S\r\n", u16(1) + field("S") + field("a\r\nb\r\n") + field("") + field("p\r\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TCatalogueTree tree;
        c.make(tree);
        SaveDB(tree, dir.dir());
        EXPECT_EQ(dir.read(treeName), c.treeFile);
        EXPECT_EQ(dir.read(recordsName), c.recordsFile);
    }
}

TEST(CatalogueFiles, TreeFileLevels)
{
    struct Case {
        std::string treeFile;
        const char *outline;
        const char *error; // "" when the load succeeds
    };
    // CR, LF and CR LF each end a line, LF followed by CR makes two breaks, and a NUL ends the
    // text. Leading TABs and blanks count one level each, and a line may be at most one level
    // deeper than the line before; the first line is always top-level. The label keeps its inner
    // and trailing blanks. An invalid level stops the load with the nodes read so far.
    const Case cases[] = {
        {"", "", ""},
        {"A\r\n\tC\r\nB\r\n", "A|.C|B", ""},
        {"A\n\tC\nB\n", "A|.C|B", ""},
        {"A\r\tC\rB\r", "A|.C|B", ""},
        {"A\n\tC\rB", "A|.C|B", ""},
        {"A\n\rB\n", "A||B", ""}, // LF then CR: an empty line, a top-level node
        {"A\n\t\nB", "A|.|B", ""},
        {"A\n\tC\n\0\tD\nB"s, "A|.C", ""},
        {"\t\t A\n\tB", "A|.B", ""}, // the first line is top-level whatever begins it
        {"A\n\tB\n\t\tC\nD", "A|.B|..C|D", ""},
        {"A\n\tB\n\t\tC\n\tD", "A|.B|..C|.D", ""},
        {"A\n\tB\n\t\tC\n \tD", "A|.B|..C|..D", ""},
        {"A\n\tB\n\t\tC\n\t\t\tD\n E", "A|.B|..C|...D|.E", ""},
        {"A \t x  \n", "A \t x  ", ""},
        // a label with leading blanks after a top-level section comes back one level down
        {"A\n B\n\tC", "A|.B|.C", ""},
        {"A\n\tA1\n B\n\t\tC", "A|.A1|.B|..C", ""},
        {"A\n  B\nC", "A", "Invalid level (2) for item \"B\""},
        {"A\n\tB\n\t\t\t \tC  \nD", "A|.B", "Invalid level (5) for item \"C  \""},
        {"\t\tA\n\t\t\tB", "A", "Invalid level (3) for item \"B\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.treeFile);
        TempDir dir;
        dir.write(treeName, c.treeFile);
        // One record: it is read only when the tree file was read without error.
        dir.write(recordsName, u16(1) + field("R") + field("") + field("") + field(""));
        TCatalogueTree tree;
        const std::string error = errorOf([&] { LoadDB(tree, dir.dir()); });
        if (!*c.error) {
            // With an empty tree file the one record has no node to go to, which gives Invalid
            // index; every other good case must load without error.
            EXPECT_TRUE(error == "no error" || (tree.NodeCount() == 0 && error == "Invalid index"))
                << error;
        } else {
            EXPECT_EQ(error, c.error);
        }
        EXPECT_EQ(outline(tree), c.outline);
        // Only the first node gets the one record, and only when the tree file loaded without
        // error, so a bad tree file leaves the records file unread.
        for (int i = 0; i < tree.NodeCount(); ++i)
            EXPECT_EQ(tree.NodeAt(i)->record() != nullptr, i == 0 && !*c.error) << i;
    }
}

TEST(CatalogueFiles, RecordsFileContents)
{
    struct Case {
        const char *name;
        std::string recordsFile;
        const char *error;
        const char *names;
    };
    const std::string emptyFields = field("") + field("") + field("");
    // An empty records file reads as count 0. Records beyond the nodes raise Invalid index but
    // keep those already attached; a record cut short leaves every node without a record, even
    // those whose records were whole. Bytes after the counted records are ignored.
    const Case cases[] = {
        {"0 bytes read as the count 0", "", "", "-|-|-"},
        {"count 0", u16(0), "", "-|-|-"},
        {"fewer records than lines", u16(2) + field("a") + emptyFields + field("c") + emptyFields,
         "", "a|c|-"},
        {"more records than lines",
         u16(4) + field("a") + emptyFields + field("c") + emptyFields + field("b") + emptyFields +
             field("x") + emptyFields,
         "Invalid index", "a|c|b"},
        {"more records than lines, the extra one cut short",
         u16(4) + field("a") + emptyFields + field("c") + emptyFields + field("b") + emptyFields +
             u16(9) + "x",
         "Unexpected end of file ", "-|-|-"},
        {"bytes after the last record are ignored", exampleRecords + "junk", "", "A|C|B"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeCatalogueFiles(dir, exampleTree, c.recordsFile);
        TCatalogueTree tree;
        std::string expected = c.error;
        // The end-of-file message also names the records file's path, known only once the
        // temporary folder exists.
        if (expected == "Unexpected end of file ")
            expected += dir.dir() + recordsName;
        EXPECT_EQ(errorOf([&] { LoadDB(tree, dir.dir()); }), *c.error ? expected : "no error");
        EXPECT_EQ(outline(tree), "A|.C|B");
        EXPECT_EQ(names(tree), c.names);
    }
}

TEST(CatalogueFiles, NulInsideARecordField)
{
    TempDir dir;
    // A NUL inside a field cuts its text there: the name X\0Y loads as X, and in a list the lines
    // after the NUL are dropped.
    writeCatalogueFiles(dir, "A\r\nB\r\n",
                        u16(2) + field("X\0Y"s) + field("n1\r\n\0n2\r\n"s) + field("k\r\n") +
                            field("p\0"s) + field("B") + field("") + field("") + field(""));
    TCatalogueTree tree;
    LoadDB(tree, dir.dir());
    EXPECT_EQ(names(tree), "X|B");
    const TFDB &a = *tree.NodeAt(0)->record();
    EXPECT_EQ(a.fnames, (LineList{"n1"}));
    EXPECT_EQ(a.fkeys, (LineList{"k"}));
    EXPECT_EQ(a.fpaths, (LineList{"p"}));
}

TEST(CatalogueFiles, RecordsFileEndingEarlyLeavesNoRecords)
{
    // Every proper prefix of the 38-byte records file, from a single byte up to one byte short.
    for (size_t length = 1; length < exampleRecords.size(); ++length) {
        SCOPED_TRACE(length);
        TempDir dir;
        writeCatalogueFiles(dir, exampleTree, exampleRecords.substr(0, length));
        TCatalogueTree tree;
        EXPECT_EQ(errorOf([&] { LoadDB(tree, dir.dir()); }),
                  "Unexpected end of file " + dir.dir() + recordsName);
        // The tree file was whole, so the tree loads and only the records are missing.
        EXPECT_EQ(outline(tree), "A|.C|B");
        EXPECT_EQ(names(tree), "-|-|-");
    }
}

// Records larger than the reader's buffer, cut at and around its edges.
TEST(CatalogueFiles, LargeRecordsFileEndingEarly)
{
    TempDir dir;
    TCatalogueTree saved;
    // Each of the eight records holds a 20,000-byte name and a 30,000-byte key field, so the file
    // runs to several hundred kilobytes.
    for (int i = 0; i < 8; ++i)
        AddEntry(
            *saved.AddSection(nullptr, std::string(20000, static_cast<char>('a' + i)))->record(),
            {"n", std::string(30000, 'k'), "p"});
    SaveDB(saved, dir.dir());
    const std::string whole = dir.read(recordsName);
    TCatalogueTree loaded;
    LoadDB(loaded, dir.dir());
    EXPECT_EQ(names(loaded), names(saved));
    EXPECT_EQ(loaded.NodeAt(7)->record()->fkeys, saved.NodeAt(7)->record()->fkeys);

    // Cuts just below, at and just past 65536 bytes, at twice that, part-way in, and one byte
    // short of the end.
    for (size_t length : {size_t{65535}, size_t{65536}, size_t{65537}, size_t{131072},
                          size_t{200000}, whole.size() - 1}) {
        SCOPED_TRACE(length);
        dir.write(recordsName, whole.substr(0, length));
        EXPECT_EQ(errorOf([&] { LoadDB(loaded, dir.dir()); }),
                  "Unexpected end of file " + dir.dir() + recordsName);
        // loaded held all eight records from the first load; each failed reload clears every one
        // of them.
        EXPECT_EQ(names(loaded), "-|-|-|-|-|-|-|-");
    }
}

TEST(CatalogueFiles, LoadFailures)
{
    struct Case {
        const char *name;
        std::function<void(const TempDir &)> arrange;
        std::string file; // the file the message names
        const char *outline;
        const char *names;
    };
    // Writes both files; the held cases need both to exist so that the lock can go on one of them.
    const auto pair = [](const TempDir &dir) {
        writeCatalogueFiles(dir, exampleTree, exampleRecords);
    };
    // A failure opening the tree file leaves the tree as it was; a failure opening the records
    // file comes after the tree was read, so the tree is replaced and has no records. A folder, a
    // FIFO or a link to a device at a file's name gets the same message as a missing file.
    const Case cases[] = {
        {"no tree file", [](const TempDir &dir) { dir.write(recordsName, exampleRecords); },
         treeName, "Old|.Kept", "Old|Kept"},
        {"tree file held by another program", [&](const TempDir &dir) { pair(dir); }, treeName,
         "Old|.Kept", "Old|Kept"},
        {"a directory instead of the tree file",
         [](const TempDir &dir) {
             std::filesystem::create_directory(dir.file(treeName));
             dir.write(recordsName, exampleRecords);
         },
         treeName, "Old|.Kept", "Old|Kept"},
        {"a FIFO instead of the tree file",
         [](const TempDir &dir) {
             ASSERT_EQ(::mkfifo(dir.file(treeName).c_str(), 0600), 0);
             dir.write(recordsName, exampleRecords);
         },
         treeName, "Old|.Kept", "Old|Kept"},
        {"a link to a device instead of the tree file",
         [](const TempDir &dir) {
             std::filesystem::create_symlink("/dev/zero", dir.file(treeName));
             dir.write(recordsName, exampleRecords);
         },
         treeName, "Old|.Kept", "Old|Kept"},
        {"no records file", [](const TempDir &dir) { dir.write(treeName, exampleTree); },
         recordsName, "A|.C|B", "-|-|-"},
        {"records file held by another program", [&](const TempDir &dir) { pair(dir); },
         recordsName, "A|.C|B", "-|-|-"},
        {"a FIFO instead of the records file",
         [](const TempDir &dir) {
             dir.write(treeName, exampleTree);
             ASSERT_EQ(::mkfifo(dir.file(recordsName).c_str(), 0600), 0);
         },
         recordsName, "A|.C|B", "-|-|-"},
        {"a directory instead of the records file",
         [](const TempDir &dir) {
             dir.write(treeName, exampleTree);
             std::filesystem::create_directory(dir.file(recordsName));
         },
         recordsName, "A|.C|B", "-|-|-"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.arrange(dir);
        std::unique_ptr<HeldLock> lock;
        // Only the cases whose name holds "held" lock a file, and c.file says which one.
        if (std::string(c.name).find("held") != std::string::npos)
            lock = std::make_unique<HeldLock>(dir.file(c.file));
        TCatalogueTree tree;
        build(tree, "Old|.Kept");
        EXPECT_EQ(errorOf([&] { LoadDB(tree, dir.dir()); }),
                  "Cannot open file " + dir.dir() + c.file);
        EXPECT_EQ(outline(tree), c.outline);
        EXPECT_EQ(names(tree), c.names);
    }
}

// The exit status of a forked child that runs `body`: 0 when it returned true.
int inChild(const std::function<bool()> &body)
{
    const pid_t pid = ::fork();
    // The child catches every exception, so a throw becomes status 1, and leaves through _exit, so
    // the test program's atexit handlers and buffered output are not run a second time.
    if (pid == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal reports 128 plus the signal number, so it never passes as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

#if defined(__SANITIZE_ADDRESS__)
// GCC marks an address-sanitized build with __SANITIZE_ADDRESS__; Clang reports it through
// __has_feature; any other compiler is taken to have no sanitizer.
constexpr bool addressSanitizer = true;
#elif defined(__has_feature)
constexpr bool addressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool addressSanitizer = false;
#endif

// A tree file that claims gigabytes, all NULs after its text (a sparse file, which costs
// no disk), is read only as far as its text: in a child that may not take 1 GB of memory
// (where the address sanitizer allows such a limit at all).
TEST(CatalogueFiles, SparseFilesAreReadOnlyAsFarAsTheirText)
{
    TempDir dir;
    writeCatalogueFiles(dir, exampleTree, exampleRecords);
    // off_t{8} << 30 is 8 GiB, eight times the address space the child may use.
    for (const std::string &name : {treeName, recordsName})
        ASSERT_EQ(::truncate(dir.file(name).c_str(), off_t{8} << 30), 0);
    const int status = inChild([&] {
        if (!addressSanitizer) {
            // Soft and hard limit both 1 GiB, so reading either file whole into memory would fail.
            const rlimit memory{rlim_t{1} << 30, rlim_t{1} << 30};
            ::setrlimit(RLIMIT_AS, &memory);
        }
        TCatalogueTree tree;
        LoadDB(tree, dir.dir());
        // Both files must load fully: the NULs end the tree text, and in the records file they
        // come after the last counted record.
        return outline(tree) == "A|.C|B" && names(tree) == "A|C|B";
    });
    // 0 only when the child returned true; an exception such as bad_alloc gives 1.
    EXPECT_EQ(status, 0);
}

// The tree file is read in pieces: every kind of line break, wherever a piece ends, gives
// the lines SplitLines gives. Each pattern is repeated after each possible shift, so that
// a break straddles the edge of any piece smaller than the text.
TEST(CatalogueFiles, LineBreaksAcrossThePiecesOfTheTreeFile)
{
    // CR LF, LF CR (two breaks), a lone CR, a lone LF, and CR LF followed by LF.
    for (const std::string pattern : {"b\r\n", "b\n\r", "b\r", "b\n", "bc\r\n\n"}) {
        for (size_t shift = 0; shift < pattern.size(); ++shift) {
            SCOPED_TRACE(::testing::PrintToString(pattern) + " shifted by " +
                         std::to_string(shift));
            // The leading a's shift where every repeat of the pattern begins, so across the shifts
            // each byte of the pattern lands on any given piece boundary.
            std::string text = std::string(shift, 'a') + "\n";
            while (text.size() < 140000)
                text += pattern;
            // The last line has no break and must still be read.
            text += "end";
            TempDir dir;
            // An empty records file counts as zero records, so the tree loads without error.
            writeCatalogueFiles(dir, text, "");
            TCatalogueTree tree;
            LoadDB(tree, dir.dir());
            // SplitLines is the reference: the loader must give exactly its lines.
            const LineList expected = SplitLines(text);
            ASSERT_EQ(tree.NodeCount(), expected.count());
            for (int i = 0; i < tree.NodeCount(); ++i)
                ASSERT_EQ(tree.NodeAt(i)->label, expected.at(i)) << i;
        }
    }
}

TEST(CatalogueFiles, LoadAddsTheSeparatorToTheDataDirectory)
{
    TempDir dir;
    writeCatalogueFiles(dir, exampleTree, exampleRecords);
    TCatalogueTree tree;
    // path().string() has no trailing separator; the load must add one, as the "-missing/" message
    // below shows.
    LoadDB(tree, dir.path().string());
    EXPECT_EQ(names(tree), "A|C|B");
    EXPECT_EQ(errorOf([&] { LoadDB(tree, dir.path().string() + "-missing"); }),
              "Cannot open file " + dir.path().string() + "-missing/" + treeName);
}

TEST(CatalogueFiles, SaveAddsTheSeparatorToTheDataDirectoryToo)
{
    TempDir dir;
    TCatalogueTree saved;
    buildExample(saved);
    SaveDB(saved, dir.path().string());
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    EXPECT_EQ(dir.read(recordsName), exampleRecords);
    TCatalogueTree loaded;
    LoadDB(loaded, dir.path().string());
    EXPECT_EQ(names(loaded), "A|C|B");
    // No file was made beside the folder under the folder's path glued to the file's name.
    EXPECT_FALSE(std::filesystem::exists(dir.path().string() + recordsName));
    EXPECT_EQ(errorOf([&] { SaveDB(saved, dir.path().string() + "-missing"); }),
              "Cannot create file " + dir.path().string() + "-missing/" + recordsName);
}

TEST(CatalogueFiles, SaveThenLoadGivesTheTreeBack)
{
    struct Case {
        const char *name;
        std::function<void(TCatalogueTree &)> make;
        const char *outline;
        const char *names;
    };
    const Case cases[] = {
        {"empty tree", [](TCatalogueTree &) {}, "", ""},
        {"renamed section: new label, old name",
         [](TCatalogueTree &t) {
             build(t, "A|.C|B");
             // The label C2 is saved while the record keeps the name C.
             TCatalogueTree::RenameSection(find(t, "C"), "C2");
         },
         "A|.C2|B", "A|C|B"},
        {"moved section comes back at its new place with its record",
         [](TCatalogueTree &t) {
             build(t, "A|.A1|..A1a|B");
             // mmLastChild makes A1 the last child of B; its subsection A1a and both records move
             // with it.
             t.MoveSection(find(t, "A1"), find(t, "B"), TMoveMode::mmLastChild);
         },
         "A|B|.A1|..A1a", "A|B|A1|A1a"},
        {"empty labels and names at every level", [](TCatalogueTree &t) { build(t, "|.|..|"); },
         "|.|..|", "|||"},
        // a leading blank raises the level once read back; records stay with their lines
        {"top-level label with a leading blank after a section with subsections",
         [](TCatalogueTree &t) { build(t, "A|.A1| B|C"); }, "A|.A1|.B|C", "A|A1| B|C"},
        {"top-level label with a leading blank after a section without subsections",
         [](TCatalogueTree &t) { build(t, "A| B|.B1|C"); }, "A|.B|.B1|C", "A| B|B1|C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        TCatalogueTree saved;
        c.make(saved);
        SaveDB(saved, dir.dir());
        TCatalogueTree loaded;
        LoadDB(loaded, dir.dir());
        EXPECT_EQ(outline(loaded), c.outline);
        EXPECT_EQ(names(loaded), c.names);
    }

    TempDir dir;
    TCatalogueTree saved;
    // Two leading blanks directly after a top-level line save without complaint but cannot be read
    // back: level 2 right below level 0.
    build(saved, "A|  B");
    SaveDB(saved, dir.dir());
    TCatalogueTree loaded;
    EXPECT_EQ(errorOf([&] { LoadDB(loaded, dir.dir()); }), "Invalid level (2) for item \"B\"");
}

TEST(CatalogueFiles, EntriesSurviveTheRoundTrip)
{
    TempDir dir;
    TCatalogueTree saved;
    TFDB &record = *saved.AddSection(nullptr, "S")->record();
    // An all-empty entry and two equal entries must come back as they are, with blanks and a TAB
    // kept in the key.
    AddEntry(record, {"", "", ""});
    AddEntry(record, {"same", "k \t", "/p/a b.txt"});
    AddEntry(record, {"same", "k \t", "/p/a b.txt"});
    SaveDB(saved, dir.dir());
    TCatalogueTree loaded;
    LoadDB(loaded, dir.dir());
    const TFDB &back = *loaded.NodeAt(0)->record();
    EXPECT_EQ(back.fnames, record.fnames);
    EXPECT_EQ(back.fkeys, record.fkeys);
    EXPECT_EQ(back.fpaths, record.fpaths);
}

// The largest catalogue and texts the files can hold are saved and read back whole.
TEST(CatalogueFiles, AtTheLimits)
{
    TempDir dir;
    TCatalogueTree saved;
    // 65534 bare nodes plus one section make 65535 nodes, the largest count the files hold.
    for (int i = 0; i < 65534; ++i)
        saved.AppendNode(nullptr, "n");
    TFDB &record = *saved.AddSection(nullptr, std::string(65535, 'x'))->record();
    // The 65533-byte key plus its CR LF fill the keys field to 65535 bytes.
    AddEntry(record, {"", std::string(65533, 'k'), ""});
    SaveDB(saved, dir.dir());
    TCatalogueTree loaded;
    LoadDB(loaded, dir.dir());
    ASSERT_EQ(loaded.NodeCount(), 65535);
    const TFDB &back = *loaded.NodeAt(65534)->record();
    EXPECT_EQ(back.name, record.name);
    EXPECT_EQ(back.fkeys, record.fkeys);
    // A bare node was saved as four empty fields, so it loads with a record whose name is empty.
    EXPECT_EQ(loaded.NodeAt(65533)->record()->name, "");
}

// The previous pair of files, which a failed save must leave exactly as it was.
struct OldPair {
    // Writes the worked example as the previous pair.
    explicit OldPair(const TempDir &dir)
    {
        TCatalogueTree tree;
        buildExample(tree);
        SaveDB(tree, dir.dir());
    }
    // Compares both files byte for byte with the worked example.
    static void expectIntact(const TempDir &dir)
    {
        EXPECT_EQ(dir.read(treeName), exampleTree);
        EXPECT_EQ(dir.read(recordsName), exampleRecords);
    }
};

TEST(CatalogueFiles, CatalogueBeyondTheLimitsIsRefusedBeforeAnyFileIsTouched)
{
    struct Case {
        const char *name;
        std::function<void(TCatalogueTree &)> make;
        const char *error;
    };
    // Each case is one past a limit: 65536 nodes, a 65536-byte name, a 65534-byte key plus its CR
    // LF, and 32768 empty entries of 2 bytes each, 65536 in one list field.
    const Case cases[] = {
        {"65,536 sections",
         [](TCatalogueTree &t) {
             for (int i = 0; i < 65536; ++i)
                 t.AppendNode(nullptr, "n");
         },
         "Too many sections (65536): the catalogue files hold at most 65535"},
        {"a name of 65,536 bytes",
         [](TCatalogueTree &t) { t.AddSection(nullptr, std::string(65536, 'x'))->label = "L"; },
         "Text too long (65536 bytes) in section \"L\": the catalogue files hold at most 65535 "
         "bytes in one field"},
        {"a list text of 65,536 bytes",
         [](TCatalogueTree &t) {
             AddEntry(*t.AddSection(nullptr, "L")->record(), {"", std::string(65534, 'k'), ""});
         },
         "Text too long (65536 bytes) in section \"L\": the catalogue files hold at most 65535 "
         "bytes in one field"},
        {"32,768 empty entries",
         [](TCatalogueTree &t) {
             TFDB &r = *t.AddSection(nullptr, "L")->record();
             for (int i = 0; i < 32768; ++i)
                 AddEntry(r, {});
         },
         "Text too long (65536 bytes) in section \"L\": the catalogue files hold at most 65535 "
         "bytes in one field"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OldPair old(dir);
        TCatalogueTree tree;
        c.make(tree);
        EXPECT_EQ(errorOf([&] { SaveDB(tree, dir.dir()); }), c.error);
        OldPair::expectIntact(dir);
        // Not even a temporary file is left.
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    }
}

// Such texts would load back different: a label split over two lines shifts every later
// record onto the wrong section.
TEST(CatalogueFiles, TextsWithLineBreaksOrNulAreRefusedBeforeAnyFileIsTouched)
{
    using Make = std::function<void(TCatalogueTree &, const std::string &)>;
    const struct {
        const char *which;
        Make make;
    } texts[] = {
        {"its label",
         [](TCatalogueTree &t, const std::string &bad) {
             // The bad text goes into the label while S stays the record's name; the next case
             // swaps them.
             TCatalogueTree::RenameSection(t.AddSection(nullptr, "S"), bad);
         }},
        {"its name",
         [](TCatalogueTree &t, const std::string &bad) {
             TCatalogueTree::RenameSection(t.AddSection(nullptr, bad), "S");
         }},
        {"the name of an entry",
         [](TCatalogueTree &t, const std::string &bad) {
             AddEntry(*t.AddSection(nullptr, "S")->record(), {bad, "k", "p"});
         }},
        {"the key of an entry",
         [](TCatalogueTree &t, const std::string &bad) {
             AddEntry(*t.AddSection(nullptr, "S")->record(), {"n", bad, "p"});
         }},
        {"the path of an entry",
         [](TCatalogueTree &t, const std::string &bad) {
             AddEntry(*t.AddSection(nullptr, "S")->record(), {"n", "k", bad});
         }},
    };
    for (const auto &text : texts) {
        // The message names the section on one line: a blank for each break of its label.
        for (const auto &[bad, asLabel] :
             {std::pair{"a\rb"s, "a b"}, {"a\nb"s, "a b"}, {"a\0b"s, "a b"}, {"\r\n"s, "  "}}) {
            // Names may hold line breaks; only a name with a NUL is refused.
            if (text.which == "its name"s && bad.find('\0') == std::string::npos)
                continue; // see NameWithLineBreaksSurvivesTheRoundTrip
            SCOPED_TRACE(std::string(text.which) + ": " + bad);
            TempDir dir;
            OldPair old(dir);
            TCatalogueTree tree;
            // Two good nodes come first, so the check must cover the whole tree before anything is
            // written.
            build(tree, "Fine|.Too");
            text.make(tree, bad);
            // The message names the section by its label, which is S everywhere but in the label
            // cases.
            const std::string label = text.which == "its label"s ? asLabel : "S";
            EXPECT_EQ(errorOf([&] { SaveDB(tree, dir.dir()); }),
                      "Section \"" + label + "\": " + text.which +
                          " holds a line break or a NUL byte, which the catalogue files cannot "
                          "keep");
            OldPair::expectIntact(dir);
            EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
        }
    }
}

// A name is a field of its own, so a name with line breaks (from files made elsewhere)
// comes back whole and does not keep the catalogue from being saved.
TEST(CatalogueFiles, NameWithLineBreaksSurvivesTheRoundTrip)
{
    TempDir dir;
    // The name field holds a CR LF and a lone CR while the tree file has one line.
    writeCatalogueFiles(dir, "A\r\n",
                        u16(1) + field("two\r\nlines\r") + field("") + field("") + field(""));
    TCatalogueTree tree;
    LoadDB(tree, dir.dir());
    // The save must accept the name it has just loaded.
    SaveDB(tree, dir.dir());
    TCatalogueTree loaded;
    LoadDB(loaded, dir.dir());
    EXPECT_EQ(loaded.NodeAt(0)->record()->name, "two\r\nlines\r");
}

TEST(CatalogueFiles, FailedSaveLeavesThePreviousPairIntact)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *name;
        std::function<void(const TempDir &)> arrange;
        std::string file; // the file the message names
        std::set<std::string> left;
    };
    const std::set<std::string> pair{recordsName, treeName};
    // The pair plus one more file name.
    const auto plus = [&](const std::string &name) {
        std::set<std::string> files = pair;
        files.insert(name);
        return files;
    };
    // A folder at a .tmp name blocks the temporary file and stays; a locked file blocks its own
    // replacement; another save's locked .tmp file is left with its contents.
    const Case cases[] = {
        {"a directory at the records file's temporary name",
         [](const TempDir &dir) { fs::create_directory(dir.file(recordsName + ".tmp")); },
         recordsName, plus(recordsName + ".tmp")},
        {"a directory at the tree file's temporary name",
         [](const TempDir &dir) { fs::create_directory(dir.file(treeName + ".tmp")); }, treeName,
         plus(treeName + ".tmp")},
        {"records file held by another program", [](const TempDir &) {}, recordsName, pair},
        {"tree file held by another program", [](const TempDir &) {}, treeName, pair},
        {"temporary records file held by another save",
         [](const TempDir &dir) { dir.write(recordsName + ".tmp", "theirs"); },
         recordsName + ".tmp", plus(recordsName + ".tmp")},
        // the records file is already replaced when the tree file cannot take its name
        {"a directory at the tree file's name",
         [](const TempDir &dir) {
             // The old tree file is moved aside to saved and a non-empty folder takes its name, so
             // the new tree file cannot be renamed onto it; the loop below checks that the records
             // file is then the old one again.
             fs::rename(dir.file(treeName), dir.file("saved"));
             fs::create_directory(dir.file(treeName));
             fs::create_directory(dir.file(treeName) + "/inside");
         },
         treeName, plus("saved")},
        {"a directory at the records file's name",
         [](const TempDir &dir) {
             // The same for the records file, so here the save fails at its first file.
             fs::rename(dir.file(recordsName), dir.file("saved"));
             fs::create_directory(dir.file(recordsName));
         },
         recordsName, plus("saved")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OldPair old(dir);
        c.arrange(dir);
        std::unique_ptr<HeldLock> lock;
        if (std::string(c.name).find("held") != std::string::npos)
            lock = std::make_unique<HeldLock>(dir.file(c.file));
        TCatalogueTree tree;
        build(tree, "New|.Sub");
        // The message names the real file, not its .tmp name.
        std::string target = c.file.substr(0, c.file.find(".tmp"));
        EXPECT_EQ(errorOf([&] { SaveDB(tree, dir.dir()); }),
                  "Cannot create file " + dir.dir() + target);
        EXPECT_EQ(filesIn(dir), c.left);
        // whichever file was moved aside is still the old one
        for (const std::string &name : {recordsName, treeName}) {
            // Whichever catalogue file is still a regular file holds its old bytes.
            if (fs::is_regular_file(dir.file(name))) {
                EXPECT_EQ(dir.read(name), name == treeName ? exampleTree : exampleRecords);
            }
        }
        if (fs::exists(dir.file("saved"))) {
            EXPECT_EQ(dir.read("saved"), target == treeName ? exampleTree : exampleRecords);
        }
        // The other save's temporary file still holds its own bytes.
        if (c.file.ends_with(".tmp") && fs::is_regular_file(dir.file(c.file))) {
            EXPECT_EQ(dir.read(c.file), "theirs");
        }
    }
}

TEST(CatalogueFiles, FirstSaveThatFailsLeavesNoFiles)
{
    TempDir dir;
    // Without a previous pair, a folder at the tree file's name makes the save fail, and no
    // records file is left behind either.
    std::filesystem::create_directory(dir.file(treeName));
    TCatalogueTree tree;
    build(tree, "New");
    EXPECT_EQ(errorOf([&] { SaveDB(tree, dir.dir()); }),
              "Cannot create file " + dir.dir() + treeName);
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{treeName}));

    const std::string missing = dir.dir() + "missing/";
    // In a folder that does not exist the records file is the first to be made, so the message
    // names it.
    EXPECT_EQ(errorOf([&] { SaveDB(tree, missing); }),
              "Cannot create file " + missing + recordsName);
}

// A write that fails half-way, as on a full disk: here the process may not write files
// beyond a size limit, which makes write() fail the same way.
class FileSizeLimit {
public:
    // Only the soft limit is lowered, which the process may raise again in the destructor. A write
    // past it fails with EFBIG, and SIGXFSZ, which would otherwise end the process, is ignored
    // meanwhile.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        // The old limit and handler come back in that order.
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(CatalogueFiles, FailedWriteLeavesThePreviousPairIntact)
{
    struct Case {
        const char *name;
        std::string label;
        std::string sectionName;
        std::string file;
    };
    const Case cases[] = {
        {"records file too large", "S", std::string(5000, 'n'), recordsName},
        {"tree file too large", std::string(5000, 't'), "S", treeName},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OldPair old(dir);
        TCatalogueTree tree;
        TCatalogueTree::RenameSection(tree.AddSection(nullptr, c.sectionName), c.label);
        std::string error;
        {
            // The block lifts the limit before the files are checked and the next case writes its
            // own pair.
            FileSizeLimit limit(1000);
            error = errorOf([&] { SaveDB(tree, dir.dir()); });
        }
        // "File too large" is the system's text for EFBIG.
        EXPECT_EQ(error, "Cannot write file " + dir.dir() + c.file + ": File too large");
        OldPair::expectIntact(dir);
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    }
}

// Our own failure messages say what the system said.
TEST(CatalogueFiles, FailuresSayWhy)
{
    using Call = FileCalls::Call;
    struct Case {
        const char *name;
        Call call;
        int error;
        bool save;
        std::string message; // after the folder
    };
    // A failed sync is reported as a write failure; a failed read names the tree file, the first
    // file a load reads.
    const Case cases[] = {
        {"a full disk", Call::Write, ENOSPC, true, "tlrecs.tdb: No space left on device"},
        {"a drive failing to flush", Call::Sync, EIO, true, "tlrecs.tdb: Input/output error"},
        {"a drive failing to read", Call::Read, EIO, false, "tltree.trc: Input/output error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OldPair old(dir);
        TCatalogueTree tree;
        build(tree, "New");
        std::string error;
        {
            FileCalls calls;
            calls.failEvery(c.call, c.error);
            // c.save picks SaveDB or LoadDB; the block ends calls before the files are checked.
            error = errorOf([&] { c.save ? SaveDB(tree, dir.dir()) : LoadDB(tree, dir.dir()); });
        }
        EXPECT_EQ(error,
                  (c.save ? "Cannot write file " : "Cannot read file ") + dir.dir() + c.message);
        OldPair::expectIntact(dir);
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    }
}

// A catalogue file that is a symbolic link: the file at the end of the link is replaced,
// beside itself, and the link stays a link.
TEST(CatalogueFiles, SymbolicLinksStayLinks)
{
    namespace fs = std::filesystem;
    TempDir dir;
    TempDir elsewhere;
    OldPair old(elsewhere);
    // the records file through two links, the tree file through a relative one
    fs::create_symlink(elsewhere.file(recordsName), dir.file("hop"));
    fs::create_symlink("hop", dir.file(recordsName));
    const fs::path relative = "../" + elsewhere.path().filename().string() + "/" + treeName;
    fs::create_symlink(relative, dir.file(treeName));

    TCatalogueTree tree;
    build(tree, "New|.Sub");
    SaveDB(tree, dir.dir());
    // Every link still points where it did.
    EXPECT_EQ(fs::read_symlink(dir.file(recordsName)), "hop");
    EXPECT_EQ(fs::read_symlink(dir.file("hop")), elsewhere.file(recordsName));
    EXPECT_EQ(fs::read_symlink(dir.file(treeName)), relative);
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName, "hop"}));
    // The new files replace the old ones in elsewhere, and neither folder keeps a temporary file.
    EXPECT_EQ(filesIn(elsewhere), (std::set<std::string>{recordsName, treeName}));
    EXPECT_EQ(elsewhere.read(treeName), "New\r\n\tSub\r\n");
    TCatalogueTree loaded;
    LoadDB(loaded, dir.dir());
    EXPECT_EQ(outline(loaded), "New|.Sub");
    EXPECT_EQ(names(loaded), "New|Sub");

    // a link to a file that does not exist yet: the file is made where the link points
    fs::remove(dir.file(treeName));
    // A link to a file that does not exist yet, in a folder that does.
    fs::create_symlink(elsewhere.file("fresh.trc"), dir.file(treeName));
    SaveDB(tree, dir.dir());
    EXPECT_TRUE(fs::is_symlink(dir.file(treeName)));
    EXPECT_EQ(elsewhere.read("fresh.trc"), "New\r\n\tSub\r\n");
}

TEST(CatalogueFiles, LinksThatCannotBeFollowedSafelyAreRefused)
{
    namespace fs = std::filesystem;
    struct Case {
        const char *name;
        std::function<void(const TempDir &)> link; // puts a link at the records file's name
        const char *message;                       // after the records file's path
    };
    // A loop of links gets "Cannot follow the symbolic link" with the system's reason; a link to a
    // folder and one into a missing folder get Cannot create file with no reason after it.
    const Case cases[] = {
        {"a link to itself",
         [](const TempDir &dir) { fs::create_symlink(recordsName, dir.file(recordsName)); },
         ": Too many levels of symbolic links"},
        {"two links to each other",
         [](const TempDir &dir) {
             fs::create_symlink(recordsName, dir.file("other"));
             fs::create_symlink("other", dir.file(recordsName));
         },
         ": Too many levels of symbolic links"},
        {"a link to a folder",
         [](const TempDir &dir) {
             fs::create_directory(dir.file("folder"));
             fs::create_symlink("folder", dir.file(recordsName));
         },
         ""},
        {"a link into a folder that does not exist",
         [](const TempDir &dir) { fs::create_symlink("missing/x", dir.file(recordsName)); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        OldPair old(dir);
        // The old records file is moved aside to saved so the link can take its name and its bytes
        // can be checked afterwards.
        fs::rename(dir.file(recordsName), dir.file("saved"));
        c.link(dir);
        const std::set<std::string> before = filesIn(dir);
        TCatalogueTree tree;
        build(tree, "New");
        EXPECT_EQ(errorOf([&] { SaveDB(tree, dir.dir()); }),
                  (*c.message ? "Cannot follow the symbolic link " : "Cannot create file ") +
                      dir.dir() + recordsName + c.message);
        // Not even a temporary file was added.
        EXPECT_EQ(filesIn(dir), before);
        EXPECT_EQ(dir.read(treeName), exampleTree);
        EXPECT_EQ(dir.read("saved"), exampleRecords);
    }
}

// Files and folders a user may not write are left as they are. The permissions are set
// after the previous pair is saved; `files` says whose the two files are then.
struct PermissionCase {
    const char *name;
    // Whether the previous pair is saved before the permissions are set.
    bool oldPair;
    // Sets the permissions and owners for the case.
    std::function<void(const TempDir &)> arrange;
    // The expected error, with %d where the data folder's path goes.
    std::string message; // with "%d" for the data folder
};

void expectRefused(const PermissionCase &c)
{
    namespace fs = std::filesystem;
    SCOPED_TRACE(c.name);
    test::OrdinaryUser user;
    // The test fails here when no ordinary user is available to run the save.
    ASSERT_TRUE(user.available());
    TempDir dir;
    // Only the construction matters: the pair's files stay after the object ends.
    if (c.oldPair)
        OldPair old(dir);
    // The folder and every file in it are given to the ordinary user before arrange sets modes, so
    // the modes apply to that user as owner.
    user.own(dir.path().string());
    for (const std::string &name : filesIn(dir))
        user.own(dir.file(name));
    c.arrange(dir);
    const std::set<std::string> before = filesIn(dir);
    // The save runs as that user, and its error text is what run returns.
    const std::string error = user.run([&] {
        TCatalogueTree tree;
        build(tree, "New");
        return errorOf([&] { SaveDB(tree, dir.dir()); });
    });
    std::string message = c.message;
    // %d becomes the folder path with its separator.
    message.replace(message.find("%d"), 2, dir.dir());
    EXPECT_EQ(error, message);
    EXPECT_EQ(filesIn(dir), before);
    if (c.oldPair)
        OldPair::expectIntact(dir);
}

void setMode(const std::string &path, std::filesystem::perms mode)
{
    std::filesystem::permissions(path, mode);
}

TEST(CatalogueFiles, WriteProtectedFilesAndFoldersAreNotReplaced)
{
    using std::filesystem::perms;
    // A write-protected file is refused though the folder would let it be renamed over; a
    // write-protected folder with files gets its own message; one without files fails at the first
    // file.
    const PermissionCase cases[] = {
        {"a write-protected records file", true,
         [](const TempDir &dir) { setMode(dir.file(recordsName), perms::owner_read); },
         "Cannot create file %d" + recordsName},
        {"a write-protected tree file", true,
         [](const TempDir &dir) { setMode(dir.file(treeName), perms::owner_read); },
         "Cannot create file %d" + treeName},
        // the files could be overwritten in place, but then a crash or a full disk half-way
        // would lose both the old catalogue and the new one
        {"a write-protected folder", true,
         [](const TempDir &dir) {
             setMode(dir.path().string(), perms::owner_read | perms::owner_exec);
         },
         "Cannot save the catalogue in %d: the folder is write-protected, and the catalogue "
         "files are only ever replaced whole, never overwritten"},
        {"a write-protected folder without files", false,
         [](const TempDir &dir) {
             setMode(dir.path().string(), perms::owner_read | perms::owner_exec);
         },
         "Cannot create file %d" + recordsName},
    };
    for (const PermissionCase &c : cases)
        expectRefused(c);
}

TEST(CatalogueFiles, AnotherUsersFilesInASharedFolderAreNotReplaced)
{
    using std::filesystem::perms;
    // Giving a file to another user needs root, so other users skip this test.
    if (!test::OrdinaryUser::canMakeOthersFiles())
        GTEST_SKIP() << "only root can give a file to another user";
    // a folder of root's that everybody may write, holding a records file of root's
    const auto anothersFile = [](const TempDir &dir, perms folder, perms file) {
        // uid and gid 0 make root the owner of the folder and of the records file.
        ASSERT_EQ(::chown(dir.path().c_str(), 0, 0), 0);
        setMode(dir.path().string(), folder);
        ASSERT_EQ(::chown(dir.file(recordsName).c_str(), 0, 0), 0);
        setMode(dir.file(recordsName), file);
    };
    const PermissionCase cases[] = {
        {"another user's records file", true,
         [&](const TempDir &dir) {
             anothersFile(dir, perms::all,
                          perms::owner_read | perms::owner_write | perms::group_read |
                              perms::others_read);
         },
         "Cannot create file %d" + recordsName},
        // there, only its owner may replace a file, even one that anybody may write
        {"another user's writable file in a folder with the sticky bit", true,
         [&](const TempDir &dir) { anothersFile(dir, perms::all | perms::sticky_bit, perms::all); },
         "Cannot create file %d" + recordsName},
    };
    for (const PermissionCase &c : cases)
        expectRefused(c);
}

// Another program loading (shared) or saving (exclusive) the catalogue of a folder.
class HeldFolder {
public:
    HeldFolder(const TempDir &dir, int operation)
        : fd_(::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        // A non-blocking flock on the folder itself; the test fails at once if it cannot be taken.
        EXPECT_EQ(::flock(fd_, operation | LOCK_NB), 0);
    }
    ~HeldFolder() { ::close(fd_); }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

private:
    int fd_;
};

// Waits its short while for the other program, then gives up, having changed nothing.
TEST(CatalogueFiles, ACatalogueInUseIsLeftAsItIs)
{
    TempDir dir;
    OldPair old(dir);
    const std::string inUse = "The catalogue in " + dir.dir() + " is in use by another program";
    TCatalogueTree tree;
    build(tree, "Old|.Kept");
    {
        HeldFolder saving(dir, LOCK_EX);
        // While another program holds the exclusive lock, a load gives up and leaves the tree.
        EXPECT_EQ(errorOf([&] { LoadDB(tree, dir.dir()); }), inUse);
        EXPECT_EQ(outline(tree), "Old|.Kept");
        EXPECT_EQ(names(tree), "Old|Kept");
    }
    {
        HeldFolder loading(dir, LOCK_SH);
        // A shared lock keeps a save from replacing the files.
        EXPECT_EQ(errorOf([&] { SaveDB(tree, dir.dir()); }), inUse);
        OldPair::expectIntact(dir);
        EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
        // a load takes its turn too, as each file is opened without sharing
        EXPECT_EQ(errorOf([&] { LoadDB(tree, dir.dir()); }), inUse);
        EXPECT_EQ(outline(tree), "Old|.Kept");
    }
}

TEST(CatalogueFiles, SaveReplacesThePreviousPair)
{
    namespace fs = std::filesystem;
    TempDir dir;
    OldPair old(dir);
    // Mode 0600: the new records file must end up with the old file's permissions.
    fs::permissions(dir.file(recordsName), fs::perms::owner_read | fs::perms::owner_write);
    TCatalogueTree tree;
    build(tree, "New");
    SaveDB(tree, dir.dir());
    EXPECT_EQ(dir.read(treeName), "New\r\n");
    EXPECT_EQ(dir.read(recordsName), u16(1) + field("New") + field("") + field("") + field(""));
    EXPECT_EQ(filesIn(dir), (std::set<std::string>{recordsName, treeName}));
    EXPECT_EQ(fs::status(dir.file(recordsName)).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace tl::catalogue
