// The state file: what it keeps, how it survives damage, where it lives.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "app/userstate.h"
#include "case_names.h"
#include "tempdir.h"

namespace tl::app {
namespace {

using test::TempDir;

// Turns the test's std::string paths into the QString that UserState's file functions take.
QString qpath(const std::string &path)
{
    return QString::fromStdString(path);
}

// Builds a place whose DocumentId is {path, size, modified} and whose encoding is empty; modified
// counts nanoseconds, as DocumentId::of shows further down.
DocumentPlace placeOf(const std::string &path, int section, std::int64_t position,
                      std::int64_t size = 100, std::int64_t modified = 1700000000123456789)
{
    return DocumentPlace{{path, size, modified}, section, position, {}};
}

// A state with something in every field, bytes that are no UTF-8 included.
UserState everything()
{
    UserState state;
    state.lastDocument = LastDocument{"#\xE9#", "/docs/caf\xE9.txt"};
    state.interfaceMode = 1;
    // The explicit length keeps the NUL byte and the byte after it, which the plain C-string
    // constructor would cut off.
    state.windowGeometry = QByteArray("\x01\xD9\xD0\xCB\x00\x03", 6);
    state.splitterSizes = {120, 400};
    state.textSize = -3;
    state.joinLines = true;
    // Stored first, so the later updatePlace puts it second: places() lists the newest place
    // first.
    state.updatePlace(placeOf("/docs/b.txt", 2, 5000));
    // Size and position past 32 bits check that the file keeps full 64-bit values.
    DocumentPlace first =
        placeOf("/docs/caf\xE9.txt", 7, 123456789012, 9000000000, 4102444800999999999);
    first.encoding = "windows-1251";
    state.updatePlace(first);
    return state;
}

// Checking both the file and toJson/fromJson tells a fault in the JSON mapping from one in writing
// or reading the file.
TEST(UserState, EveryFieldComesBackFromTheFile)
{
    TempDir dir;
    const UserState state = everything();
    const QString file = qpath(dir.file("state.json"));
    ASSERT_TRUE(state.save(file));
    EXPECT_EQ(UserState::load(file), state);
    EXPECT_EQ(UserState::fromJson(state.toJson()), state);
}

TEST(UserState, SavingMakesTheFolderAndLeavesNoOtherFile)
{
    TempDir dir;
    // Neither state nor tomelet exists yet, so save must make both levels of folder.
    const QString file = qpath(dir.file("state/tomelet/state.json"));
    ASSERT_TRUE(everything().save(file));
    EXPECT_EQ(UserState::load(file), everything());
    EXPECT_EQ(filesIn(dir).size(), 1u);
    // The folder that gets the file holds exactly one entry, so no temporary or backup file is
    // left beside state.json after a successful save.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / "state/tomelet"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(UserState, AFolderInTheWayIsNoFileToWrite)
{
    TempDir dir;
    // A regular file named blocked sits where the folder must go, so making the folder fails and
    // save reports false instead of throwing.
    dir.write("blocked", "a file where the folder should be");
    EXPECT_FALSE(everything().save(qpath(dir.file("blocked/state.json"))));
}

// Anything that is not a state file of ours gives the empty state, without a word.
struct Damaged {
    // Becomes the test's name through the lambda given to INSTANTIATE_TEST_SUITE_P.
    const char *name;
    std::string bytes;
};
using test::cases::PrintTo;

class DamagedFile : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedFile, GivesTheEmptyState)
{
    TempDir dir;
    const std::string path = dir.write("state.json", GetParam().bytes);
    EXPECT_EQ(UserState::load(qpath(path)), UserState{});
}

// Truncated is the first 60 characters of a real saved state. NoVersion and ALaterVersion hold a
// usable textSize yet give the empty state, so a file without a version or with version 2 is
// refused whole. BinaryBytes is given its length, 16, so the leading NUL is kept.
INSTANTIATE_TEST_SUITE_P(
    UserState, DamagedFile,
    ::testing::Values(Damaged{"Empty", ""}, Damaged{"NotJson", "state: yes\n"},
                      Damaged{"Truncated", everything().toJson().left(60).toStdString()},
                      Damaged{"AnArray", "[1, 2, 3]"}, Damaged{"NoVersion", "{\"textSize\": 4}"},
                      Damaged{"ALaterVersion", "{\"version\": 2, \"textSize\": 4}"},
                      Damaged{"BinaryBytes", std::string("\0\xFF\xFE{\"version\":1}", 16)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UserState, AMissingOrUnreadableFileGivesTheEmptyState)
{
    TempDir dir;
    EXPECT_EQ(UserState::load(qpath(dir.file("none.json"))), UserState{});
    // A folder at the file's name cannot be read as a file; load still gives the empty state.
    std::filesystem::create_directory(dir.file("folder.json"));
    EXPECT_EQ(UserState::load(qpath(dir.file("folder.json"))), UserState{});
}

TEST(UserState, DamagedPartsAreDroppedAndTheRestKept)
{
    // Each damaged value is dropped alone: the lastDocument with only a key, interface 7, the
    // geometry that is not base64, the splitter list with -5 in it, the string textSize and
    // joinLines. Of the documents, /b.txt has a size that is no number, the third has no path, the
    // second /a.txt repeats a path and loses to the first, and the last two give no place. Sizes
    // and times may be numbers or decimal strings.
    const UserState state = UserState::fromJson(R"({
        "version": 1,
        "lastDocument": {"key": "##"},
        "interface": 7,
        "window": {"geometry": "not base64 at all!", "splitter": [100, -5]},
        "textSize": "large",
        "joinLines": "yes",
        "documents": [
            {"path": "/a.txt", "size": "10", "modified": "20", "section": 3, "position": "40"},
            {"path": "/b.txt", "size": "ten", "modified": "20"},
            {"size": "10", "modified": "20"},
            {"path": "/c.txt", "size": 10, "modified": "20", "section": -2, "position": "1"},
            {"path": "/a.txt", "size": "11", "modified": "20", "section": 1},
            {"pathBytes": "@@@", "size": "1", "modified": "2"},
            "a string where a place should be"
        ]})");
    EXPECT_FALSE(state.lastDocument);
    EXPECT_FALSE(state.interfaceMode);
    EXPECT_TRUE(state.windowGeometry.isEmpty());
    EXPECT_TRUE(state.splitterSizes.isEmpty());
    EXPECT_EQ(state.textSize, 0);
    EXPECT_FALSE(state.joinLines);
    ASSERT_EQ(state.places().size(), 2u);
    EXPECT_EQ(state.places()[0], placeOf("/a.txt", 3, 40, 10, 20));
    // A section below 0 is none, and its position goes with it.
    EXPECT_EQ(state.places()[1], placeOf("/c.txt", -1, 0, 10, 20));
}

// Numbers past what 64 bits hold, as a damaged or hand-edited file may have.
TEST(UserState, NumbersTooLargeForACountAreDamage)
{
    // 8.8e95, -1e300 and 2^63, one past the largest int64, as size or modified drop the whole
    // place; a section or position out of range keeps the place but sets both to none, as for
    // /d.txt and /e.txt.
    const UserState state = UserState::fromJson(R"({
        "version": 1,
        "documents": [
            {"path": "/a.txt", "size": 8.8e95, "modified": "20"},
            {"path": "/b.txt", "size": "10", "modified": -1e300},
            {"path": "/c.txt", "size": 9223372036854775808, "modified": "20"},
            {"path": "/d.txt", "size": "10", "modified": "20", "section": 1e20, "position": "5"},
            {"path": "/e.txt", "size": "10", "modified": "20", "section": 2, "position": 1e19}
        ]})");
    ASSERT_EQ(state.places().size(), 2u);
    EXPECT_EQ(state.places()[0], placeOf("/d.txt", -1, 0, 10, 20));
    EXPECT_EQ(state.places()[1], placeOf("/e.txt", -1, 0, 10, 20));
}

TEST(UserState, APlaceIsFoundOnlyForTheDocumentAsItWas)
{
    UserState state;
    state.updatePlace(placeOf("/a.txt", 2, 30, 100, 5000));
    // A place matches only when path, size and modified time all equal the stored ones.
    EXPECT_EQ(state.findPlace({"/a.txt", 100, 5000}), placeOf("/a.txt", 2, 30, 100, 5000));
    EXPECT_FALSE(state.findPlace({"/a.txt", 101, 5000})) << "another size";
    EXPECT_FALSE(state.findPlace({"/a.txt", 100, 5001})) << "another time";
    EXPECT_FALSE(state.findPlace({"/b.txt", 100, 5000})) << "another path";
}

TEST(UserState, TheLatestPlaceComesFirstAndReplacesTheOldOne)
{
    UserState state;
    // Updating /a.txt again moves it to the front and drops its older entry, so no path appears
    // twice.
    state.updatePlace(placeOf("/a.txt", 1, 0));
    state.updatePlace(placeOf("/b.txt", 2, 0));
    state.updatePlace(placeOf("/a.txt", 3, 0));
    ASSERT_EQ(state.places().size(), 2u);
    EXPECT_EQ(state.places()[0].document.path, "/a.txt");
    EXPECT_EQ(state.places()[0].section, 3);
    EXPECT_EQ(state.places()[1].document.path, "/b.txt");

    // forgetPlace goes by the path alone.
    state.forgetPlace("/a.txt");
    ASSERT_EQ(state.places().size(), 1u);
    EXPECT_EQ(state.places()[0].document.path, "/b.txt");
}

TEST(UserState, KeepsTheLatestPlacesOnly)
{
    UserState state;
    // i runs from 0 to maxDocuments, one place more than the limit, so the oldest, /doc0, is the
    // one pushed out.
    for (std::size_t i = 0; i <= UserState::maxDocuments; ++i)
        state.updatePlace(placeOf("/doc" + std::to_string(i), 0, 0));
    ASSERT_EQ(state.places().size(), UserState::maxDocuments);
    EXPECT_EQ(state.places().front().document.path,
              "/doc" + std::to_string(UserState::maxDocuments));
    EXPECT_FALSE(state.findPlace({"/doc0", 100, 1700000000123456789}));
    // The limit also holds across toJson and fromJson.
    EXPECT_EQ(UserState::fromJson(state.toJson()).places().size(), UserState::maxDocuments);
}

TEST(UserState, AnEncodingIsKeptBesideThePlace)
{
    UserState state;
    const DocumentId doc{"/a.txt", 100, 5000};
    // A document with no stored place has the empty encoding.
    EXPECT_EQ(state.encodingOf(doc), "");
    state.updatePlace(DocumentPlace{doc, 4, 77, {}});
    // setEncoding on a stored place fills its encoding, so findPlace returns place and encoding
    // together.
    state.setEncoding(doc, "ISO-8859-5");
    EXPECT_EQ(state.encodingOf(doc), "ISO-8859-5");
    EXPECT_EQ(state.findPlace(doc), (DocumentPlace{doc, 4, 77, "ISO-8859-5"}));

    // The document changed: the old place means nothing in it any more.
    const DocumentId changed{"/a.txt", 120, 6000};
    EXPECT_EQ(state.encodingOf(changed), "");
    // For a changed id the encoding gets a fresh place with section -1 and position 0, and the
    // place kept for the old id is gone, so a path has one entry only.
    state.setEncoding(changed, "KOI8-R");
    EXPECT_EQ(state.findPlace(changed), (DocumentPlace{changed, -1, 0, "KOI8-R"}));
    EXPECT_FALSE(state.findPlace(doc));
}

TEST(DocumentId, TellsSizeAndTimeOfARegularFile)
{
    TempDir dir;
    const std::string path = dir.write("doc.txt", "12345");
    // UTIME_OMIT leaves the access time alone; the modification time becomes 1600000000 s and 250
    // ns, which DocumentId reports as 1600000000 * 10^9 + 250 nanoseconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    EXPECT_EQ(DocumentId::of(path), (DocumentId{path, 5, 1600000000000000250}));

    // A missing file, a folder and the empty path give no id.
    EXPECT_FALSE(DocumentId::of(dir.file("gone.txt")));
    EXPECT_FALSE(DocumentId::of(dir.path().string())) << "a folder";
    EXPECT_FALSE(DocumentId::of(""));
}

// Where the file lives follows $XDG_STATE_HOME.
class StateFolder : public ::testing::Test {
protected:
    // Records each variable or its absence, because the test overwrites both and later tests in
    // the same process would otherwise see the changed values.
    void SetUp() override
    {
        for (const char *name : {"XDG_STATE_HOME", "HOME"})
            if (const char *old = std::getenv(name))
                saved_.emplace_back(name, old);
            else
                saved_.emplace_back(name, std::nullopt);
    }
    void TearDown() override
    {
        // A variable that was not set before is unset again rather than set to empty.
        for (const auto &[name, value] : saved_)
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
    }

private:
    // Each variable's name with its old value, nullopt for one that was not set.
    std::vector<std::pair<const char *, std::optional<std::string>>> saved_;
};

TEST_F(StateFolder, IsXdgStateHomeOrTheDefaultUnderHome)
{
    ::setenv("HOME", "/home/reader", 1);
    ::setenv("XDG_STATE_HOME", "/tmp/st", 1);
    // tomelet/state.json is appended to XDG_STATE_HOME as given.
    EXPECT_EQ(UserState::defaultFile(), QStringLiteral("/tmp/st/tomelet/state.json"));
    ::unsetenv("XDG_STATE_HOME");
    // Without XDG_STATE_HOME the file goes under HOME/.local/state.
    EXPECT_EQ(UserState::defaultFile(),
              QStringLiteral("/home/reader/.local/state/tomelet/state.json"));
    ::setenv("XDG_STATE_HOME", "relative/state", 1);
    // A relative XDG_STATE_HOME is ignored, like an unset one.
    EXPECT_EQ(UserState::defaultFile(),
              QStringLiteral("/home/reader/.local/state/tomelet/state.json"));
}

} // namespace
} // namespace tl::app
