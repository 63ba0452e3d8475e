/*
 * Tests the View > Encoding menu: which encodings it offers and when it is enabled, that titles
 * and sections are decoded in the detected or chosen encoding in both the list and drop-down
 * modes, that a choice is kept for its document until Automatic is chosen again, and that choices
 * go to an EncodingChoices store when one is set. EncodingMenuTest builds a one-entry catalogue,
 * section "Books" and entry "Doc" over doc.txt, opens it through the menu and reads the contents
 * through helpers that hide which mode shows them. chooseEncoding works the submenu by mouse and
 * keys, and TearDown detaches any store before the base teardown.
 */
#include <QActionGroup>
#include <QComboBox>
#include <QListView>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include <filesystem>
#include <map>

#include "app/contentsdrop.h"
#include "app/encodingmenu.h"
#include "app_driver.h"
#include "reader/encoding.h"

namespace tl::test {
using namespace tl::app;
namespace {

enum class Mode { List, Drop };

// The mark that starts each heading in the Cyrillic fixtures; a title is the rest of its heading
// line, as the expected titles show.
const QString chapterKey = QStringLiteral("Глава");

// "Глава 1", "а", "Глава 2", "б" in Windows-1251: too few letters to tell the encoding by.
constexpr std::string_view shortRussian =
    "\xC3\xEB\xE0\xE2\xE0 1\n\xE0\n\xC3\xEB\xE0\xE2\xE0 2\n\xE1\n";

// Remembers what the menu keeps and asks, as the user's state file would.
class RecordingChoices final : public EncodingChoices {
public:
    // const to the menu, yet every path asked is recorded through the mutable list; an unknown
    // path gives an empty string.
    std::string encodingFor(const std::string &path) const override
    {
        asked.push_back(path);
        const auto found = kept.find(path);
        return found == kept.end() ? std::string() : found->second;
    }
    void setEncodingFor(const std::string &path, std::string encoding) override
    {
        // Overwrites any earlier choice, so only the latest per path is kept.
        kept[path] = std::move(encoding);
    }

    mutable std::vector<std::string> asked;
    std::map<std::string, std::string> kept;
};

class EncodingMenuTest : public AppFixture {
protected:
    void TearDown() override
    {
        // A test's store lives on its stack and is gone once the test body ends, so the menu lets
        // go of it before the base teardown runs.
        main->encodingMenu()->setChoices(nullptr);
        AppFixture::TearDown();
    }

    // A catalogue entry "Doc" in section "Books" for the document `file`, holding `bytes`.
    void catalogueWith(std::string_view bytes, const QString &key,
                       const std::string &file = "doc.txt")
    {
        dir.write(file, bytes);
        // The catalogue row is section, entry, key and file, so each test opens it as Books > Doc.
        writeCatalogue(dir.dir(), {{"Books", "Doc", key.toStdString(), file}});
    }

    void catalogueWithFixture(std::string_view fixture, const QString &key)
    {
        const std::filesystem::path from = std::filesystem::path(TL_READER_FIXTURES) / fixture;
        // copy_file fails if doc.txt already exists, which is why the looping tests remove it
        // before each call.
        std::filesystem::copy_file(from, std::filesystem::path(dir.dir()) / "doc.txt");
        writeCatalogue(dir.dir(), {{"Books", "Doc", key.toStdString(), "doc.txt"}});
    }

    void switchTo(Mode mode)
    {
        chooseMenu(main, QStringLiteral("Interface"),
                   mode == Mode::List ? QStringLiteral("List contents")
                                      : QStringLiteral("Drop down contents"));
    }

    QAbstractItemModel *contents(Mode mode) const
    {
        return mode == Mode::List ? main->area_list->model() : main->area_drop->model();
    }

    QStringList titles(Mode mode) const
    {
        // Reads column 0 of every row of the mode's contents.
        QStringList result;
        for (int row = 0; row < contents(mode)->rowCount(); ++row)
            result << contents(mode)->index(row, 0).data().toString();
        return result;
    }

    QPlainTextEdit *pane(Mode mode) const
    {
        return mode == Mode::List ? main->p_text : main->pd_text;
    }

    int shownEntry(Mode mode) const
    {
        // For the drop-down this is -1 when it has no current item, matching the list case with no
        // selected row.
        if (mode == Mode::Drop)
            return main->area_drop->currentIndex();
        const QModelIndexList rows = main->area_list->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    void pick(Mode mode, int row)
    {
        if (mode == Mode::List) {
            clickIndex(main->area_list, contents(mode)->index(row, 0));
            return;
        }
        main->area_drop->setFocus();
        // Down presses from the current index, only forward: from 0 to row 2 takes two presses,
        // and a row at or before the current one takes none.
        for (int at = main->area_drop->currentIndex(); at < row; ++at)
            QTest::keyClick(main->area_drop, Qt::Key_Down);
    }

    // View > Encoding > `caption`, by the mouse into the submenu and by the keys in it: the
    // list of encodings is longer than some screens are high.
    void chooseEncoding(const QString &caption)
    {
        chooseMenu(main, QStringLiteral("&View"));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main->View1, patientMs));
        // Where the Encoding entry sits in the open View menu; the mouse hovers and clicks there
        // to open the submenu.
        const QRect encoding = main->View1->actionGeometry(main->Encoding1->menuAction());
        QTest::mouseMove(main->View1, encoding.center());
        QTest::mouseClick(main->View1, Qt::LeftButton, {}, encoding.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return main->Encoding1->isVisible(); }, patientMs));
        QAction *item = findAction(main->Encoding1->actions(), caption);
        ASSERT_NE(item, nullptr) << caption.toStdString();
        // Down until the wanted item is active, at most once per action, so a caption the keys
        // cannot reach fails the test instead of looping for ever.
        for (int step = 0; main->Encoding1->activeAction() != item; ++step) {
            ASSERT_LT(step, main->Encoding1->actions().size())
                << "no way to " << caption.toStdString();
            QTest::keyClick(main->Encoding1, Qt::Key_Down);
        }
        QTest::keyClick(main->Encoding1, Qt::Key_Return);
        // The View menu closing shows the choice was taken.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !main->View1->isVisible(); }, patientMs));
    }

    QAction *checkedEncoding() const
    {
        // The checked action of the group the Automatic item belongs to.
        return main->encodingMenu()->automatic()->actionGroup()->checkedAction();
    }
};

TEST_F(EncodingMenuTest, OffersEveryEncodingOnceADocumentIsOpen)
{
    // Before anything is open the submenu is disabled, though it already holds every item.
    EXPECT_FALSE(main->Encoding1->menuAction()->isEnabled());
    QStringList captions;
    for (QAction *item : main->Encoding1->actions())
        if (!item->isSeparator())
            captions << item->text();
    QStringList expected{"&Automatic"};
    for (reader::TextEncoding encoding : reader::choosableEncodings())
        expected << QString::fromUtf8(reader::encodingCaption(encoding).data());
    EXPECT_EQ(captions, expected);
    // View sits directly before Help in the menu bar.
    EXPECT_EQ(main->MainMenu1->actions().indexOf(main->View1->menuAction()),
              main->MainMenu1->actions().indexOf(main->Help1->menuAction()) - 1);

    catalogueWithFixture("windows-1251.txt", chapterKey);
    openThroughMenu("Books", "Doc");
    EXPECT_TRUE(main->Encoding1->menuAction()->isEnabled());
    EXPECT_EQ(checkedEncoding(), main->encodingMenu()->automatic());
    // Automatic names the encoding it decided on in its caption while a document is open.
    EXPECT_EQ(checkedEncoding()->text(), "&Automatic: Cyrillic (Windows-1251)");

    // Nothing open after the mode switch.
    ScriptedMessages messages;
    // The mode switch leaves nothing open, so the submenu is disabled again and Automatic loses
    // its decided encoding.
    switchTo(Mode::Drop);
    EXPECT_FALSE(main->Encoding1->menuAction()->isEnabled());
    EXPECT_EQ(checkedEncoding()->text(), "&Automatic");
}

TEST_F(EncodingMenuTest, TitlesAndSectionsShowInTheDecidedEncodingInBothModes)
{
    struct Case {
        std::string_view fixture;
        QString key;
        QStringList titles;
        QString lastSection; // as the pane gives it back
    };
    const Case cases[] = {
        {"windows-1251.txt", chapterKey,
         QStringList{"первая. Отъезд", "вторая. Деревня", "третья. Возвращение"},
         "третья. Возвращение\nЧерез неделю мы отправились обратно, увозя с собой много новых "
         "впечатлений.\n"},
        {"shift_jis.txt", "第", QStringList{"一話 出発の朝", "二話 港町", "三話 帰り道"},
         "三話 帰り道\n翌朝、雨の中を駅まで歩き、ゆっくりと家に帰った。\n"},
        {"utf-16le.txt", chapterKey,
         QStringList{"первая. Отъезд", "вторая. Деревня", "третья. Возвращение"},
         "третья. Возвращение\nЧерез неделю мы отправились обратно, увозя с собой много новых "
         "впечатлений.\n"},
    };
    for (Mode mode : {Mode::List, Mode::Drop}) {
        if (mode == Mode::Drop) {
            ScriptedMessages messages;
            switchTo(mode);
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.fixture) + (mode == Mode::List ? ", list" : ", drop-down"));
            std::filesystem::remove(std::filesystem::path(dir.dir()) / "doc.txt");
            catalogueWithFixture(c.fixture, c.key);
            openThroughMenu("Books", "Doc");
            EXPECT_EQ(titles(mode), c.titles);
            // Row 2 is the last of the three sections, compared with lastSection.
            pick(mode, 2);
            EXPECT_EQ(pane(mode)->toPlainText(), c.lastSection);
        }
    }
}

TEST_F(EncodingMenuTest, ChoosingTheRightEncodingFindsTheHeadings)
{
    // Too short to detect, so Automatic reads the bytes one per character, the key is not found
    // and the list stays empty.
    catalogueWith(shortRussian, chapterKey);
    {
        ScriptedMessages messages;
        openThroughMenu("Books", "Doc");
        EXPECT_EQ(messages.texts(), QStringList{"Mark not found"});
    }
    EXPECT_EQ(checkedEncoding()->text(), "&Automatic: One byte per character");
    EXPECT_TRUE(titles(Mode::List).isEmpty());

    chooseEncoding("Cyrillic (Windows-1251)");
    // With Windows-1251 the two headings decode, and each title is what follows the key.
    EXPECT_EQ(titles(Mode::List), (QStringList{"1", "2"}));
    EXPECT_EQ(checkedEncoding(),
              main->encodingMenu()->actionFor(reader::TextEncoding::Windows1251));
    pick(Mode::List, 1);
    EXPECT_EQ(pane(Mode::List)->toPlainText(), "2\nб\n");

    // Kept for the document: opened again, it is read in that encoding at once.
    openThroughMenu("Books", "Doc");
    EXPECT_EQ(titles(Mode::List), (QStringList{"1", "2"}));
    EXPECT_EQ(main->readerState().chosenEncoding(), reader::TextEncoding::Windows1251);

    // Back to deciding from the bytes.
    ScriptedMessages messages;
    // Automatic forgets the choice: the bytes are again read one per character and the key is
    // missed.
    chooseEncoding("&Automatic");
    EXPECT_EQ(messages.texts(), QStringList{"Mark not found"});
    EXPECT_EQ(main->readerState().chosenEncoding(), std::nullopt);
    EXPECT_EQ(main->encodingMenu()->choiceFor("doc.txt"), std::nullopt);
}

TEST_F(EncodingMenuTest, ReopeningKeepsTheSectionShownWhileItExists)
{
    for (Mode mode : {Mode::List, Mode::Drop}) {
        SCOPED_TRACE(mode == Mode::List ? "list" : "drop-down");
        std::filesystem::remove(std::filesystem::path(dir.dir()) / "doc.txt");
        // The fixture's three sections start with "§".
        catalogueWithFixture("iso-8859-1.txt", "§");
        if (mode == Mode::Drop) {
            ScriptedMessages messages;
            switchTo(mode);
        }
        openThroughMenu("Books", "Doc");
        ASSERT_EQ(titles(mode).size(), 3);
        pick(mode, 1);
        ASSERT_TRUE(pane(mode)->toPlainText().startsWith("2. Prêt des ouvrages\n"));

        // The same marks: the entry stays, its section shown again.
        chooseEncoding("Western (Windows-1252)");
        // Windows-1252 decodes this fixture's marks the same, so entry 1 stays current and its
        // section is shown again.
        EXPECT_EQ(shownEntry(mode), 1);
        EXPECT_TRUE(pane(mode)->toPlainText().startsWith("2. Prêt des ouvrages\n"));

        // No "§" in KOI8-R: nothing is found, so nothing is shown.
        ScriptedMessages messages;
        chooseEncoding("Cyrillic (KOI8-R)");
        EXPECT_EQ(messages.texts(), QStringList{"Mark not found"});
        EXPECT_EQ(shownEntry(mode), -1);
        EXPECT_TRUE(pane(mode)->toPlainText().isEmpty());
        // Back to Automatic, since the choice is kept for doc.txt and would otherwise carry into
        // the drop-down round.
        chooseEncoding("&Automatic");
    }
}

TEST_F(EncodingMenuTest, ChoicesAreKeptInTheStoreGiven)
{
    RecordingChoices store;
    store.kept["doc.txt"] = "windows-1251";
    main->encodingMenu()->setChoices(&store);
    catalogueWith(shortRussian, chapterKey);
    openThroughMenu("Books", "Doc");
    // Asked once, with the path as written in the catalogue.
    EXPECT_EQ(store.asked, std::vector<std::string>{"doc.txt"});
    EXPECT_EQ(titles(Mode::List), (QStringList{"1", "2"}));

    ScriptedMessages messages; // the key is in none of the other two
    chooseEncoding("Cyrillic (DOS 866)");
    // The store keeps the encoding's name, not its caption.
    EXPECT_EQ(store.kept["doc.txt"], "IBM866");
    EXPECT_EQ(main->readerState().chosenEncoding(), reader::TextEncoding::Ibm866);
    chooseEncoding("&Automatic");
    // Automatic stores an empty string for the document rather than removing its entry.
    EXPECT_EQ(store.kept["doc.txt"], "");
    // One miss from DOS 866 and one from Automatic.
    EXPECT_EQ(messages.texts(), (QStringList{"Mark not found", "Mark not found"}));
}

} // namespace
} // namespace tl::test
