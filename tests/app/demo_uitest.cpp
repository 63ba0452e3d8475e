// The demo catalogue in examples/ read from end to end; with TL_SCREENSHOT_DIR set, also
// saves a picture of each interface mode and of the find bar there (tools/screenshots.sh).

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>

#include "app/contentsdrop.h"
#include "app/findbar.h"
#include "app_driver.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Resolved from __FILE__ at compile time, three parents up from this file, so it names the
// examples folder beside tests.
const std::filesystem::path examples =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";

class DemoTest : public AppFixture {
protected:
    void SetUp() override
    {
        // The demo is copied into the fixture's folder before the base SetUp runs.
        std::filesystem::copy(examples, dir.path(), std::filesystem::copy_options::recursive);
        AppFixture::SetUp();
    }

    int entries(bool listMode) const
    {
        // In list mode the contents are rows of the list's model, in drop-down mode items of the
        // drop-down; only the widget of the current mode holds them.
        return listMode ? main->area_list->model()->rowCount() : main->area_drop->count();
    }
};

TEST_F(DemoTest, EveryEntryOpensInBothModes)
{
    struct Case {
        const char *section;
        const char *entry;
        int contents; // 0: "Mark not found"
    };
    const Case cases[] = {
        {"Garden", "A small garden handbook", 8},
        {"Kitchen", "Kitchen notebook", 6},
        {"Stories", "The lighthouse keeper's year", 6},
        {"Reference", "A country almanac", 365},
        {"Travel", "Traveller's phrases", 4},
        {"Travel", "Traveller's phrases (wrong key)", 0},
    };
    // The list pass runs first, then one switch to the drop-down mode serves every case after it;
    // quiet only lives inside the if block, so it takes just the messages of the switch.
    for (bool listMode : {true, false}) {
        if (!listMode) {
            ScriptedMessages quiet;
            chooseMenu(main, "Interface", "Drop down contents");
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.entry) + (listMode ? " (list)" : " (drop-down)"));
            // A fresh recorder for each case, so texts() holds only the messages of this opening.
            ScriptedMessages messages;
            openThroughMenu(c.section, c.entry);
            EXPECT_EQ(entries(listMode), c.contents);
            // Only the zero-contents case expects a message, exactly one.
            EXPECT_EQ(messages.texts(), c.contents ? QStringList() : QStringList{"Mark not found"});
        }
    }
}

TEST_F(DemoTest, SectionsReadAsWritten)
{
    struct Case {
        const char *section;
        const char *entry;
        int row;
        QString starts;
    };
    const Case cases[] = {
        {"Kitchen", "Kitchen notebook", 2, "Omelette\n\nTwo or three eggs"},
        {"Stories", "The lighthouse keeper's year", 5, "VI. Departure\n\nOn the last morning"},
        {"Travel", "Traveller's phrases", 3,
         QString::fromUtf8("\xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD"
                           "\xCE\xB9\xCE\xBA\xCE\xAC\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        openThroughMenu(c.section, c.entry);
        // Rows are zero-based, so row 2 opens the third section.
        clickIndex(main->area_list, main->area_list->model()->index(c.row, 0));
        EXPECT_TRUE(main->p_text->toPlainText().startsWith(c.starts))
            << main->p_text->toPlainText().left(60).toStdString();
    }
}

void saveWindow(QWidget *window, const QString &file)
{
    // ASSERT inside a void helper only leaves the helper; the test calling it carries on after a
    // failure.
    const QPixmap shot = window->grab();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(file)) << file.toStdString();
}

TEST_F(DemoTest, Screenshots)
{
    const QString target = qEnvironmentVariable("TL_SCREENSHOT_DIR");
    if (target.isEmpty())
        GTEST_SKIP() << "TL_SCREENSHOT_DIR not set";
    const QRect place(40, 40, 760, 520);
    main->setGeometry(place);
    // Waits for the asynchronous geometry, so every picture has the same size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->geometry() == place; }, patientMs));

    openThroughMenu("Reference", "A country almanac");
    clickIndex(main->area_list, main->area_list->model()->index(41, 0));
    ASSERT_TRUE(focusInto(main));
    // The list is focused before the shot, and the wait confirms it.
    main->area_list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->area_list->hasFocus(); }, patientMs));
    saveWindow(main, target + "/list-mode.png");

    // The find bar, with the contents narrowed to the entries that have hits.
    QTest::keyClick(main->area_list, Qt::Key_F, Qt::ControlModifier);
    auto *query = main->findBar->findChild<QLineEdit *>("findText");
    // Ctrl+F on the list should put focus in the find text; waiting for that shows the bar is open
    // before anything is typed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->hasFocus(); }, patientMs));
    QTest::keyClicks(query, "frost");
    main->findBar->findChild<QCheckBox *>("findOnlyWithHits")->click();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(query, Qt::Key_F3);
    saveWindow(main, target + "/find-bar.png");
    // Escape leaves the find bar before the mode switch that follows.
    QTest::keyClick(query, Qt::Key_Escape);

    // Lives to the end of the test, taking any message raised by the switch or the opening after
    // it.
    ScriptedMessages quiet;
    chooseMenu(main, "Interface", "Drop down contents");
    openThroughMenu("Garden", "A small garden handbook");
    ASSERT_TRUE(focusInto(main));
    main->area_drop->setFocus();
    // Four Down presses move the drop-down's current entry four places, from 0 to 4 if it starts
    // at the first.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(main->area_drop, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->area_drop->hasFocus(); }, patientMs));
    saveWindow(main, target + "/drop-down-mode.png");
}

} // namespace
} // namespace tl::test
