// Opening a document as the main window shows it: the window repaints before the document
// is read, the bar moves while it is read, Escape stops the reading, nothing else gets in;
// the hints where to start and how many headings the drop-down box holds.

#include <fstream>
#include <set>

#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStackedWidget>

#include "app/contentsdrop.h"
#include "app/gradprogress.h"
#include "app_driver.h"

namespace tl::test {
using namespace tl::app;
namespace {

enum class Mode { List, Drop };

const QString startHint = QString::fromUtf8("Open a document: DB Explorer \u203A Show DB Explorer");

// Where this process stands in reading `path`: the offset of a descriptor open on it, or -1
// when none is.
long long readOffset(const std::filesystem::path &path)
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        if (std::filesystem::read_symlink(entry.path(), linkError) != path)
            continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string field;
        while (info >> field)
            if (field == "pos:") {
                long long offset = -1;
                info >> offset;
                return offset;
            }
    }
    return -1;
}

// Notes every painting of a widget with how far the document had been read by then.
struct PaintWatch : QObject {
    struct Paint {
        int position; // of the bar
        long long offset;
    };
    PaintWatch(QWidget *widget, std::filesystem::path document)
        : widget_(widget), document_(std::filesystem::canonical(document))
    {
        widget_->installEventFilter(this);
    }
    ~PaintWatch() override { widget_->removeEventFilter(this); }

    std::vector<Paint> paints;
    // Runs after each painting is noted.
    std::function<void(const Paint &)> onPaint;

    // Whether a painting came while the document was being read, with bytes still to come.
    bool whileReading(const Paint &paint) const
    {
        return paint.offset >= 0 &&
               paint.offset < static_cast<long long>(std::filesystem::file_size(document_));
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *bar = qobject_cast<TGradProgress *>(widget_);
            paints.push_back({bar ? bar->position() : -1, readOffset(document_)});
            if (onPaint)
                onPaint(paints.back());
        }
        return false;
    }

private:
    QWidget *widget_;
    std::filesystem::path document_;
};

// About 4 MB in many pieces of reading, a heading every hundred lines.
std::string largeDocument()
{
    std::string text;
    for (int heading = 0; text.size() < (std::size_t(4) << 20); ++heading) {
        text += "## Heading " + std::to_string(heading) + "\n";
        for (int line = 0; line < 100; ++line)
            text += "A line of the body of this section, long enough to fill the pieces.\n";
    }
    return text;
}

class OpenTest : public AppFixture, public ::testing::WithParamInterface<Mode> {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (GetParam() == Mode::Drop) {
            chooseMenu(main, QStringLiteral("Interface"), QStringLiteral("Drop down contents"));
            ASSERT_EQ(main->nb->currentIndex(), 1);
        }
    }

    // A catalogue with the example document and `text` as "Large".
    void catalogueWith(std::string_view text)
    {
        dir.write("example.txt", "Intro\n## One\nAlpha\n##Two\nBeta");
        dir.write("large.txt", text);
        writeCatalogue(dir.dir(), {{"Books", "Example", "##", "example.txt"},
                                   {"Books", "Large", "##", "large.txt"}});
    }

    int entries() const
    {
        return GetParam() == Mode::List ? main->area_list->model()->rowCount()
                                        : main->area_drop->count();
    }
    QPlainTextEdit *pane() const { return GetParam() == Mode::List ? main->p_text : main->pd_text; }

    void pickFirst()
    {
        if (GetParam() == Mode::List) {
            clickIndex(main->area_list, main->area_list->model()->index(0, 0));
        } else {
            main->area_drop->setFocus();
            QTest::keyClick(main->area_drop, Qt::Key_Down);
        }
        ASSERT_FALSE(pane()->toPlainText().isEmpty());
    }

    // Posts a key to a widget, as the window system brings one.
    static void postKey(QObject *to, Qt::Key key, const QString &text = {})
    {
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(to,
                                    new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
};

TEST_P(OpenTest, BarShowsAtOnceAndMovesWhileTheDocumentIsRead)
{
    catalogueWith(largeDocument());
    PaintWatch bar(main->g1, dir.file("large.txt"));
    ScriptedMessages messages;
    openThroughMenu("Books", "Large");

    EXPECT_TRUE(messages.asked.empty());
    EXPECT_GT(entries(), 0);
    EXPECT_FALSE(main->g1->isVisible());
    ASSERT_FALSE(bar.paints.empty());
    EXPECT_LE(bar.paints.size(), 101u);
    std::vector<int> positions;
    for (const PaintWatch::Paint &paint : bar.paints)
        positions.push_back(paint.position);
    // Each position painted once, rising.
    EXPECT_TRUE(std::adjacent_find(positions.begin(), positions.end(), std::greater_equal<int>()) ==
                positions.end())
        << testing::PrintToString(positions);
    EXPECT_EQ(positions.back(), 100);
    // At 0 as soon as the document is open, before anything of it is read...
    EXPECT_EQ(bar.paints.front().position, 0);
    EXPECT_EQ(bar.paints.front().offset, 0);
    // ...then further and further while it is read.
    std::set<int> moving;
    for (const PaintWatch::Paint &paint : bar.paints)
        if (paint.position > 0 && bar.whileReading(paint))
            moving.insert(paint.position);
    EXPECT_GE(moving.size(), 8u);
}

TEST_P(OpenTest, WindowRepaintsBeforeTheDocumentIsOpened)
{
    catalogueWith(largeDocument());
    // The open window has closed when the open begins; anything drawn then shows the main
    // window again where it was.
    PaintWatch shown(pane()->viewport(), dir.file("large.txt"));
    bool openWindowHidden = false;
    std::vector<bool> hiddenAtPaint;
    shown.onPaint = [&](const PaintWatch::Paint &paint) {
        if (paint.offset < 0)
            hiddenAtPaint.push_back(!windows->openForm()->isVisible() && openWindowHidden);
    };
    whenModalShown([&](QWidget *modal) {
        pickInOpenWindow(modal, "Books", "Large");
        openWindowHidden = true;
    });
    ScriptedMessages messages;
    chooseMenu(main, "DB Explorer", "Show DB Explorer");
    EXPECT_TRUE(allModalActionsRan());
    EXPECT_TRUE(std::count(hiddenAtPaint.begin(), hiddenAtPaint.end(), true) > 0)
        << "no painting between the open window's closing and the document's opening";
    EXPECT_GT(entries(), 0);
}

TEST_P(OpenTest, EscapeStopsTheReadingAsIfTheDocumentCouldNotBeRead)
{
    catalogueWith(largeDocument());
    openThroughMenu("Books", "Example");
    pickFirst();

    PaintWatch bar(main->g1, dir.file("large.txt"));
    bool pressed = false;
    bar.onPaint = [&](const PaintWatch::Paint &paint) {
        if (!pressed && paint.position > 0 && bar.whileReading(paint)) {
            pressed = true;
            postKey(main->windowHandle(), Qt::Key_Escape);
        }
    };
    ScriptedMessages messages;
    openThroughMenu("Books", "Large");
    QCoreApplication::processEvents();

    ASSERT_TRUE(pressed) << "the bar never moved while the document was read";
    EXPECT_TRUE(messages.asked.empty()) << messages.texts().join('|').toStdString();
    // The reading stopped short of the end.
    for (const PaintWatch::Paint &paint : bar.paints)
        EXPECT_TRUE(bar.whileReading(paint)) << paint.position;
    EXPECT_EQ(entries(), 0);
    EXPECT_TRUE(pane()->toPlainText().isEmpty());
    EXPECT_EQ(pane()->placeholderText(), startHint);
    EXPECT_FALSE(main->g1->isVisible());
    EXPECT_EQ(main->readerState().cur_mark(), "##");
    EXPECT_EQ(main->readerState().cur_path(), "large.txt");
    EXPECT_TRUE(main->readerState().mark_pos().empty());
    EXPECT_EQ(main->readerState().textLength(), 0u);
    EXPECT_EQ(readOffset(std::filesystem::canonical(dir.file("large.txt"))), -1);

    // Nothing is left in the way of the next open.
    openThroughMenu("Books", "Example");
    EXPECT_EQ(entries(), 2);
}

TEST_P(OpenTest, NoOtherInputReachesTheWindowsWhileTheDocumentIsRead)
{
    catalogueWith(largeDocument());
    PaintWatch bar(main->g1, dir.file("large.txt"));
    bool sent = false;
    bar.onPaint = [&](const PaintWatch::Paint &paint) {
        if (sent || paint.position == 0 || !bar.whileReading(paint))
            return;
        sent = true;
        // Typing into the pane, keys for the contents list, a click on the menu bar...
        postKey(pane(), Qt::Key_X, QStringLiteral("x"));
        postKey(main->area_list, Qt::Key_Down);
        postKey(main->area_drop, Qt::Key_Down);
        QMenuBar *menus = main->MainMenu1;
        const QPoint at = menus->actionGeometry(menus->actions().first()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(menus, new QMouseEvent(type, at, menus->mapToGlobal(at),
                                                               Qt::LeftButton, Qt::LeftButton,
                                                               Qt::NoModifier));
        // ...and the close box.
        QCoreApplication::postEvent(main->windowHandle(), new QCloseEvent);
    };
    ScriptedMessages messages;
    openThroughMenu("Books", "Large");
    // Whatever was still waiting would arrive now.
    QCoreApplication::processEvents();

    ASSERT_TRUE(sent) << "the bar never moved while the document was read";
    EXPECT_TRUE(messages.asked.empty());
    EXPECT_GT(entries(), 0);
    EXPECT_TRUE(pane()->toPlainText().isEmpty());
    EXPECT_TRUE(main->area_list->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(main->area_drop->currentIndex(), -1);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(main->isVisible());
}

TEST_P(OpenTest, HintWhereToStartShowsWhileNothingIsOpen)
{
    catalogueWith("no headings here\n");
    EXPECT_EQ(pane()->placeholderText(), startHint);

    openThroughMenu("Books", "Example");
    EXPECT_TRUE(pane()->placeholderText().isEmpty());

    // A document without headings, or one that cannot be read, leaves nothing open.
    {
        ScriptedMessages messages;
        openThroughMenu("Books", "Large");
        EXPECT_EQ(messages.texts(), QStringList{"Mark not found"});
        EXPECT_EQ(pane()->placeholderText(), startHint);
    }
    openThroughMenu("Books", "Example");
    std::filesystem::remove(dir.file("large.txt"));
    {
        ScriptedMessages messages;
        openThroughMenu("Books", "Large");
        ASSERT_EQ(messages.asked.size(), 1u);
        EXPECT_EQ(pane()->placeholderText(), startHint);
    }

    // The other mode after a switch: nothing open there either.
    openThroughMenu("Books", "Example");
    ScriptedMessages messages;
    chooseMenu(main, "Interface",
               GetParam() == Mode::List ? "Drop down contents" : "List contents");
    EXPECT_EQ(main->p_text->placeholderText(), startHint);
    EXPECT_EQ(main->pd_text->placeholderText(), startHint);
}

TEST_P(OpenTest, ClosedDropDownBoxTellsHowManyHeadings)
{
    struct Case {
        const char *what;
        std::string text;
        QString shown; // empty: the box tells nothing
    };
    const Case cases[] = {
        {"two", "## One\n## Two\n", "2 headings: choose one"},
        {"one", "## Only\nbody\n", "1 heading: choose one"},
        {"none", "no headings\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        catalogueWith(c.text);
        ScriptedMessages messages;
        openThroughMenu("Books", "Large");
        EXPECT_EQ(main->area_drop->currentIndex(), -1);
        EXPECT_EQ(main->area_drop->placeholderText(),
                  GetParam() == Mode::Drop ? c.shown : QString());
    }
    if (GetParam() == Mode::List)
        return;
    // A picked heading shows instead; a switch leaves the box empty and silent.
    catalogueWith("## Only\nbody\n");
    openThroughMenu("Books", "Large");
    pickFirst();
    EXPECT_EQ(main->area_drop->currentText(), "Only");
    ScriptedMessages messages;
    chooseMenu(main, "Interface", "List contents");
    EXPECT_TRUE(main->area_drop->placeholderText().isEmpty());
}

TEST_P(OpenTest, AnOpenAskedForWhileAnotherReadsFollowsIt)
{
    catalogueWith(largeDocument());
    PaintWatch bar(main->g1, dir.file("large.txt"));
    bool asked = false;
    int entriesRightAfter = -1;
    bar.onPaint = [&](const PaintWatch::Paint &paint) {
        if (asked || paint.position == 0 || !bar.whileReading(paint))
            return;
        asked = true;
        main->openEntry("##", "example.txt");
        entriesRightAfter = entries();
    };
    ScriptedMessages messages;
    openThroughMenu("Books", "Large");
    ASSERT_TRUE(asked);
    EXPECT_EQ(entriesRightAfter, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries() == 2; }, patientMs));
    EXPECT_EQ(main->readerState().cur_path(), "example.txt");
    EXPECT_TRUE(messages.asked.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, OpenTest, ::testing::Values(Mode::List, Mode::Drop),
                         [](const auto &info) {
                             return info.param == Mode::List ? "List" : "Drop";
                         });

} // namespace
} // namespace tl::test
