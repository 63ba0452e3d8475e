#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "case_names.h"
#include "common/error.h"
#include "progress_sinks.h"
#include "reader/detect.h"
#include "reader/docfile.h"
#include "reader/kernels.h"
#include "reader/marks.h"
#include "reader/positionmap.h"
#include "reader/scan.h"
#include "tempdir.h"
#include "whole_text.h"

using namespace std::string_literals;
using tl::reader::Position;

namespace {

using tl::test::CountingSink;

using MarkList = std::vector<std::pair<Position, std::string>>;

MarkList marksOf(std::string_view text, const std::vector<Position> &markPos,
                 const std::vector<tl::reader::Title> &titles)
{
    MarkList marks;
    EXPECT_EQ(titles.size(), markPos.size());
    for (std::size_t k = 0; k < markPos.size(); ++k)
        marks.emplace_back(markPos[k], std::string(tl::reader::titleText(text, titles[k])));
    return marks;
}

MarkList marksOf(const tl::reader::ScanResult &result)
{
    return marksOf(result.text.bytes(), result.markPos, result.titles);
}

struct ScanCase {
    std::string_view name;
    std::string file;
    std::string key;
    MarkList marks;
    int advances; // the visits, while L < 100
};

using tl::test::cases::PrintTo;

class ScanTest : public testing::TestWithParam<ScanCase> {
protected:
    tl::test::TempDir dir;
};

TEST_P(ScanTest, FindsTheMarksWithTheirTitlesAndVisits)
{
    const ScanCase &c = GetParam();
    CountingSink sink;
    const tl::reader::ScanResult result =
        tl::reader::ScanContents(c.key, dir.write("doc.txt", c.file), sink);
    EXPECT_EQ(marksOf(result), c.marks);
    EXPECT_EQ(sink.begins, 1);
    EXPECT_FALSE(sink.advancedBeforeBegin);
    EXPECT_EQ(sink.advances, c.advances);

    // The same from the bytes in memory, with each variant of the byte loops.
    for (std::size_t v = 0; v < tl::test::variants().size(); ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        const tl::reader::kernels::Kernels &kernels = *tl::test::variants()[v];
        const tl::reader::DocText text = tl::test::normalised(c.file, kernels);
        CountingSink counted;
        const tl::reader::Marks marks = tl::test::scanWhole(text.view(), c.key, counted, kernels);
        EXPECT_EQ(marksOf(text.view(), marks.markPos, marks.titles), c.marks);
        EXPECT_EQ(counted.advances, c.advances);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanTest,
    testing::Values(
        // Visits 1-8, 15-23, 29-35.
        ScanCase{"worked_example",
                 "Intro\n## One\nAlpha\n##Two\nBeta",
                 "##",
                 {{8, "One"}, {23, "Two"}},
                 24},
        ScanCase{"mark_mid_line", "a ## b ## c\r\nrest\r\n", "##", {{3, "b ## c"}}, 10},
        ScanCase{"key_twice_on_a_line_is_one_mark", "## a ## b\n", "##", {{1, "a ## b"}}, 2},
        ScanCase{"case_sensitive", "AB x\nab y\n", "ab", {{7, "y"}}, 8},
        ScanCase{"key_alone_or_with_spaces_gives_empty_titles",
                 "##\n##   \n",
                 "##",
                 {{1, ""}, {5, ""}},
                 4},
        ScanCase{"tab_and_trailing_spaces_stay", "##\tT  \n", "##", {{1, "\tT  "}}, 2},
        ScanCase{"lf_breaks_shift_positions", "x\ny\n## h\n", "##", {{7, "h"}}, 8},
        ScanCase{"longer_key", "%%% A\nxyz\n%%% B\n", "%%%", {{1, "A"}, {13, "B"}}, 9},
        ScanCase{"heading_longer_than_a_block",
                 "## " + std::string(100, 'x') + "\n## b\n" + std::string(150, 'y') + "\n",
                 "##",
                 {{1, std::string(100, 'x')}, {106, "b"}},
                 52}, // 156 visits, L = 263
        ScanCase{"last_line_without_break", "a\r## end", "##", {{4, "end"}}, 5},
        ScanCase{"empty_key_finds_nothing", "## a\n", "", {}, 6},
        ScanCase{"empty_file", "", "##", {}, 0},
        ScanCase{"nul_ends_the_text_before_the_mark", "A\0## x"s, "##", {}, 3},
        ScanCase{"key_with_cr_lf_finds_nothing", "a\r\nb\r\n", "a\r\n", {}, 6},
        ScanCase{"key_with_lf_finds_nothing", "a\nb\n", "\n", {}, 6},
        ScanCase{"key_never_runs_past_the_end", "x ##", "## ", {}, 6}),
    [](const auto &info) { return std::string(info.param.name); });

// The bar advances once per (L div 100 + 1) visits and never reaches 100 in the loop.
TEST(ScanProgress, AdvancesAsTheTextLengthSays)
{
    const std::pair<std::size_t, int> table[] = {{35, 35},  {99, 99},   {100, 50},
                                                 {250, 83}, {1000, 90}, {12345, 99}};
    tl::test::TempDir dir;
    for (const auto &[length, advances] : table) {
        CountingSink sink;
        const std::string path = dir.write("doc.txt", std::string(length - 2, 'x') + "\n");
        const tl::reader::ScanResult result = tl::reader::ScanContents("##", path, sink);
        EXPECT_EQ(result.text.length(), length);
        EXPECT_TRUE(result.markPos.empty());
        EXPECT_EQ(sink.begins, 1);
        EXPECT_EQ(sink.advances, advances) << "L = " << length;
    }
}

TEST(ScanProgress, CountsOnlyTheVisitsAroundMarkedLines)
{
    // L = 250: the mark's visit, then positions 6 to 250 after its line; 246 visits in
    // steps of 3.
    CountingSink sink;
    const std::string text = "## h\r\n" + std::string(242, 'x') + "\r\n";
    tl::test::scanWhole(text, "##", sink);
    EXPECT_EQ(sink.advances, 82);
}

// Notes what the reading tells, and whether the sink had begun by then.
struct ReadingLog : tl::reader::ReadingProgress {
    explicit ReadingLog(const CountingSink &sink) : sink_(sink) {}
    std::vector<std::uint64_t> bytes;
    std::uint64_t fileSize = 0;
    bool toldAfterBegin = false;
    void read(std::uint64_t read, std::uint64_t size) override
    {
        bytes.push_back(read);
        fileSize = size;
        toldAfterBegin = toldAfterBegin || sink_.begins > 0;
    }

private:
    const CountingSink &sink_;
};

// Told once the file is open, then once for each piece read, with all the bytes read so far:
// the two parts of a large document are read at once, so their pieces come in either order.
TEST(ScanProgress, ReadingIsToldPieceByPieceBeforeTheSinkBegins)
{
    constexpr std::uint64_t chunk = tl::reader::DocumentFile::defaultChunkBytes;
    const std::string threePieces = "## a\n" + std::string(2 * chunk, 'x') + "\n## b\n";
    struct Case {
        const char *what;
        std::string file;
        std::size_t pieces;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"one piece", "## a\nbody\n", 1},
        {"three pieces", threePieces, 3},
    };
    tl::test::TempDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.write("doc.txt", c.file);
        CountingSink alone;
        const tl::reader::ScanResult expected = tl::reader::ScanContents("##", path, alone);

        CountingSink sink;
        ReadingLog reading(sink);
        const tl::reader::ScanResult result =
            tl::reader::ScanContents("##", path, sink, std::nullopt, &reading);
        ASSERT_EQ(reading.bytes.size(), c.pieces + 1);
        EXPECT_EQ(reading.bytes.front(), 0u);
        EXPECT_EQ(reading.bytes.back(), c.file.size());
        EXPECT_EQ(std::adjacent_find(reading.bytes.begin(), reading.bytes.end(),
                                     [](auto a, auto b) { return b <= a; }),
                  reading.bytes.end())
            << "not increasing";
        EXPECT_EQ(reading.fileSize, c.file.size());
        EXPECT_FALSE(reading.toldAfterBegin);
        // The sink hears exactly what it hears without the reading told.
        EXPECT_EQ(sink.begins, alone.begins);
        EXPECT_EQ(sink.advances, alone.advances);
        EXPECT_EQ(marksOf(result), marksOf(expected));
    }
}

TEST(ScanProgress, WhatTheReadingThrowsEndsTheScanAndFreesTheFile)
{
    struct Stop {};
    struct Stopper : tl::reader::ReadingProgress {
        int stopAt = 0;
        int told = 0;
        void read(std::uint64_t, std::uint64_t) override
        {
            if (told++ == stopAt)
                throw Stop{};
        }
    };
    tl::test::TempDir dir;
    const std::string path = dir.write(
        "doc.txt", "## a\n" + std::string(3 * tl::reader::DocumentFile::defaultChunkBytes, 'x'));
    for (int stopAt : {0, 1, 2}) {
        SCOPED_TRACE(stopAt);
        CountingSink sink;
        Stopper stopper;
        stopper.stopAt = stopAt;
        EXPECT_THROW(tl::reader::ScanContents("##", path, sink, std::nullopt, &stopper), Stop);
        EXPECT_EQ(stopper.told, stopAt + 1);
        EXPECT_EQ(sink.begins, 0);
        EXPECT_EQ(sink.advances, 0u);
        const int fd = open(path.c_str(), O_RDONLY);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        close(fd);
    }
}

// A document large enough to be read in two parts at once: stopped anywhere, or read to
// its end, the same as any other.
TEST(ScanProgress, ALargeDocumentStopsAnywhereAndReadsWhole)
{
    struct Stop {};
    struct Stopper : tl::reader::ReadingProgress {
        std::uint64_t stopAt = 0;
        void read(std::uint64_t bytes, std::uint64_t) override
        {
            if (bytes >= stopAt)
                throw Stop{};
        }
    };
    std::string text;
    std::size_t headings = 0;
    while (text.size() < (std::size_t(40) << 20))
        text += "## heading " + std::to_string(headings++) + "\n" + std::string(3000, 'x') + "\r\n";
    tl::test::TempDir dir;
    const std::string path = dir.write("big.txt", text);
    for (std::uint64_t stopAt :
         {std::uint64_t(0), std::uint64_t(10) << 20, std::uint64_t(39) << 20}) {
        SCOPED_TRACE(stopAt);
        CountingSink sink;
        Stopper stopper;
        stopper.stopAt = stopAt;
        EXPECT_THROW(tl::reader::ScanContents("##", path, sink, std::nullopt, &stopper), Stop);
        EXPECT_EQ(sink.begins, 0);
    }
    CountingSink sink;
    const tl::reader::ScanResult result = tl::reader::ScanContents("##", path, sink);
    ASSERT_EQ(result.markPos.size(), headings);
    // Placed piece by piece from each part's own counts, where the copying reference puts them.
    CountingSink referenceSink;
    EXPECT_EQ(result.markPos,
              tl::test::scanWhole(tl::test::normalised(text).view(), "##", referenceSink).markPos);
    EXPECT_EQ(tl::reader::titleText(result.text.bytes(), result.titles.back()),
              "heading " + std::to_string(headings - 1));
    EXPECT_EQ(result.text.length(), text.size() + headings); // each lone LF one byte more
    EXPECT_EQ(sink.advances, 99);
}

class ScanFailure : public testing::Test {
protected:
    void expectCannotOpen(const std::string &path)
    {
        CountingSink sink;
        try {
            tl::reader::ScanContents("##", path, sink);
            ADD_FAILURE() << "opened " << path;
        } catch (const tl::Error &e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
        EXPECT_EQ(sink.begins, 0);
        EXPECT_EQ(sink.advances, 0);
    }

    tl::test::TempDir dir;
};

TEST_F(ScanFailure, MissingFileOrFolder)
{
    expectCannotOpen(dir.file("missing.txt"));
    expectCannotOpen(dir.path().string());
    expectCannotOpen("");
}

// Only a regular file has an end to read to: a FIFO or a device could block the read for
// ever or never end, so each is refused before anything is read.
TEST_F(ScanFailure, AnythingButARegularFile)
{
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    expectCannotOpen(fifo); // no writer

    const std::string heldFifo = dir.file("held-fifo");
    ASSERT_EQ(mkfifo(heldFifo.c_str(), 0600), 0);
    const int writer = open(heldFifo.c_str(), O_RDWR | O_NONBLOCK); // a writer that stays silent
    ASSERT_GE(writer, 0);
    expectCannotOpen(heldFifo);
    ASSERT_EQ(write(writer, "## a\n", 5), 5); // or one that has written and goes on
    expectCannotOpen(heldFifo);
    close(writer);

    expectCannotOpen("/dev/zero");
    expectCannotOpen("/dev/null");

    const std::string socketPath = dir.file("socket");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    expectCannotOpen(socketPath);
    close(listener);
}

TEST_F(ScanFailure, FileWithoutReadAccess)
{
    const std::string path = dir.write("secret.txt", "## x\n");
    chmod(path.c_str(), 0);
    if (geteuid() != 0) {
        expectCannotOpen(path);
        return;
    }
    // Root reads every file: try as an ordinary user instead.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        CountingSink sink;
        try {
            tl::reader::ScanContents("##", path, sink);
            _exit(3);
        } catch (const tl::Error &e) {
            _exit(e.what() == "Cannot open file " + path && sink.begins == 0 ? 0 : 4);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(ScanFailure, FileHeldByAnotherOpenFile)
{
    const std::string path = dir.write("held.txt", "## x\n");
    const int fd = open(path.c_str(), O_RDONLY);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    expectCannotOpen(path);
    close(fd);
    CountingSink sink;
    EXPECT_EQ(tl::reader::ScanContents("##", path, sink).markPos.size(), 1u);
}

TEST_F(ScanFailure, FileHeldByAnotherProcess)
{
    const std::string path = dir.write("held.txt", "## x\n");
    int locked[2], release[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = open(path.c_str(), O_RDONLY);
        char c = flock(fd, LOCK_SH) == 0 ? 'y' : 'n';
        (void)!write(locked[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    expectCannotOpen(path);
    (void)!write(release[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {locked[0], locked[1], release[0], release[1]})
        close(fd);
}

// A sink that checks, while the scan runs, that nobody else can take the document.
struct LockProbe : CountingSink {
    std::string path;
    bool heldAtBegin = false;
    void begin() override
    {
        CountingSink::begin();
        const int fd = open(path.c_str(), O_RDONLY);
        heldAtBegin = fd >= 0 && flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);
    }
};

TEST(ScanContents, HoldsTheFileUntilTheScanEnds)
{
    tl::test::TempDir dir;
    LockProbe probe;
    probe.path = dir.write("doc.txt", "## a\n## b\n");
    tl::reader::ScanContents("##", probe.path, probe);
    EXPECT_TRUE(probe.heldAtBegin);
    const int fd = open(probe.path.c_str(), O_RDONLY);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0); // released afterwards
    close(fd);
}

TEST(ScanContents, TellsWhetherTheTextIsPlainAscii)
{
    struct Case {
        std::string_view name;
        std::string file;
        bool ascii;
    } cases[] = {
        {"empty", "", true},
        {"ascii", "## a\r\nplain\n", true},
        {"utf8", "## caf\xc3\xa9\n", false},
        {"latin1", "## caf\xe9\n", false},
        // A high byte in the last chunk still counts.
        {"late_high_byte",
         std::string(tl::reader::DocumentFile::defaultChunkBytes + 5, 'x') + "\xe9", false},
    };
    tl::test::TempDir dir;
    for (const Case &c : cases) {
        CountingSink sink;
        EXPECT_EQ(tl::reader::ScanContents("##", dir.write("doc.txt", c.file), sink).asciiOnly,
                  c.ascii)
            << c.name;
    }
}

TEST(ScanContents, MarksAcrossReadChunks)
{
    // The line break between the first chunk and the second is one CR LF split in two.
    tl::test::TempDir dir;
    std::string bytes(tl::reader::DocumentFile::defaultChunkBytes - 1, 'x');
    bytes += "\r\n## next\n";
    CountingSink sink;
    const tl::reader::ScanResult result =
        tl::reader::ScanContents("##", dir.write("doc.txt", bytes), sink);
    const auto at = static_cast<Position>(tl::reader::DocumentFile::defaultChunkBytes) + 2;
    EXPECT_EQ(marksOf(result), (MarkList{{at, "next"}}));
}

// `n` bytes of lines, a heading now and then; the last line may be cut short.
std::string linesOf(std::size_t n)
{
    std::string s;
    for (int i = 0; s.size() < n; ++i)
        s += (i % 3 ? "text of line " : "## heading ") + std::to_string(i) + "\n";
    s.resize(n);
    return s;
}

// A document of two pieces or more is read in two parts at once, parted on a piece's edge and
// scanned from the first line that starts after it: the same marks, titles, visits and text
// as the whole text scanned at once, whatever lies at the edge.
TEST(ScanContents, ReadInTwoPartsAsInOne)
{
    // 1000 bytes in pieces of 64 or of 448: both part them at byte 448.
    constexpr std::size_t edge = 448;
    const auto around = [](std::string middle, std::size_t at) {
        std::string doc = linesOf(at) + middle;
        return doc + linesOf(1000 - doc.size());
    };
    const std::pair<std::string_view, std::string> cases[] = {
        {"break_before_the_edge", around("\n", edge - 1)},
        {"pair_across_the_edge", around("\r\n", edge - 1)},
        {"lone_cr_before_the_edge", around("\r## x\n", edge - 1)},
        {"key_across_the_edge", around("\n##across\n", edge - 2)},
        {"marked_line_across_the_edge", around("\n## a title that runs past the edge\n", 420)},
        {"line_starting_on_the_edge", around("## on the edge\n", edge)},
        {"no_line_after_the_edge", linesOf(400) + "\n## last" + std::string(592, 'x')},
        {"nul_before_the_edge", around("\0"s, 300)},
        {"nul_before_the_first_line_after_the_edge", around("x\0abc\n"s, edge)},
        {"nul_after_the_edge", around("\0"s, 700)},
        {"cr_at_the_end", linesOf(999) + "\r"},
        {"lone_crs",
         [] {
             std::string doc = linesOf(1000);
             std::replace(doc.begin(), doc.end(), '\n', '\r');
             return doc;
         }()},
    };
    tl::test::TempDir dir;
    for (const auto &[name, doc] : cases) {
        ASSERT_EQ(doc.size(), 1000u) << name;
        const std::string text(tl::test::normalised(doc).view());
        CountingSink referenceSink;
        const tl::reader::Marks reference = tl::test::scanWhole(text, "##", referenceSink);
        const std::string path = dir.write("doc.txt", doc);
        for (std::size_t piece : {std::size_t(64), edge}) {
            SCOPED_TRACE(std::string(name) + ", pieces of " + std::to_string(piece));
            CountingSink sink;
            const tl::reader::ScanResult result =
                tl::reader::ScanContents("##", path, sink, std::nullopt, nullptr, piece);
            EXPECT_EQ(tl::test::wholeText(result.text), text);
            EXPECT_EQ(marksOf(result), marksOf(text, reference.markPos, reference.titles));
            EXPECT_EQ(sink.advances, referenceSink.advances);
            ASSERT_EQ(result.rawMarkPos.size(), result.markPos.size());
            for (std::size_t k = 0; k < result.markPos.size(); ++k)
                EXPECT_EQ(
                    result.text.normalisedOf(static_cast<std::uint64_t>(result.rawMarkPos[k] - 1)) +
                        1,
                    static_cast<std::uint64_t>(result.markPos[k]));
        }
    }
}

// Marks by the hundred thousand in each part: the second part's are taken over a stretch at
// a time, each given back once copied.
TEST(ScanContents, ReadInTwoPartsWithManyMarks)
{
    std::string doc;
    for (int i = 0; doc.size() < (std::size_t(4) << 20); ++i)
        doc += "## " + std::to_string(i) + (i % 2 ? "\n" : "\r\n");
    tl::test::TempDir dir;
    CountingSink sink;
    const tl::reader::ScanResult result =
        tl::reader::ScanContents("##", dir.write("doc.txt", doc), sink);
    const std::string text(tl::test::normalised(doc).view());
    CountingSink referenceSink;
    const tl::reader::Marks reference = tl::test::scanWhole(text, "##", referenceSink);
    ASSERT_GT(reference.markPos.size(), 400000u);
    EXPECT_EQ(result.markPos, reference.markPos);
    EXPECT_TRUE(marksOf(result) == marksOf(text, reference.markPos, reference.titles));
    EXPECT_EQ(sink.advances, referenceSink.advances);
}

struct FindCase {
    std::string_view text;
    std::size_t from;
    std::string_view key;
    std::size_t found;
};

// Index of the first mark of `key` at or after `from` in a text without line breaks, where
// every occurrence of the key is a candidate: the first place where the whole key fits and
// matches, or npos.
std::size_t firstMark(std::string_view text, std::size_t from, std::string_view key,
                      const tl::reader::kernels::Kernels &kernels = tl::reader::kernels::best())
{
    if (from > text.size())
        return std::string_view::npos;
    tl::reader::MarkScanner scanner(key, kernels);
    scanner.scan(text.substr(from), true);
    const tl::reader::Marks marks = scanner.takeMarks();
    return marks.markPos.empty() ? std::string_view::npos
                                 : from + static_cast<std::size_t>(marks.markPos.front()) - 1;
}

TEST(FindKey, FindsOnlyWholeKeysThatFit)
{
    constexpr std::size_t none = std::string_view::npos;
    const std::string hashes(100, '#');
    const std::string tail = hashes + "#!";
    const FindCase table[] = {
        {"abc", 0, "cd", none},
        {"ab", 0, "abc", none},
        {"xx##", 0, "##", 2},
        {"xx##", 3, "##", none},
        {"xx##", 9, "##", none},
        {"", 0, "#", none},
        {"a#", 0, "#", 1},
        {"abc", 0, "", none},
        {hashes, 0, "#!", none},
        {tail, 0, "#!", 100},
        {tail, 100, "#!", 100},
        {tail, 101, "#!", none},
        {"aXb aXb aXc", 0, "aXc", 8},
        {"0123456789abcdefaXbaXc", 0, "aXc", 19},
        {"ab AB aB", 0, "AB", 3},
    };
    for (const FindCase &c : table)
        EXPECT_EQ(firstMark(c.text, c.from, c.key), c.found)
            << testing::PrintToString(c.text) << " from " << c.from << " key " << c.key;
}

// Dense texts, where nearly every position is a candidate, and sparse ones, where long runs
// hold none of the key's bytes and are passed over whole; each held exactly as long as it is,
// so that a sanitizer build sees any look past its end.
TEST(FindKey, AgreesWithAPlainSearch)
{
    std::mt19937 random(11);
    const std::string alphabet = "##!a";
    for (const tl::reader::kernels::Kernels *kernels : tl::reader::kernels::available()) {
        for (int round = 0; round < 3000; ++round) {
            const bool sparse = round % 2;
            std::string text(random() % (sparse ? 2000 : 300), ' ');
            std::string key(1 + random() % 5, ' ');
            for (char &c : text)
                c = sparse && random() % 200 ? 'a' : alphabet[random() % alphabet.size()];
            for (char &c : key)
                c = alphabet[random() % alphabet.size()];
            const std::size_t from = random() % (text.size() + 2);
            const std::vector<char> exact(text.begin(), text.end());
            const std::string_view view(exact.data(), exact.size());
            ASSERT_EQ(firstMark(view, from, key, *kernels),
                      from > view.size() ? view.npos : view.find(key, from))
                << text << " from " << from << " key " << key;
        }
    }
}

// Scanning a text while it grows gives what one scan of the whole gives, wherever it grows.
TEST(MarkScanner, FindsTheSameMarksInAGrowingText)
{
    const std::string texts[] = {
        "Intro\r\n## One\r\nAlpha\r\n##Two\r\nBeta\r\n",
        "## a ## b\r\n##\r\n x ## y\r\n##   \r\n",
        std::string(70, '#') + "#!\r\n" + std::string(60, '#') + "\r\n#!#!\r\n",
        [] { // more marks than one batch
            std::string many;
            for (int i = 0; i < 300; ++i)
                many += "#\r\n";
            return many;
        }(),
    };
    for (const tl::reader::kernels::Kernels *kernels : tl::reader::kernels::available())
        for (const std::string &text : texts)
            for (const std::string key : {"##", "#!", "#", "## ", "#!#"}) {
                CountingSink whole;
                const tl::reader::Marks expected = tl::test::scanWhole(text, key, whole);
                for (std::size_t cut = 0; cut <= text.size(); ++cut) {
                    tl::reader::MarkScanner scanner(key, *kernels);
                    scanner.scan(std::string_view(text).substr(0, cut), false);
                    scanner.scan(text, true);
                    CountingSink pieces;
                    tl::reader::VisitCounter(text.size()).visit(scanner.visits(), pieces);
                    const tl::reader::Marks marks = scanner.takeMarks();
                    ASSERT_EQ(marks.markPos, expected.markPos) << key << " cut at " << cut;
                    ASSERT_EQ(marks.titles.size(), expected.titles.size());
                    for (std::size_t k = 0; k < marks.titles.size(); ++k)
                        EXPECT_EQ(tl::reader::titleText(text, marks.titles[k]),
                                  tl::reader::titleText(text, expected.titles[k]));
                    EXPECT_EQ(pieces.advances, whole.advances);
                }
            }
}

// Scanning a document's own bytes, where a line may end with a lone CR or LF or with none at
// the end, finds the marks and titles of its normalised text: each mark where the position map
// puts it.
TEST(MarkScanner, FindsInTheDocumentsOwnBytesWhatItsNormalisedTextHolds)
{
    std::mt19937 random(17);
    const std::string alphabet = "##ab \r\n\n";
    for (int round = 0; round < 1500; ++round) {
        std::string raw(random() % 300, ' ');
        for (char &c : raw)
            c = alphabet[random() % alphabet.size()];
        const std::string text(tl::test::normalised(raw).view());
        for (const tl::reader::kernels::Kernels *kernels : tl::reader::kernels::available()) {
            for (const std::string key : {"##", "#", "## ", "#a"}) {
                CountingSink sink;
                const tl::reader::Marks expected = tl::test::scanWhole(text, key, sink, *kernels);
                tl::reader::MarkScanner scanner(key, *kernels);
                const std::size_t cut = random() % (raw.size() + 1);
                scanner.scan(std::string_view(raw).substr(0, cut), false);
                scanner.scan(raw, true);
                const tl::reader::Marks marks = scanner.takeMarks();
                tl::reader::PositionMap map(64, *kernels);
                map.append(raw);
                map.finish();
                tl::reader::PositionMap::Cursor cursor(map, raw);
                ASSERT_EQ(marks.markPos.size(), expected.markPos.size())
                    << testing::PrintToString(raw) << " key " << key;
                for (std::size_t k = 0; k < marks.markPos.size(); ++k) {
                    const auto mark = static_cast<std::uint64_t>(marks.markPos[k] - 1);
                    ASSERT_EQ(static_cast<tl::reader::Position>(cursor.normalisedOf(mark)) + 1,
                              expected.markPos[k])
                        << testing::PrintToString(raw) << " key " << key << " mark " << k;
                    ASSERT_EQ(tl::reader::titleText(raw, marks.titles[k]),
                              tl::reader::titleText(text, expected.titles[k]))
                        << testing::PrintToString(raw) << " key " << key << " mark " << k;
                }
            }
        }
    }
}

} // namespace
