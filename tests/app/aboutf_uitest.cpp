/*
 * Checks the about window: its look, where its captions and links sit, how the two links answer
 * the pointer and clicks, and how the window closes. Some tests read a fresh TAboutForm directly.
 * The others queue a callback with whenModalShown and then call showModal; the callback runs while
 * the window is modal and must close it before showModal can return. UrlCatcher takes the http,
 * https and mailto handlers of QDesktopServices for its lifetime, so a clicked link is recorded
 * instead of being opened.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <gtest/gtest.h>

#include "app/aboutf.h"
#include "app/linklabel.h"
#include "gui_driver.h"
#include "widgets/flatbutton.h"

namespace tl::test {
using namespace tl::app;
namespace {

// Expected for the WWW caption, for the e-mail link before any hover, and for either link once the
// pointer has left it.
const QColor silver(192, 192, 192);

// Reads the colour from the widget's own palette, which is where a link's hover colour is expected
// to show.
QColor textColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

// True only when none of bold, italic, underline and strike-out is set; it checks that leaving a
// link clears every style it had.
bool styleEmpty(const QFont &font)
{
    return !font.bold() && !font.italic() && !font.underline() && !font.strikeOut();
}

// Collects the addresses the window asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    // Registering this object with the slot name "open" makes Qt call open() for these schemes
    // instead of the desktop's browser or mail program.
    UrlCatcher()
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    // Unregisters the schemes so that tests run after this one reach the default handlers again.
    ~UrlCatcher() override
    {
        for (const char *scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QStringList opened;

public slots:
    void open(const QUrl &url) { opened << url.toString(); }
};

class AboutWindowTest : public ::testing::Test {
protected:
    // Runs `inside` while the window is shown modally, then closes it if still open.
    void whileShown(const std::function<void(TAboutForm &)> &inside)
    {
        // The callback runs once the window is modal. Closing the window afterwards, if `inside`
        // left it open, lets showModal return.
        whenModalShown([&](QWidget *modal) {
            ASSERT_EQ(modal, &about);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&about, patientMs));
            inside(about);
            if (about.isVisible())
                about.close();
        });
        // showModal blocks until the window closes, and its result is kept for tests that check
        // how the window was closed. allModalActionsRan confirms that the queued callback actually
        // ran.
        result = about.showModal();
        EXPECT_TRUE(allModalActionsRan());
    }

    TAboutForm about;
    widgets::ModalResult result = widgets::ModalResult::None;
};

TEST_F(AboutWindowTest, LooksAsDescribed)
{
    EXPECT_EQ(about.windowTitle(), "About ...");
    EXPECT_EQ(about.size(), QSize(305, 219));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(about.minimumSize(), about.maximumSize());
    EXPECT_EQ(about.palette().color(QPalette::Window), QColor(51, 102, 154));
    EXPECT_EQ(about.Label3->text(), "Tomelet v. 1.00");
    EXPECT_TRUE(about.Label3->font().bold());
    EXPECT_TRUE(about.Label5->font().bold());
    EXPECT_EQ(textColour(about.Label5), QColor(Qt::white));
    EXPECT_FALSE(about.Label6->font().bold());
    EXPECT_EQ(about.Label1->text(), "WWW:");
    EXPECT_EQ(textColour(about.Label1), silver);
    EXPECT_EQ(about.Label2->text(), "E-Mail:");
    EXPECT_EQ(about.RxSpeedButton1->text(), "OK");
    EXPECT_FALSE(about.Image1->pixmap().isNull());
    EXPECT_EQ(about.www_l->text(), TAboutForm::webAddress);
    EXPECT_EQ(about.email_l->text(), TAboutForm::mailAddress);

    EXPECT_TRUE(about.Memo1->isReadOnly());
    EXPECT_EQ(about.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // The memo holds fifteen lines. Each is already upper case, and each block is centred.
    const QStringList lines = about.Memo1->toPlainText().split('\n');
    EXPECT_EQ(lines.size(), 15);
    for (const QString &line : lines)
        EXPECT_EQ(line, line.toUpper());
    // Only the horizontal bits of the alignment are compared, so a vertical flag in the block
    // format does not fail the check.
    for (QTextBlock block = about.Memo1->document()->begin(); block.isValid(); block = block.next())
        EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

// The places suit a narrower font than the one shown: a caption must not run into what
// follows it on its line, and the two links stay one above the other.
TEST_F(AboutWindowTest, CaptionsLeaveRoomForWhatFollowsThem)
{
    // Each pair is a caption and the widget that follows it on the same line.
    const std::pair<const QWidget *, const QWidget *> lines[] = {
        {about.Label1, about.www_l}, {about.Label2, about.email_l}, {about.Label4, about.Label5}};
    for (const auto &[caption, next] : lines) {
        SCOPED_TRACE(next->objectName().toStdString());
        // The caption must be wide enough for its text in the font actually in use, not only the
        // font the positions were laid out for.
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(
                                        static_cast<const QLabel *>(caption)->text()));
        // right() is the caption's last pixel column. If the next widget starts at x 56, right()
        // must be at most 53, which leaves columns 54 and 55 free.
        EXPECT_LT(caption->geometry().right(), next->x() - 2);
        EXPECT_EQ(caption->y(), next->y());
    }
    // The links share one column and sit in fixed rows 24 pixels apart.
    EXPECT_GE(about.www_l->x(), 56);
    EXPECT_EQ(about.www_l->x(), about.email_l->x());
    EXPECT_EQ(about.www_l->y(), 168);
    EXPECT_EQ(about.email_l->y(), 192);
    EXPECT_GE(about.Label5->x(), 184);
}

TEST_F(AboutWindowTest, LinksStartInTheirOwnColours)
{
    // The WWW link and the e-mail caption start in the window colour of the application palette
    // for QMenu, while the e-mail link starts silver.
    const QColor menu = QApplication::palette("QMenu").color(QPalette::Window);
    EXPECT_EQ(textColour(about.www_l), menu);
    EXPECT_EQ(textColour(about.email_l), silver);
    EXPECT_EQ(textColour(about.Label2), menu);
    EXPECT_EQ(about.www_l->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.email_l->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(AboutWindowTest, HoverTurnsLinksWhiteAndUnderlinedThenSilverAndPlain)
{
    enum Step { Enter, Leave };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        bool startBoldItalic; // a style the pointer's entry keeps and its leaving clears
        bool white;
        bool underlined;
    };
    // "three times over" checks that repeated entering and leaving end the same way as a single
    // pair.
    const Case cases[] = {
        {"entered", {Enter}, false, true, true},
        {"entered and left", {Enter, Leave}, false, false, false},
        {"three times over", {Enter, Leave, Enter, Leave, Enter, Leave}, false, false, false},
        {"entered with a style", {Enter}, true, true, true},
        {"left with a style", {Enter, Leave}, true, false, false},
    };
    for (const char *name : {"www_l", "email_l"}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(name) + ": " + c.what);
            // Each case gets a fresh window, so hover state from one case cannot carry into the
            // next.
            TAboutForm window;
            auto *link = window.findChild<LinkLabel *>(QString::fromLatin1(name));
            ASSERT_NE(link, nullptr);
            // Bold and italic are set together before the window shows, so the test can tell
            // whether entering keeps a style and leaving clears it.
            QFont initial = link->font();
            initial.setBold(c.startBoldItalic);
            initial.setItalic(c.startBoldItalic);
            link->setFont(initial);
            whenModalShown([&](QWidget *) {
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, patientMs));
                // The pointer comes from an empty spot of the window.
                const QPoint outside(window.width() - 2, 2);
                // Starting outside the link makes the first move onto it produce an enter event.
                QTest::mouseMove(&window, outside);
                for (Step step : c.steps) {
                    if (step == Enter)
                        QTest::mouseMove(link, link->rect().center());
                    else
                        QTest::mouseMove(&window, outside);
                }
                EXPECT_EQ(textColour(link), c.white ? QColor(Qt::white) : silver);
                EXPECT_EQ(link->font().underline(), c.underlined);
                // After an entry, only bold is compared with the starting style. After a leave,
                // every style must be gone, including the starting bold and italic.
                if (c.steps.back() == Enter)
                    EXPECT_EQ(link->font().bold(), c.startBoldItalic);
                else
                    EXPECT_TRUE(styleEmpty(link->font()));
                window.close();
            });
            window.showModal();
            EXPECT_TRUE(allModalActionsRan());
        }
    }
}

// Hover colour belongs to the window object, not to one showing. After the pointer leaves, the
// link is silver, and it is still silver at the next showModal of the same window.
TEST_F(AboutWindowTest, HoverColoursLastBetweenShowings)
{
    whileShown([](TAboutForm &window) {
        QTest::mouseMove(&window, QPoint(window.width() - 2, 2));
        QTest::mouseMove(window.www_l, window.www_l->rect().center());
        QTest::mouseMove(&window, QPoint(window.width() - 2, 2));
    });
    EXPECT_EQ(textColour(about.www_l), silver);
    whileShown([](TAboutForm &window) { EXPECT_EQ(textColour(window.www_l), silver); });
}

TEST_F(AboutWindowTest, LinksOpenTheirAddressesAndTheWindowStays)
{
    struct Case {
        const char *name;
        QString opened;
    };
    const Case cases[] = {
        {"www_l", QStringLiteral("http://www.tomelet.example.org")},
        {"email_l", QStringLiteral("mailto:tomelet@example.org")},
    };
    // A new catcher for each case, so `opened` holds only that case's click, which is exactly one
    // address.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UrlCatcher catcher;
        whileShown([&](TAboutForm &window) {
            auto *link = window.findChild<LinkLabel *>(QString::fromLatin1(c.name));
            // Moving onto the link first produces the enter event, so the hover look can be
            // checked after the click as well.
            QTest::mouseMove(link, link->rect().center());
            QTest::mouseClick(link, Qt::LeftButton, {}, link->rect().center());
            // The click opens the address, and the window stays open.
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(textColour(link), QColor(Qt::white));
            EXPECT_TRUE(link->font().underline());
        });
        EXPECT_EQ(catcher.opened, QStringList{c.opened});
    }
}

TEST_F(AboutWindowTest, OkAndTheCloseBoxBothClose)
{
    // Both ways of closing must report Cancel as the modal result.
    for (bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        bool closed = false;
        whileShown([&](TAboutForm &window) {
            if (byButton)
                QTest::mouseClick(window.RxSpeedButton1, Qt::LeftButton);
            else
                window.close();
            // Visibility is read inside the callback, right after the close and before showModal
            // returns.
            closed = !window.isVisible();
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(result, widgets::ModalResult::Cancel);
    }
}

} // namespace
} // namespace tl::test

#include "aboutf_uitest.moc"
