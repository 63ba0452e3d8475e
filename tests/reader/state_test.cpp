/*
 * Checks ReaderState::open end to end on files written to a temporary directory. A parameterised
 * table gives each file's bytes and key, and what open must produce: the normalised text, the mark
 * positions, titles, sections and encoding. The plain tests cover the empty state, a failed open,
 * an open stopped mid-read, reopening, reset, a single line of about 3 MiB, and a file changed
 * under an open document. Each test writes its file with TempDir, opens it with a key and a
 * progress sink, then reads the state back through text(), mark_pos(), title(), section() and
 * encoding(). The sinks count begin() calls, so a test can tell whether scanning started.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/error.h"
#include "reader/state.h"
#include "tempdir.h"
#include "whole_text.h"

using namespace std::string_literals;

namespace tl::test {
using namespace tl::reader;
namespace {

// Counts the calls a scan makes; the tests here check only begins, which tells whether open() got
// as far as scanning.
struct CountingSink : ProgressSink {
    int begins = 0;
    int advances = 0;
    void begin() override { ++begins; }
    void advance() override { ++advances; }
};

// Collects title(k) for every index below entries(), so a whole document's titles compare as one
// vector; it is empty when nothing is open.
std::vector<std::string> titlesOf(const ReaderState &state)
{
    std::vector<std::string> titles;
    for (std::size_t k = 0; k < state.entries(); ++k)
        titles.emplace_back(state.title(k));
    return titles;
}

// Walks the entries like titlesOf but through section(k). In AFileChangedWhileOpenGivesNoSection,
// section(k) throws DocumentChanged once the file has changed, so this helper is used only on
// documents left alone.
std::vector<std::string> sectionsOf(const ReaderState &state)
{
    std::vector<std::string> sections;
    for (std::size_t k = 0; k < state.entries(); ++k)
        sections.emplace_back(state.section(k));
    return sections;
}

// How a ReaderState holding no document reads: no text, marks, entries or titles. section(0) gives
// an empty string rather than throwing, although there is no entry 0.
void expectNothingRead(const ReaderState &state)
{
    EXPECT_EQ(state.textLength(), 0u);
    EXPECT_TRUE(state.mark_pos().empty());
    EXPECT_EQ(state.entries(), 0u);
    EXPECT_TRUE(state.titles().empty());
    EXPECT_EQ(state.section(0), "");
}

// One row of the open table: the file's bytes and key go in, and the remaining fields are what
// open must produce. Each mark is one more than the zero-based offset of its key in the normalised
// text. In worked_example, "Intro\r\n" fills offsets 0 to 6, so the first "##" sits at 7 and is
// listed as 8.
struct OpenCase {
    std::string_view name;
    std::string file;
    std::string key;
    std::string text; // doc_text
    std::vector<Position> marks;
    std::vector<std::string> titles;
    std::vector<std::string> sections;
    TextEncoding encoding;
};

// Lets GoogleTest print a row by its name alone instead of dumping every field.
void PrintTo(const OpenCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReaderStateOpen : public testing::TestWithParam<OpenCase> {
protected:
    // Each parameter gets its own TempDir, removed with its files when the test object goes.
    TempDir dir;
};

TEST_P(ReaderStateOpen, HoldsTheDocumentItsEntriesAndHowToDecodeIt)
{
    const OpenCase &c = GetParam();
    const std::string path = dir.write("doc.txt", c.file);
    ReaderState state;
    CountingSink sink;
    // open takes the key first, then the path and the sink; a successful open calls begin exactly
    // once.
    state.open(c.key, path, sink);
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(state.cur_mark(), c.key);
    EXPECT_EQ(state.cur_path(), path);
    EXPECT_EQ(tl::test::wholeText(state.text()), c.text);
    EXPECT_EQ(state.mark_pos(), c.marks);
    EXPECT_EQ(state.entries(), c.marks.size());
    EXPECT_EQ(titlesOf(state), c.titles);
    EXPECT_EQ(sectionsOf(state), c.sections);
    EXPECT_EQ(state.encoding(), c.encoding);
    // titles() must hold one title per mark, the same count titlesOf walks.
    EXPECT_EQ(state.titles().size(), c.marks.size());
    // An index one past the last entry is out of range and yields "", as on an empty state.
    EXPECT_EQ(state.section(c.marks.size()), ""); // past the last entry
}

// What the rows bear out. Each lone LF or CR becomes CRLF, a CRLF stays as it is, and a text not
// ending in a break gets one, so "Beta" ends as "Beta\r\n"; a NUL ends the text. A title is what
// follows the key and any spaces up to the line break, so "##  " gives "". The last section stops
// before the text's final LF and keeps its CR. The encoding is Utf8 unless the bytes fail as
// UTF-8, which makes it Latin1. A leading UTF-8 mark keeps it Utf8 and moves the first mark to 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderStateOpen,
    testing::Values(OpenCase{"worked_example",
                             "Intro\n## One\nAlpha\n##Two\nBeta",
                             "##",
                             "Intro\r\n## One\r\nAlpha\r\n##Two\r\nBeta\r\n",
                             {8, 23},
                             {"One", "Two"},
                             {"One\r\nAlpha", "Two\r\nBeta\r"},
                             TextEncoding::Utf8},
                    OpenCase{"empty_titles_still_give_entries",
                             "##\n##  \nx\n",
                             "##",
                             "##\r\n##  \r\nx\r\n",
                             {1, 5},
                             {"", ""},
                             {"", "\r\nx\r"},
                             TextEncoding::Utf8},
                    OpenCase{
                        "no_mark", "plain\n", "##", "plain\r\n", {}, {}, {}, TextEncoding::Utf8},
                    OpenCase{"empty_file", "", "##", "", {}, {}, {}, TextEncoding::Utf8},
                    OpenCase{"valid_utf8",
                             "## caf\xC3\xA9\n\xE2\x82\xAC 1\n",
                             "##",
                             "## caf\xC3\xA9\r\n\xE2\x82\xAC 1\r\n",
                             {1},
                             {"caf\xC3\xA9"},
                             {"caf\xC3\xA9\r\n\xE2\x82\xAC 1\r"},
                             TextEncoding::Utf8},
                    OpenCase{"one_byte_per_character",
                             "## caf\xE9\n",
                             "##",
                             "## caf\xE9\r\n",
                             {1},
                             {"caf\xE9"},
                             {"caf\xE9\r"},
                             TextEncoding::Latin1},
                    OpenCase{"utf8_character_cut_short",
                             "## \xE2\x82\n",
                             "##",
                             "## \xE2\x82\r\n",
                             {1},
                             {"\xE2\x82"},
                             {"\xE2\x82\r"},
                             TextEncoding::Latin1},
                    // A mark for UTF-8 stays in the text, which is read byte for byte as ever,
                    // and wins over a broken character.
                    OpenCase{"utf8_mark_stays_in_the_text",
                             "\xEF\xBB\xBF## a\n\xE2\x82\xAC\n",
                             "##",
                             "\xEF\xBB\xBF## a\r\n\xE2\x82\xAC\r\n",
                             {4},
                             {"a"},
                             {"a\r\n\xE2\x82\xAC\r"},
                             TextEncoding::Utf8},
                    OpenCase{"utf8_mark_wins",
                             "\xEF\xBB\xBF## caf\xE9\n",
                             "##",
                             "\xEF\xBB\xBF## caf\xE9\r\n",
                             {4},
                             {"caf\xE9"},
                             {"caf\xE9\r"},
                             TextEncoding::Utf8},
                    // Read in place: lone breaks are one byte in the file and two in the text,
                    // and the NUL that ends it is where the closing break goes.
                    OpenCase{"lone_breaks_and_a_nul",
                             "## a\rb\n## c\r\n\r## d\0"s,
                             "##",
                             "## a\r\nb\r\n## c\r\n\r\n## d\r\n",
                             {1, 10, 18},
                             {"a", "c", "d"},
                             {"a\r\nb", "c\r\n", "d\r"},
                             TextEncoding::Utf8},
                    // The first section ends between the two bytes a lone LF becomes.
                    OpenCase{"a_break_cut_in_two",
                             "#x\nA\n#y",
                             "#",
                             "#x\r\nA\r\n#y\r\n",
                             {1, 8},
                             {"x", "y"},
                             {"x\r\nA\r", "y\r"},
                             TextEncoding::Utf8},
                    // Decided on the text: a high byte after the NUL that ends it does not count.
                    OpenCase{"high_byte_after_the_end",
                             "## a\n\0\xE9"s,
                             "##",
                             "## a\r\n",
                             {1},
                             {"a"},
                             {"a\r"},
                             TextEncoding::Utf8}),
    [](const auto &info) { return std::string(info.param.name); });

// A default-constructed state has an empty key and path, and reads as nothing open.
TEST(ReaderState, StartsWithNothingOpen)
{
    const ReaderState state;
    EXPECT_EQ(state.cur_mark(), "");
    EXPECT_EQ(state.cur_path(), "");
    expectNothingRead(state);
}

// After one good open, a second open of a missing file throws Error with the path in its message.
// The failed call's key and path are kept, while the first document's text and entries are
// dropped.
TEST(ReaderState, FailureLeavesTheKeyAndPathAndNothingElse)
{
    TempDir dir;
    ReaderState state;
    CountingSink sink;
    state.open("##", dir.write("doc.txt", "## a\nx\n## b\n"), sink);
    ASSERT_EQ(state.entries(), 2u);

    const std::string missing = dir.file("missing.txt");
    CountingSink failed;
    try {
        state.open("@@", missing, failed);
        ADD_FAILURE() << "opened " << missing;
    } catch (const Error &e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + missing);
    }
    // begin is never called, so the failure comes before scanning starts.
    EXPECT_EQ(failed.begins, 0);
    EXPECT_EQ(state.cur_mark(), "@@");
    EXPECT_EQ(state.cur_path(), missing);
    expectNothingRead(state);
}

TEST(ReaderState, AnOpenStoppedWhileReadingLeavesTheKeyAndPathAndNothingElse)
{
    struct Stop {};
    // A ReadingProgress, passed as open's fifth argument, that throws at the first report of a
    // nonzero byte count. Stop is a local type, so only this throw can satisfy EXPECT_THROW.
    struct Stopper : ReadingProgress {
        void read(std::uint64_t bytes, std::uint64_t) override
        {
            if (bytes > 0)
                throw Stop{};
        }
    } stopper;
    TempDir dir;
    ReaderState state;
    CountingSink sink;
    state.open("##", dir.write("a.txt", "## a\nx\n## b\n"), sink);
    ASSERT_EQ(state.entries(), 2u);

    const std::string second = dir.write("b.txt", "@@ one\n@@ two\n");
    CountingSink stopped;
    // The exception leaves open unchanged, and the state ends as after a missing file: the new key
    // and path are kept and nothing is read.
    EXPECT_THROW(state.open("@@", second, stopped, std::nullopt, &stopper), Stop);
    EXPECT_EQ(stopped.begins, 0);
    EXPECT_EQ(state.cur_mark(), "@@");
    EXPECT_EQ(state.cur_path(), second);
    expectNothingRead(state);
}

// Looks at the state while the next document is being scanned.
struct StateProbe : CountingSink {
    const ReaderState *state = nullptr;
    std::string markAtBegin;
    bool previousGoneAtBegin = false;
    // begin() runs inside open, so what it records is the state in the middle of a reopen.
    void begin() override
    {
        CountingSink::begin();
        markAtBegin = state->cur_mark();
        // True only if the previous document's text length and entry count are both already zero.
        previousGoneAtBegin = state->textLength() == 0 && state->entries() == 0;
    }
};

// The probe shows the order inside open: the new key is set and the previous document is released
// before the sink's begin. The marks follow from the bytes: "@@ First\r\n" is 10 bytes and "1\r\n"
// is 3, so the second key sits at offset 13 and is listed as 14. "@@ Second\r\n2\r\n" adds 14
// more, giving 28.
TEST(ReaderState, ReopeningGivesThePreviousDocumentBackBeforeReadingTheNext)
{
    TempDir dir;
    ReaderState state;
    CountingSink sink;
    state.open("#", dir.write("a.txt", "#A\nx\n#B\ny\n"), sink);
    ASSERT_EQ(state.entries(), 2u);

    StateProbe probe;
    probe.state = &state;
    const std::string second = dir.write("b.txt", "@@ First\n1\n@@ Second\n2\n@@ Third\n");
    state.open("@@", second, probe);
    EXPECT_EQ(probe.begins, 1);
    EXPECT_EQ(probe.markAtBegin, "@@");
    EXPECT_TRUE(probe.previousGoneAtBegin);
    EXPECT_EQ(state.cur_path(), second);
    EXPECT_EQ(state.mark_pos(), (std::vector<Position>{1, 14, 28}));
    EXPECT_EQ(titlesOf(state), (std::vector<std::string>{"First", "Second", "Third"}));
    EXPECT_EQ(state.section(2), "Third\r");
}

// reset() is tried on a fresh state, an opened one and one whose open failed. Each ends empty with
// encoding Utf8, although this document's high byte is the kind the one_byte_per_character row
// reads as Latin1.
TEST(ReaderState, ResetLeavesNothingOpen)
{
    TempDir dir;
    const std::string document = dir.write("doc.txt", "## caf\xE9\nbody\n");
    struct Case {
        const char *what;
        std::function<void(ReaderState &)> before;
    };
    const Case cases[] = {
        {"nothing open", [](ReaderState &) {}},
        {"a document open",
         [&](ReaderState &state) {
             CountingSink sink;
             state.open("##", document, sink);
         }},
        {"a document that could not be opened",
         [&](ReaderState &state) {
             CountingSink sink;
             EXPECT_THROW(state.open("##", dir.file("missing.txt"), sink), Error);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ReaderState state;
        c.before(state);
        state.reset();
        EXPECT_EQ(state.cur_mark(), "");
        EXPECT_EQ(state.cur_path(), "");
        expectNothingRead(state);
        EXPECT_EQ(state.encoding(), TextEncoding::Utf8);
    }
}

// The line grows word by word until it reaches at least 3 << 20 bytes and contains no break. The
// normaliser therefore adds a closing CRLF, so textLength is line.size() + 2, and the single
// section is the title plus the added CR.
TEST(ReaderState, ADocumentOfOneHugeLineIsOneSection)
{
    TempDir dir;
    std::string line = "## ";
    for (int i = 0; line.size() < (std::size_t(3) << 20); ++i)
        line += "word" + std::to_string(i) + " ";
    const std::string path = dir.write("huge.txt", line);
    ReaderState state;
    CountingSink sink;
    state.open("##", path, sink);
    ASSERT_EQ(state.entries(), 1u);
    EXPECT_EQ(state.textLength(), line.size() + 2);
    EXPECT_EQ(state.title(0), line.substr(3));
    EXPECT_EQ(state.section(0), line.substr(3) + "\r");
}

// Another program may change the file while it is open: the lock binds no writer.
TEST(ReaderState, AFileChangedWhileOpenGivesNoSection)
{
    const std::string document = "## one\nfirst body\n## two\nsecond body\n";
    struct Case {
        const char *what;
        std::function<void(const std::string &path)> change;
    };
    // Each case changes the file a different way: made shorter, made empty, made longer, rewritten
    // with the same size, replaced by a new file under the same name, and removed.
    const Case cases[] = {
        {"cut", [](const std::string &path) { std::filesystem::resize_file(path, 10); }},
        {"cut to nothing", [](const std::string &path) { std::filesystem::resize_file(path, 0); }},
        {"grown",
         [](const std::string &path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << "## three\n";
         }},
        {"rewritten in place",
         [&](const std::string &path) {
             std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
             file.seekp(3);
             file << "ONE";
         }},
        {"replaced",
         [&](const std::string &path) {
             const std::string other = path + ".new";
             std::ofstream(other, std::ios::binary) << document;
             std::filesystem::rename(other, path);
         }},
        {"removed", [](const std::string &path) { std::filesystem::remove(path); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.write("doc.txt", document);
        // Written a while ago, so that a change now shows in the time too.
        std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) -
                                                   std::chrono::seconds(10));
        // unchanged() must hold right after open and fail after each change. Once it fails,
        // section(k) throws DocumentChanged instead of reading the altered file.
        ReaderState state;
        CountingSink sink;
        state.open("##", path, sink);
        ASSERT_EQ(state.entries(), 2u);
        EXPECT_TRUE(state.unchanged());
        EXPECT_EQ(state.section(1), "two\r\nsecond body\r");
        c.change(path);
        // The titles "one" and "two" are 3 bytes each, so the size bound below holds whether a
        // title is read intact or from changed bytes.
        EXPECT_FALSE(state.unchanged());
        EXPECT_THROW(state.section(0), DocumentChanged);
        EXPECT_THROW(state.section(1), DocumentChanged);
        // The titles are still read, from zeros where the file was cut, and nothing crashes.
        for (std::size_t k = 0; k < state.entries(); ++k)
            EXPECT_LE(state.title(k).size(), 3u);
    }
}

} // namespace
} // namespace tl::test
