// Every window under a dark palette: the texts read against what is behind them. With
// TL_SCREENSHOT_DIR set, also draws them into one picture there (tools/screenshots.sh).

#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QTextBrowser>
#include <algorithm>
#include <cmath>

#include "app/aboutf.h"
#include "app/helpf.h"
#include "app_driver.h"
#include "catalogue_ui/dbef.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Built from __FILE__ when compiled: three parent_path steps go from this source file up past its
// own folder and the tests folder, so the path names the examples folder beside tests, whatever
// the working directory is at run time.
const std::filesystem::path examples =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "examples";

// A dark palette as a desktop theme gives one.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230);
    const QColor highlight(60, 110, 180), disabled(120, 120, 120);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabled);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    // The four bevel shades are derived from the window colour, so they move with it: lighter(150)
    // and darker(150) scale its HSV value by 1.5 up or down, so the brightest channel, 48, becomes
    // 72 for Light and 32 for Dark.
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(125));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    p.setColor(QPalette::Link, QColor(100, 160, 240));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    // setColor without a group sets every colour group, so this Disabled override has to come
    // after those calls or they would overwrite it; the disabled grey 120 on the window colour
    // comes to about 3.1 in contrast(), just over readable.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabled);
    return p;
}

// The WCAG contrast ratio of two colours: 1 for the same, 21 for black on white.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each sRGB channel in 0..1 is linearised (a straight line below 0.03928,
    // a 2.4 power curve above) and weighted by how bright it looks, green most.
    auto luminance = [](const QColor &c) {
        auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Lighter over darker, each plus 0.05, so the ratio never divides by zero and never falls
    // below 1; the palette's text 230 on base 30 gives luminances of about 0.79 and 0.013, a ratio
    // near 13.3.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What stands behind a widget: the background of the nearest one that paints its own.
QColor backgroundOf(const QWidget *widget)
{
    // A widget that neither fills its background nor is a window paints nothing behind itself, so
    // the colour that shows through is that of the first ancestor that does; every chain of
    // parents ends in a window.
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    return widget->palette().color(QPalette::Window);
}

// Swaps the application's style and palette for the whole test and puts them back afterwards, so
// later tests in the same process see the look they had before.
class DarkPaletteTest : public AppFixture {
protected:
    void SetUp() override
    {
        std::filesystem::copy(examples, dir.path(), std::filesystem::copy_options::recursive);
        // Kept by name rather than as a pointer, since QApplication::setStyle takes and deletes
        // the style it replaces; TearDown builds a fresh one from the name.
        previousStyle_ = QApplication::style()->name();
        previousPalette_ = QApplication::palette();
        // Set before the windows are made, as a desktop theme is.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
        // The base SetUp comes last, so the windows it makes are built under the dark palette and
        // Fusion style.
        AppFixture::SetUp();
    }
    void TearDown() override
    {
        // The windows are torn down before the old style and palette return, so they are never
        // repainted in a mix of both.
        AppFixture::TearDown();
        QApplication::setStyle(QStyleFactory::create(previousStyle_));
        QApplication::setPalette(previousPalette_);
    }

private:
    QString previousStyle_;
    QPalette previousPalette_;
};

// Readable means at least the contrast of large text in the web's guidelines.
constexpr double readable = 3.0;

TEST_F(DarkPaletteTest, EveryLabelReadsAgainstWhatIsBehindIt)
{
    // The six windows checked: the main one and the forms reached through windows.
    const std::vector<QWidget *> forms = {main,
                                          windows->dbForm(),
                                          windows->openForm(),
                                          windows->folderForm(),
                                          windows->fileForm(),
                                          windows->aboutForm()};
    for (QWidget *window : forms) {
        for (QLabel *label : window->findChildren<QLabel *>()) {
            // Empty labels have nothing to read, and labels of another window found as descendants
            // of this one are left to that window's own turn in the loop.
            if (label->text().isEmpty() || label->window() != window)
                continue;
            // foregroundRole is the palette role the label draws its text with, so this is the
            // colour actually painted.
            const QColor text = label->palette().color(label->foregroundRole());
            // The failure message names window and label by object name and gives both colours, so
            // a failing pair can be found without a debugger.
            EXPECT_GE(contrast(text, backgroundOf(label)), readable)
                << window->objectName().toStdString() << "." << label->objectName().toStdString()
                << " " << text.name().toStdString() << " on "
                << backgroundOf(label).name().toStdString();
        }
    }
}

// A window as it shows while it is the modal one on top, after `before` has acted on it.
QPixmap grabWhileShown(TMainForm *main, const QString &menu, const QString &item,
                       const std::function<void(QWidget *)> &before = {})
{
    QPixmap shot;
    // Registered before the menu is chosen, because the modal window only appears from inside
    // chooseMenu; closing it here ends its modal run and lets chooseMenu return.
    whenModalShown([&](QWidget *modal) {
        if (before)
            before(modal);
        shot = modal->grab();
        modal->close();
    });
    chooseMenu(main, menu, item);
    // If the modal action never ran, shot stays a null pixmap and this expectation reports it.
    EXPECT_TRUE(allModalActionsRan());
    return shot;
}

TEST_F(DarkPaletteTest, Screenshot)
{
    const QString target = qEnvironmentVariable("TL_SCREENSHOT_DIR");
    // Without a target folder the test has nothing to do and is skipped rather than passed.
    if (target.isEmpty())
        GTEST_SKIP() << "TL_SCREENSHOT_DIR not set";
    const QRect place(40, 40, 620, 420);
    main->setGeometry(place);
    // The geometry is applied asynchronously, so the test waits until it holds before grabbing,
    // keeping every picture the same size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->geometry() == place; }, patientMs));
    openThroughMenu("Reference", "A country almanac");
    clickIndex(main->area_list, main->area_list->model()->index(41, 0));
    ASSERT_TRUE(focusInto(main));

    std::vector<QPixmap> shots = {main->grab()};
    // Before the grab, the Edit DB form has Reference clicked in its folder tree, so the picture
    // shows a chosen folder.
    shots.push_back(grabWhileShown(main, "DB Explorer", "Edit DB", [](QWidget *editor) {
        auto *folder = editor->findChild<QTreeWidget *>(QStringLiteral("folder"));
        clickItem(folder, findItem(folder, QStringLiteral("Reference")));
    }));
    shots.push_back(grabWhileShown(main, "DB Explorer", "Show DB Explorer"));
    shots.push_back(grabWhileShown(main, "Help", "About"));

    // The entry dialog offering the keys of the almanac, its list drawn where it opens.
    QPixmap entry;
    whenModalShown([&](QWidget *dialog) {
        ASSERT_TRUE(focusInto(dialog));
        auto *key = dialog->findChild<QLineEdit *>(QStringLiteral("fkey"));
        key->setFocus(Qt::TabFocusReason);
        // The completer's list is a window of its own, so dialog->grab() does not contain it and
        // it is drawn in separately below.
        QWidget *list = key->completer()->popup();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, patientMs));
        entry = dialog->grab();
        QPainter painter(&entry);
        // The list's top-left corner goes to global coordinates and back into the dialog's, which
        // places it on the grab where it opened over the dialog.
        painter.drawPixmap(dialog->mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
        painter.end();
        dialog->close();
    });
    windows->fileForm()->askEntry(QStringLiteral("New file"), QStringLiteral("Add"),
                                  {"A country almanac", "", "docs/almanac.txt"});
    ASSERT_TRUE(allModalActionsRan());
    shots.push_back(entry);

    chooseMenu(main, "Help", "Help");
    // The help window is not modal, so it is found as a child of the main window once the menu has
    // opened it.
    auto *help = main->findChild<THelpForm *>();
    ASSERT_TRUE(help);
    help->resize(520, 420);
    shots.push_back(help->grab());
    help->close();

    // Two columns, each picture under the one before.
    constexpr int gap = 12;
    int width[2] = {0, 0}, height[2] = {0, 0};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // Shots 0 and 1 go left, 2 and 3 right, then they alternate by parity: with six shots, 4
        // goes left and 5 right.
        const int column = i < 2 ? 0 : i < 4 ? 1 : static_cast<int>(i % 2);
        width[column] = std::max(width[column], shots[i].width());
        height[column] += shots[i].height() + gap;
    }
    // Three gaps across, one at each side and one between columns; each column's height already
    // counts a gap under every shot, so one more at the top makes, for two shots 420 high, 12 +
    // 420 + 12 + 420 + 12 = 876.
    QPixmap sheet(width[0] + width[1] + 3 * gap, std::max(height[0], height[1]) + gap);
    sheet.fill(QColor(20, 20, 20));
    QPainter painter(&sheet);
    int y[2] = {gap, gap};
    for (std::size_t i = 0; i < shots.size(); ++i) {
        // This must stay the same rule as in the measuring loop, or a shot lands in a column sized
        // for others.
        const int column = i < 2 ? 0 : i < 4 ? 1 : static_cast<int>(i % 2);
        painter.drawPixmap(column ? width[0] + 2 * gap : gap, y[column], shots[i]);
        y[column] += shots[i].height() + gap;
    }
    painter.end();
    // Fails the test if the picture cannot be written, for example when the folder does not exist.
    ASSERT_TRUE(sheet.save(target + "/dark-palette.png"));
}

} // namespace
} // namespace tl::test
