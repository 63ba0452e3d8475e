// Keeping the user's place between runs: each test runs the program twice or more in one
// catalogue folder, with the state folder pointed at a temporary one.
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>

#include "app/contentsdrop.h"
#include "app/encodingmenu.h"
#include "app/findbar.h"
#include "app/placekeeper.h"
#include "app/readingview.h"
#include "app/sectionpane.h"
#include "app/userstate.h"
#include "app_driver.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Three sections of many numbered lines each.
std::string longDocument()
{
    // Each of the three sections has 2000 lines, enough to scroll far, and each line starts with
    // "line N " so a test can find a place by its text.
    std::string text;
    for (const char *heading : {"## First\n", "## Second\n", "## Third\n"}) {
        text += heading;
        for (int i = 0; i < 2000; ++i)
            text += "line " + std::to_string(i) + " of a section long enough to scroll\n";
    }
    return text;
}

class PlaceKeeperTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The previous value is saved so TearDown can put the environment back as it was,
        // including unsetting it when it was absent.
        if (const char *old = std::getenv("XDG_STATE_HOME"))
            previousStateHome_ = old;
        ::setenv("XDG_STATE_HOME", stateDir.path().c_str(), 1);
        AppFixture::SetUp();
        doc = dir.write("doc.txt", longDocument());
        dir.write("other.txt", "## Only\nshort\n");
        writeCatalogue(dir.dir(),
                       {{"Books", "Doc", "##", "doc.txt"}, {"Books", "Other", "##", "other.txt"}});
        // Made last, once the window and the catalogue exist; the keeper is built on the main
        // window and reads its state from the default file.
        keeper = std::make_unique<PlaceKeeper>(*main, UserState::defaultFile());
    }

    void TearDown() override
    {
        // The keeper goes first, so it never outlives the window it was built on while the fixture
        // tears that down.
        keeper.reset();
        AppFixture::TearDown();
        if (previousStateHome_)
            ::setenv("XDG_STATE_HOME", previousStateHome_->c_str(), 1);
        else
            ::unsetenv("XDG_STATE_HOME");
    }

    std::string stateFile() const { return stateDir.file("tomelet/state.json"); }

    // Ends the run as the close box does and starts the next one, as main() does.
    void restart()
    {
        // Closing first ends the run as the close box does, which is when the state is written
        // (see TheFileIsWrittenAfterChangesNotOnEveryScrollStep); the new run then reads that
        // state.
        main->close();
        keeper.reset();
        windows.reset();
        // Fresh windows, then a fresh keeper on the new main window, as a new process would make
        // them.
        windows = std::make_unique<AppWindows>(std::string(msg::helpFile));
        main = windows->mainForm();
        keeper = std::make_unique<PlaceKeeper>(*main, UserState::defaultFile());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main, patientMs));
        // Only once the window is exposed, so the reopened document is laid out in a window of its
        // final size.
        keeper->reopenLastDocument();
    }

    // After restart(): waits for the last document to open.
    [[nodiscard]] bool reopened() const
    {
        // Reopening may finish after restart() returns, so this waits for the entries rather than
        // reading them at once.
        return QTest::qWaitFor([&] { return main->readerState().entries() > 0; }, patientMs);
    }

    // Whether the pane comes to show `place` on its top line once it has laid its text out
    // (the text has no long lines, so pane positions are places).
    [[nodiscard]] static bool showsOnTop(SectionPane *pane, qint64 place)
    {
        // The character at the viewport's top-left corner is the place on the top line; the wait
        // lets the pane lay out and scroll first.
        return QTest::qWaitFor(
            [&] { return pane->cursorForPosition(QPoint(0, 0)).position() == place; }, patientMs);
    }

    // Opens the long document in the drop-down mode at section `entry`, scrolled so that the
    // line beginning with `line` is on top; returns that place.
    qint64 showInDropDownMode(int entry, const QString &line)
    {
        chooseMenu(main, "Interface", "Drop down contents");
        openThroughMenu("Books", "Doc");
        // Picks a section through the drop-down box; `entry` is 0-based, so 2 is "Third".
        main->area_drop->setCurrentIndex(entry);
        // An offset into the pane's text, which holds only the picked section; the same offset is
        // passed to scrollToPlace and returned.
        const qint64 place = main->pd_text->toPlainText().indexOf(line);
        main->pd_text->scrollToPlace(place);
        return place;
    }

    int listSection() const
    {
        const QModelIndexList rows = main->area_list->selectionModel()->selectedRows();
        // -1 stands for no picked entry, which the tests expect after a find hides the section or
        // after a changed document.
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    void pickInList(int row)
    {
        clickIndex(main->area_list, main->area_list->model()->index(row, 0));
    }

    TempDir stateDir;
    std::string doc;
    std::unique_ptr<PlaceKeeper> keeper;

private:
    std::optional<std::string> previousStateHome_;
};

TEST_F(PlaceKeeperTest, FirstStartKeepsThePartsLayoutAndOpensNothing)
{
    restart();
    // The expected layout of a first start, with no state file in stateDir.
    EXPECT_EQ(main->size(), QSize(554, 363));
    EXPECT_EQ(main->nb->currentIndex(), 0);
    EXPECT_EQ(main->Panel1->width(), 185);
    EXPECT_EQ(main->readingView()->textSize(), 0);
    EXPECT_FALSE(main->Joinwrappedlines1->isChecked());
    EXPECT_EQ(main->readerState().entries(), 0u);
    EXPECT_EQ(main->placeKeeper(), keeper.get());
}

TEST_F(PlaceKeeperTest, WindowAndViewComeBackAtTheNextStart)
{
    main->resize(700, 480);
    main->vgSplitter1->setSizes({260, 440});
    // The size and splitter sizes are written now, while the list mode still shows the splitter.
    keeper->flush();
    main->readingView()->larger();
    main->readingView()->larger();
    chooseMenu(main, "&View", "&Join wrapped lines");
    chooseMenu(main, "Interface", "Drop down contents");

    restart();
    EXPECT_EQ(main->size(), QSize(700, 480));
    EXPECT_EQ(main->nb->currentIndex(), 1);
    EXPECT_TRUE(main->Dropdown1->isChecked());
    // Two calls to larger() from the default of 0 give 2.
    EXPECT_EQ(main->readingView()->textSize(), 2);
    EXPECT_TRUE(main->Joinwrappedlines1->isChecked());
    EXPECT_TRUE(main->pd_text->joinLines());
    // The splitter belongs to the list mode, so its sizes are read back there.
    chooseMenu(main, "Interface", "List contents");
    EXPECT_EQ(main->vgSplitter1->sizes().value(0), 260);
}

TEST_F(PlaceKeeperTest, SectionAndPositionComeBackWithTheLastDocument)
{
    openThroughMenu("Books", "Doc");
    pickInList(1);
    // Section 1 is "Second"; the pane holds only that section, so this offset counts from its
    // heading line.
    const qint64 line1500 = main->p_text->toPlainText().indexOf("line 1500 ");
    ASSERT_GT(line1500, 0);
    main->p_text->scrollToPlace(line1500);
    ASSERT_EQ(main->p_text->topPlace(), line1500);

    restart();
    ASSERT_TRUE(reopened());
    EXPECT_EQ(main->readerState().cur_path(), dir.dir() + "doc.txt");
    EXPECT_EQ(listSection(), 1);
    // The pane shows the heading without its "##" mark.
    EXPECT_TRUE(main->p_text->toPlainText().startsWith("Second\n"));
    EXPECT_EQ(main->p_text->topPlace(), line1500);
    EXPECT_TRUE(showsOnTop(main->p_text, line1500));
}

// A place far into a section of megabytes is reached once the pane has filled that far.
TEST_F(PlaceKeeperTest, APlaceBeyondWhatShowsAtFirstIsReachedWhenFilled)
{
    std::string text = "## Long\n";
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "line " + std::to_string(i) + " of a section of megabytes\n";
    doc = dir.write("doc.txt", text);
    openThroughMenu("Books", "Doc");
    pickInList(0);
    // The pane fills a long section in steps; the search below needs the whole text in it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main->p_text->filling(); }, patientMs));
    const qint64 deep = main->p_text->toPlainText().indexOf("line 80000 ");
    ASSERT_GT(deep, 2 << 20) << "past the pane's first slice";
    main->p_text->scrollToPlace(deep);

    restart();
    ASSERT_TRUE(reopened());
    EXPECT_EQ(listSection(), 0);
    EXPECT_EQ(main->p_text->topPlace(), deep);
    EXPECT_TRUE(showsOnTop(main->p_text, deep));
}

TEST_F(PlaceKeeperTest, DropDownModeComesBackWithItsPlaceToo)
{
    ScriptedMessages quiet;
    const qint64 line700 = showInDropDownMode(2, "line 700 ");

    restart();
    ASSERT_TRUE(reopened());
    EXPECT_EQ(main->nb->currentIndex(), 1);
    EXPECT_EQ(main->area_drop->currentIndex(), 2);
    EXPECT_EQ(main->pd_text->topPlace(), line700);
    EXPECT_TRUE(showsOnTop(main->pd_text, line700));
    EXPECT_TRUE(quiet.asked.empty());
}

TEST_F(PlaceKeeperTest, OpeningADocumentAgainReturnsToItsPlace)
{
    openThroughMenu("Books", "Doc");
    pickInList(2);
    const qint64 line300 = main->p_text->toPlainText().indexOf("line 300 ");
    main->p_text->scrollToPlace(line300);
    openThroughMenu("Books", "Other");
    // Other has never been read, so no entry is picked on its first open.
    EXPECT_EQ(listSection(), -1) << "a document never read starts with no section";
    pickInList(0);

    // Going back to Doc brings both its section and its scroll place back within the same run.
    openThroughMenu("Books", "Doc");
    EXPECT_EQ(listSection(), 2);
    EXPECT_EQ(main->p_text->topPlace(), line300);
    EXPECT_TRUE(showsOnTop(main->p_text, line300));
    // Once the state is written, the other document's place is in it too.
    keeper->flush();
    const UserState written = UserState::load(QString::fromStdString(stateFile()));
    // Doc's place comes first, then Other's, in the order the documents were first read.
    ASSERT_EQ(written.places().size(), 2u);
    EXPECT_EQ(written.places()[0].document.path, dir.dir() + "doc.txt");
    EXPECT_EQ(written.places()[1].document.path, dir.dir() + "other.txt");
    EXPECT_EQ(written.places()[1].section, 0);
}

// A find that keeps only the headings with hits may hide the section being read: its place is
// kept all the same, and comes back with the section shown and no entry picked, as the find
// bar leaves a section it hides.
TEST_F(PlaceKeeperTest, APlaceWhoseHeadingAFindHidesIsKeptAndComesBack)
{
    openThroughMenu("Books", "Doc");
    pickInList(2);
    const qint64 line300 = main->p_text->toPlainText().indexOf("line 300 ");
    main->p_text->scrollToPlace(line300);
    main->findBar->start();
    main->findBar->findChild<QLineEdit *>("findText")->setText("Second");
    QCheckBox *onlyWithHits = main->findBar->findChild<QCheckBox *>("findOnlyWithHits");
    onlyWithHits->click();
    // "Second" only hits one heading, so the list keeps one row and the picked "Third" entry is
    // gone while its text stays.
    ASSERT_EQ(main->area_list->model()->rowCount(), 1);
    ASSERT_EQ(listSection(), -1);
    ASSERT_TRUE(main->p_text->toPlainText().startsWith("Third\n"));

    keeper->flush();
    const UserState written = UserState::load(QString::fromStdString(stateFile()));
    ASSERT_EQ(written.places().size(), 1u);
    // The kept section is still 2 even though its entry is hidden.
    EXPECT_EQ(written.places()[0].section, 2);
    EXPECT_EQ(written.places()[0].position, line300);

    // Opened again while the find still narrows the list.
    openThroughMenu("Books", "Other");
    openThroughMenu("Books", "Doc");
    EXPECT_EQ(main->area_list->model()->rowCount(), 1);
    EXPECT_EQ(listSection(), -1);
    EXPECT_TRUE(main->p_text->toPlainText().startsWith("Third\n"));
    EXPECT_TRUE(showsOnTop(main->p_text, line300));
    // The whole list again: the section's own entry is picked.
    onlyWithHits->click();
    EXPECT_EQ(listSection(), 2);
    EXPECT_TRUE(main->p_text->toPlainText().startsWith("Third\n"));
}

TEST_F(PlaceKeeperTest, APlaceWhoseHeadingAFindHidesComesBackInTheDropDownModeToo)
{
    ScriptedMessages quiet;
    const qint64 line700 = showInDropDownMode(2, "line 700 ");
    main->findBar->start();
    main->findBar->findChild<QLineEdit *>("findText")->setText("First");
    main->findBar->findChild<QCheckBox *>("findOnlyWithHits")->click();
    ASSERT_EQ(main->area_drop->count(), 1);

    openThroughMenu("Books", "Other");
    openThroughMenu("Books", "Doc");
    EXPECT_EQ(main->area_drop->count(), 1);
    // The box keeps one entry and picks none, yet the pane shows the kept section at its kept
    // place.
    EXPECT_EQ(main->area_drop->currentIndex(), -1);
    EXPECT_TRUE(main->pd_text->toPlainText().startsWith("Third\n"));
    EXPECT_TRUE(showsOnTop(main->pd_text, line700));
    EXPECT_TRUE(quiet.asked.empty());
}

TEST_F(PlaceKeeperTest, AChangedDocumentOpensAtItsStart)
{
    openThroughMenu("Books", "Doc");
    pickInList(1);
    // Any place inside the section; the test only checks that it is dropped once the file changes.
    main->p_text->scrollToPlace(5000);
    restart();
    ASSERT_TRUE(reopened());
    ASSERT_EQ(listSection(), 1);

    // Same size, another modification time.
    const timespec times[2] = {{0, UTIME_OMIT}, {1500000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, doc.c_str(), times, 0), 0);
    restart();
    ASSERT_TRUE(reopened());
    // With the identity changed, the document opens again but with no section picked and an empty
    // pane.
    EXPECT_EQ(listSection(), -1);
    EXPECT_TRUE(main->p_text->toPlainText().isEmpty());

    keeper->flush();
    const auto id = DocumentId::of(doc);
    ASSERT_TRUE(id);
    const auto place = UserState::load(QString::fromStdString(stateFile())).findPlace(*id);
    ASSERT_TRUE(place) << "the changed document is kept as it is now";
    EXPECT_EQ(place->section, -1);
}

TEST_F(PlaceKeeperTest, AGoneDocumentLeavesTheStartEmptyAndSilent)
{
    openThroughMenu("Books", "Doc");
    pickInList(1);
    // Closed before the file goes, so the written state still names it as the last document.
    main->close();
    std::filesystem::remove(doc);

    ScriptedMessages seen;
    restart();
    // Gives a reopen that could still be waiting its turn, so any message it raised would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(main->readerState().entries(), 0u);
    EXPECT_TRUE(main->readerState().cur_path().empty());
    EXPECT_TRUE(seen.asked.empty());
    keeper->flush();
    // The gone document is no longer kept as the last one.
    EXPECT_FALSE(UserState::load(QString::fromStdString(stateFile())).lastDocument);
}

TEST_F(PlaceKeeperTest, APlaceBeyondTheHeadingsThereAreNowIsPassedOver)
{
    openThroughMenu("Books", "Doc");
    pickInList(2);
    // The same file read with another key has a single heading.
    const std::string path = dir.dir() + "doc.txt";
    // With "## Second" as the key only one heading matches, so the kept section 2 lies beyond the
    // single entry and is passed over.
    main->openEntry("## Second", path);
    ASSERT_EQ(main->readerState().entries(), 1u);
    EXPECT_EQ(listSection(), -1);
    EXPECT_TRUE(main->p_text->toPlainText().isEmpty());
}

TEST_F(PlaceKeeperTest, AModeSwitchClosesTheDocumentButKeepsItsPlace)
{
    openThroughMenu("Books", "Doc");
    pickInList(1);
    const qint64 line900 = main->p_text->toPlainText().indexOf("line 900 ");
    main->p_text->scrollToPlace(line900);
    {
        ScriptedMessages answered;
        // The switch asks one question, answered by ScriptedMessages, and closes the open
        // document.
        chooseMenu(main, "Interface", "Drop down contents");
        EXPECT_EQ(answered.asked.size(), 1u);
    }
    restart();
    QCoreApplication::processEvents();
    EXPECT_EQ(main->readerState().entries(), 0u) << "no document was open at the end";

    openThroughMenu("Books", "Doc");
    // Opening Doc in the drop-down mode picks the section kept from the list mode, and the same
    // place.
    EXPECT_EQ(main->area_drop->currentIndex(), 1);
    EXPECT_EQ(main->pd_text->topPlace(), line900);
}

TEST_F(PlaceKeeperTest, TheFileIsWrittenAfterChangesNotOnEveryScrollStep)
{
    openThroughMenu("Books", "Doc");
    pickInList(0);
    keeper->flush();
    const std::string before = stateDir.read("tomelet/state.json");
    ASSERT_FALSE(before.empty());
    // Fifty single scroll steps would change the place many times; the file is compared byte for
    // byte afterwards.
    for (int step = 0; step < 50; ++step)
        main->p_text->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(stateDir.read("tomelet/state.json"), before);

    // Closing writes the latest place, which is now past the top of the first section.
    main->close();
    const UserState written = UserState::load(QString::fromStdString(stateFile()));
    ASSERT_FALSE(written.places().empty());
    EXPECT_GT(written.places()[0].position, 0);

    // Nothing changed since: nothing is written.
    std::filesystem::remove(stateFile());
    keeper->flush();
    EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

// Every damage gives the first start's layout, without a message, and the next write mends
// the file.
TEST_F(PlaceKeeperTest, ADamagedStateFileIsIgnoredAndReplaced)
{
    // Two kinds of damage: JSON cut off in the middle of a value, and eight bytes that are not
    // JSON at all.
    for (const std::string &damage : {std::string("{\"version\": 1, \"window\": {\"geometry\": 4"),
                                      std::string("\x89PNG\r\n\x1A\n", 8)}) {
        // The keeper is dropped before the file is overwritten, so what it holds cannot replace
        // the damage before restart() reads it.
        keeper.reset();
        std::filesystem::create_directories(stateDir.path() / "tomelet");
        stateDir.write("tomelet/state.json", damage);
        ScriptedMessages seen;
        restart();
        EXPECT_EQ(main->size(), QSize(554, 363));
        EXPECT_EQ(main->readerState().entries(), 0u);
        EXPECT_TRUE(seen.asked.empty());
        main->readingView()->larger();
        keeper->flush();
        // One larger() from the first-start size gives 1, read back from a file that loads again.
        EXPECT_EQ(UserState::load(QString::fromStdString(stateFile())).textSize, 1);
    }
}

TEST_F(PlaceKeeperTest, AStateFolderThatCannotBeMadeStopsNothing)
{
    // A plain file where the state folder belongs, so that folder cannot be made.
    stateDir.write("tomelet", "a file where the folder should be");
    ScriptedMessages seen;
    restart();
    main->readingView()->larger();
    keeper->flush();
    openThroughMenu("Books", "Doc");
    // Doc still opens with its three headings, and no message is shown.
    EXPECT_EQ(main->readerState().entries(), 3u);
    EXPECT_TRUE(seen.asked.empty());
}

TEST_F(PlaceKeeperTest, AnEncodingIsKeptPerDocumentUntilItChanges)
{
    // Nothing chosen yet gives an empty name; relative names and full paths under the catalogue
    // folder give the same answer.
    EXPECT_EQ(keeper->encodingFor("doc.txt"), "");
    keeper->setEncodingFor("doc.txt", "KOI8-R");
    EXPECT_EQ(keeper->encodingFor("doc.txt"), "KOI8-R");
    EXPECT_EQ(keeper->encodingFor(dir.dir() + "doc.txt"), "KOI8-R");
    EXPECT_EQ(keeper->encodingFor("other.txt"), "");
    // An encoding set for a file that does not exist is not kept.
    keeper->setEncodingFor("gone.txt", "KOI8-R");
    EXPECT_EQ(keeper->encodingFor("gone.txt"), "");

    restart();
    EXPECT_EQ(keeper->encodingFor("doc.txt"), "KOI8-R");
    // Changing the document's contents drops the encoding kept for it.
    dir.write("doc.txt", longDocument() + "more\n");
    EXPECT_EQ(keeper->encodingFor("doc.txt"), "");
}

TEST_F(PlaceKeeperTest, TheEncodingMenuKeepsItsChoicesWithThePlaces)
{
    // encodingNamed gives an empty result for an unknown name, hence the check before comparing
    // choices.
    const auto koi8 = reader::encodingNamed("KOI8-R");
    ASSERT_TRUE(koi8);
    keeper->setEncodingFor("doc.txt", "KOI8-R");
    EXPECT_EQ(main->encodingMenu()->choiceFor("doc.txt"), koi8);

    restart();
    EXPECT_EQ(main->encodingMenu()->choiceFor("doc.txt"), koi8);
    EXPECT_FALSE(main->encodingMenu()->choiceFor("other.txt"));

    // Without a keeper the menu forgets nothing it was not told in this run, and never
    // reaches a keeper that is gone.
    keeper.reset();
    EXPECT_FALSE(main->encodingMenu()->choiceFor("doc.txt"));
}

} // namespace
} // namespace tl::test
