// The splitter of the program's windows, dragged with the mouse as a person does.

#include <QHBoxLayout>
#include <QRubberBand>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

#include "case_names.h"
#include "gui_driver.h"
#include "widgets/splitter.h"

namespace {

using tl::test::cases::PrintTo;

// The window and starting sizes the cases are worked from. With these values, the widest left pane
// is 400 - 3 - 30 = 367.
constexpr int windowWidth = 400;
constexpr int startWidth = 185;
constexpr int handleWidth = 3;
constexpr int leastPane = 30;

class SplitterDrag : public testing::Test {
protected:
    // Zero layout margins let the splitter span the whole 400-pixel width, so the clamped widths
    // in the cases follow from windowWidth alone.
    SplitterDrag()
    {
        window.resize(windowWidth, 200);
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        left = new QWidget;
        splitter = tl::widgets::makeSplitter(left, new QWidget, startWidth, &window);
        layout->addWidget(splitter);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, tl::test::patientMs));
        // QSplitter's handle 0 sits before the first pane and is never shown, so handle 1 is the
        // one between the two panes.
        handle = splitter->handle(1);
        grip = handle->rect().center();
    }

    // Releases a button still held by a failed assertion, so no mouse grab carries over into the
    // next test.
    ~SplitterDrag() override
    {
        if (pressed)
            QTest::mouseRelease(handle, Qt::LeftButton, {}, grip);
    }

    // The handle does not move while it is dragged, so points relative to it stay valid.
    void press()
    {
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        pressed = true;
    }
    // dx is measured from the grip, not from the previous move.
    void dragBy(int dx) { QTest::mouseMove(handle, grip + QPoint(dx, 0)); }
    void releaseAt(int dx)
    {
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(dx, 0));
        pressed = false;
    }

    // The middle of the tracking line shown, in the splitter's coordinates; none when none
    // shows.
    std::optional<int> trackingLine() const
    {
        for (const QRubberBand *band : splitter->findChildren<QRubberBand *>())
            if (band->isVisible())
                return band->geometry().center().x();
        return std::nullopt;
    }

    // Where the handle's middle stands when the left pane is `width` wide.
    static int handleMiddleFor(int width) { return width + handleWidth / 2; }

    QWidget window;
    QSplitter *splitter = nullptr;
    QWidget *left = nullptr;
    QWidget *handle = nullptr;
    QPoint grip;
    bool pressed = false;
};

struct DragCase {
    const char *name;
    int dx;
    int width; // of the left pane, once the button is released
};

class SplitterDragTo : public SplitterDrag, public testing::WithParamInterface<DragCase> {};

TEST_P(SplitterDragTo, ShowsATrackingLineAndSetsTheWidthOnRelease)
{
    const DragCase &c = GetParam();
    press();
    // Moving halfway first gives a real drag path instead of a single jump to the end point.
    dragBy(c.dx / 2);
    dragBy(c.dx);

    EXPECT_EQ(left->width(), startWidth) << "nothing moves while dragging";
    const std::optional<int> line = trackingLine();
    ASSERT_TRUE(line.has_value()) << "a tracking line shows during the drag";
    // Within 1 pixel, to allow for how the rubber band's centre rounds.
    EXPECT_NEAR(*line, handleMiddleFor(c.width), 1);

    releaseAt(c.dx);
    EXPECT_EQ(left->width(), c.width);
    EXPECT_FALSE(trackingLine().has_value());
}

// right gives 185 + 60 = 245 and left gives 185 - 100 = 85. A move of -400 stops at leastPane, 30,
// and a move of +400 stops at 400 - 3 - 30 = 367.
INSTANTIATE_TEST_SUITE_P(Drags, SplitterDragTo,
                         testing::Values(DragCase{"right", 60, startWidth + 60},
                                         DragCase{"left", -100, startWidth - 100},
                                         DragCase{"past_the_left_limit", -400, leastPane},
                                         DragCase{"past_the_right_limit", 400,
                                                  windowWidth - handleWidth - leastPane}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SplitterDrag, EscapeDuringTheDragCancelsIt)
{
    press();
    dragBy(40);
    dragBy(80);
    ASSERT_TRUE(trackingLine().has_value());

    // Escape is sent to the window while the button is still held down.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(trackingLine().has_value()) << "the line goes at once";
    dragBy(120);
    EXPECT_FALSE(trackingLine().has_value()) << "the rest of the drag shows nothing";
    releaseAt(120);
    // Releasing after the cancelled drag leaves the pane at its starting width of 185.
    EXPECT_EQ(left->width(), startWidth);

    // The next drag works as ever.
    press();
    dragBy(20);
    EXPECT_TRUE(trackingLine().has_value());
    releaseAt(20);
    // A fresh press after the cancel moves the pane again: 185 + 20 = 205.
    EXPECT_EQ(left->width(), startWidth + 20);
}

} // namespace
