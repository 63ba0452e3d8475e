// The catalogue a start from the desktop menu keeps in the user's data folder.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "app/startup.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "common/error.h"
#include "common/messages.h"
#include "tempdir.h"

namespace tl::app {
namespace {

using test::TempDir;

// A data folder of its own for each test, through $XDG_DATA_HOME.
class DesktopCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The earlier value is kept so that TearDown can restore it. An unset variable leaves
        // previous_ empty.
        if (const char *old = std::getenv("XDG_DATA_HOME"))
            previous_ = old;
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        // The guide's path becomes the path of the welcome entry written by
        // prepareDesktopCatalogue.
        guide = dir.write("guide.txt", "## Welcome\n");
    }
    void TearDown() override
    {
        // The variable is restored or unset so that later tests in the process see the environment
        // as it was.
        if (previous_)
            ::setenv("XDG_DATA_HOME", previous_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    TempDir dir;
    std::string guide;

private:
    std::optional<std::string> previous_;
};

TEST_F(DesktopCatalogueTest, LivesInTheUsersDataFolder)
{
    // The folder is $XDG_DATA_HOME followed by "/tomelet". Here that is the fixture's "data"
    // folder, which does not exist yet.
    EXPECT_EQ(desktopCatalogueFolder(), dir.file("data") + "/tomelet");
}

TEST_F(DesktopCatalogueTest, FirstStartMakesTheFolderWithTheGuidesEntry)
{
    const std::string folder = desktopCatalogueFolder();
    prepareDesktopCatalogue(folder, guide);

    catalogue::TCatalogueTree tree;
    // Loading the first start's folder must give one section, with one entry that points to the
    // guide.
    catalogue::LoadDB(tree, folder);
    ASSERT_EQ(tree.NodeCount(), 1);
    const catalogue::TSectionNode *section = tree.NodeAt(0);
    EXPECT_EQ(section->label, msg::welcomeSection);
    ASSERT_NE(section->record(), nullptr);
    ASSERT_EQ(catalogue::EntryCount(*section->record()), 1);
    EXPECT_EQ(catalogue::EntryAt(*section->record(), 0),
              (catalogue::CatalogueEntry{std::string(msg::welcomeEntry),
                                         std::string(msg::welcomeKey), guide}));
}

TEST_F(DesktopCatalogueTest, ACatalogueAlreadyThereIsNeverReplaced)
{
    const std::string folder = desktopCatalogueFolder();
    const std::filesystem::path records = std::filesystem::path(folder) / msg::recordsFileName;
    const std::filesystem::path treeFile = std::filesystem::path(folder) / msg::treeFileName;
    // Reads a whole file as bytes, so the later checks can compare files byte for byte.
    const auto read = [](const std::filesystem::path &path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    // The user's own catalogue, saved over the first one, outlives later starts.
    prepareDesktopCatalogue(folder, guide);
    // A tree with only a "Mine" subsection is saved over the welcome catalogue. A second prepare
    // must leave both files byte-identical.
    catalogue::TCatalogueTree own;
    own.AddSubsection(nullptr, "Mine");
    catalogue::SaveDB(own, folder);
    const std::string ownRecords = read(records), ownTree = read(treeFile);
    prepareDesktopCatalogue(folder, guide);
    EXPECT_EQ(read(records), ownRecords);
    EXPECT_EQ(read(treeFile), ownTree);

    // Half a catalogue is the user's to mend, not the welcome's to overwrite.
    for (const std::filesystem::path &kept : {records, treeFile}) {
        SCOPED_TRACE(kept.filename().string());
        // Each pass removes both files and writes only one of them. Prepare must leave that file
        // as it is and must not create the other.
        std::filesystem::remove(records);
        std::filesystem::remove(treeFile);
        std::ofstream(kept, std::ios::binary) << "mine";
        prepareDesktopCatalogue(folder, guide);
        EXPECT_EQ(read(kept), "mine");
        EXPECT_FALSE(std::filesystem::exists(kept == records ? treeFile : records));
    }
}

TEST_F(DesktopCatalogueTest, AFolderThatCannotBeMadeIsAnError)
{
    // A file where the data folder should be makes folder creation fail with ENOTDIR. The error
    // text comes from msg::cannotCreateFolder.
    dir.write("data", "a file where the data folder should be");
    const std::string folder = desktopCatalogueFolder();
    try {
        prepareDesktopCatalogue(folder, guide);
        FAIL() << "no error";
    } catch (const Error &error) {
        EXPECT_EQ(std::string(error.what()), msg::cannotCreateFolder(folder, ENOTDIR));
    }
}

} // namespace
} // namespace tl::app
