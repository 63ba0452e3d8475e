// The windows as a start with arguments sets them up: a catalogue folder given instead of
// the working directory, and a document opened at start.
#include <QListView>

#include "app/startup.h"
#include "app_driver.h"
#include "common/error.h"

namespace tl::test {
using namespace tl::app;
namespace {

// The text has two "##" sections, so a document that loads fills two contents rows.
constexpr std::string_view document = "Intro\n## One\nAlpha\n## Two\nBeta\n";

// Started in one folder (`start`) with the catalogue kept in another (`shelf`).
class StartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The working directory is moved to `start`, so the test can tell the two folders apart.
        // TearDown moves it back.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(start.path());
        shelf.write("doc.txt", document);
        writeCatalogue(shelf.dir(), {{"Books", "Doc", "##", "doc.txt"}});
    }

    void TearDown() override
    {
        // The windows are destroyed before the working directory is restored.
        windows.reset();
        std::filesystem::current_path(previous_);
    }

    void startWith(const std::string &folder)
    {
        // The help file and the folder go to AppWindows. main points into `windows` and is valid
        // only while `windows` lives.
        windows = std::make_unique<AppWindows>(std::string(msg::helpFile), folder);
        main = windows->mainForm();
    }

    int contentsRows() const { return main->area_list->model()->rowCount(); }

    TempDir start;
    TempDir shelf;
    std::unique_ptr<AppWindows> windows;
    TMainForm *main = nullptr;

private:
    std::filesystem::path previous_;
};

TEST_F(StartTest, AFolderGivenIsTheCatalogueFolderAsIfStartedThere)
{
    startWith(shelf.path().string());
    // The catalogue folder is `shelf` in canonical form, with a trailing slash.
    EXPECT_EQ(main->dataDir(), std::filesystem::canonical(shelf.path()).string() + "/");
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main, patientMs));

    // The catalogue is read from the folder, and so is the entry's relative path.
    whenModalShown([&](QWidget *modal) { pickInOpenWindow(modal, "Books", "Doc"); });
    chooseMenu(main, QStringLiteral("DB Explorer"), QStringLiteral("Show DB Explorer"));
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_EQ(contentsRows(), 2);
    // Nothing is written into the folder the program was started in.
    EXPECT_FALSE(std::filesystem::exists(start.file(std::string(msg::recordsFileName))));
}

TEST_F(StartTest, AFolderThatCannotBeEnteredIsAnErrorBeforeAnyWindow)
{
    const std::string gone = start.file("gone");
    try {
        startWith(gone);
        FAIL() << "no error";
    } catch (const Error &error) {
        // A missing folder fails with ENOENT, and the working directory stays unchanged.
        EXPECT_EQ(std::string(error.what()), msg::cannotOpenFolder(gone, ENOENT));
    }
    EXPECT_EQ(std::filesystem::current_path(), start.path());
}

TEST_F(StartTest, ADocumentGivenOpensOnceTheWindowIsUp)
{
    startWith({});
    ScriptedMessages messages;
    // The document opens only once the window is shown. The wait ends when its two sections are
    // listed, with no message box asked.
    openWhenShown(*main, "##", shelf.file("doc.txt"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contentsRows() == 2; }, patientMs));
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->readerState().cur_path(), shelf.file("doc.txt"));
    EXPECT_EQ(main->readerState().cur_mark(), "##");
    EXPECT_TRUE(messages.asked.empty()) << messages.texts().join('\n').toStdString();
}

TEST_F(StartTest, ADocumentThatCannotBeOpenedAtStartIsToldInABox)
{
    const struct {
        const char *name;
        std::string key;
        std::string path;
        widgets::MessageKind kind;
        std::string text;
    } cases[] = {
        {"a key that finds nothing", "@@", shelf.file("doc.txt"), widgets::MessageKind::Information,
         std::string(msg::markNotFound)},
        {"a document gone since", "##", shelf.file("gone.txt"), widgets::MessageKind::ErrorReport,
         msg::cannotOpenFile(shelf.file("gone.txt")) + "."},
    };
    // Each case builds fresh windows and resets them at the end. Each failed open must show one
    // box of the given kind and text, and leave the contents empty.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startWith({});
        ScriptedMessages messages;
        openWhenShown(*main, c.key, c.path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, patientMs));
        EXPECT_EQ(messages.asked.front().kind, c.kind);
        EXPECT_EQ(messages.asked.front().text.toStdString(), c.text);
        EXPECT_EQ(contentsRows(), 0);
        windows.reset();
    }
}

} // namespace
} // namespace tl::test
