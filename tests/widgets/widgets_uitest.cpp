/*
 * Runs Qt widget tests under GoogleTest, covering the modal dialog, its flat buttons, field text
 * conversion, error reporting and the real message boxes. A test hands `tl::test::whenModalShown`
 * an action that is performed once a modal window is up. It then opens the window, which blocks
 * until that action closes it. `allModalActionsRan` confirms the action really fired.
 * `ScriptedMessages` records each message request in `asked`, so a test can read the kind, title
 * and text that the widgets code produced.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "case_names.h"
#include "gui_driver.h"
#include "widgets/flatbutton.h"
#include "widgets/messages.h"
#include "widgets/modaldialog.h"
#include "widgets/textedge.h"

using tl::widgets::FlatButton;
using tl::widgets::ModalDialog;
using tl::widgets::ModalResult;

namespace {

// One row per case: the result the button carries, whether the click handler resets it, the result
// expected once the dialog ends, and whether the dialog must still be open after the click.
struct ButtonCase {
    const char *name;
    ModalResult buttonResult;
    bool handlerClearsResult; // a handler may take the result back, as "Open" does
    ModalResult expected;
    bool stillOpen;
};

using tl::test::cases::PrintTo;

class FlatButtonResult : public testing::TestWithParam<ButtonCase> {};

TEST_P(FlatButtonResult, GivesItsResultBeforeTheHandlerAndEndsTheWindowAfterIt)
{
    const ButtonCase &c = GetParam();
    ModalDialog dialog;
    // The dialog is the parent, so it owns the button.
    auto *button = new FlatButton(QStringLiteral("b"), c.buttonResult, &dialog);
    ModalResult seenByHandler = ModalResult::None;
    // The handler reads `modalResult()` at the moment `activated` fires, which proves the button
    // set its result before any handler ran.
    QObject::connect(button, &FlatButton::activated, &dialog, [&] {
        seenByHandler = dialog.modalResult();
        if (c.handlerClearsResult)
            dialog.setModalResult(ModalResult::None);
    });
    bool openAfterClick = false;
    // The click happens inside the action because the action runs while `showModal` is waiting,
    // with the dialog visible.
    tl::test::whenModalShown([&](QWidget *) {
        QTest::mouseClick(button, Qt::LeftButton);
        openAfterClick = dialog.isVisible();
        if (openAfterClick)
            dialog.reject();
    });
    ModalResult result = dialog.showModal();
    EXPECT_TRUE(tl::test::allModalActionsRan());
    EXPECT_EQ(seenByHandler, c.buttonResult);
    EXPECT_EQ(openAfterClick, c.stillOpen);
    EXPECT_EQ(result, c.stillOpen ? ModalResult::Cancel : c.expected);
    EXPECT_EQ(dialog.modalResult(), result) << "the result stays readable after closing";
}

// The lambda names each instance after `ButtonCase::name`, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FlatButtonResult,
    testing::Values(
        ButtonCase{"ok", ModalResult::OK, false, ModalResult::OK, false},
        ButtonCase{"cancel", ModalResult::Cancel, false, ModalResult::Cancel, false},
        ButtonCase{"none_stays_open", ModalResult::None, false, ModalResult::None, true},
        ButtonCase{"handler_takes_result_back", ModalResult::OK, true, ModalResult::None, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ModalDialog, EnterAndEscapeDoNothingAndTheCloseBoxGivesCancel)
{
    ModalDialog dialog;
    auto *field = new QLineEdit(&dialog);
    bool openAfterKeys = false;
    tl::test::whenModalShown([&](QWidget *) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Escape);
        // Both Return and Escape must leave the dialog visible with its result still None.
        openAfterKeys = dialog.isVisible() && dialog.modalResult() == ModalResult::None;
        // `close()` stands for the close box, which must give Cancel.
        dialog.close();
    });
    EXPECT_EQ(dialog.showModal(), ModalResult::Cancel);
    EXPECT_TRUE(openAfterKeys);
}

TEST(FieldBytes, ShownTextConfirmedUnchangedComesBackByteForByte)
{
    QLineEdit field;
    const std::string latin1 = "Caf\xe9 \"x\"";
    tl::widgets::setFieldBytes(&field, latin1);
    EXPECT_EQ(field.text(), QString::fromUtf8("Caf\xc3\xa9 \"x\""));
    EXPECT_EQ(tl::widgets::fieldBytes(&field), latin1);

    // Once the text is edited, `fieldBytes` returns UTF-8, so the single original byte comes back
    // as two bytes.
    field.setText(field.text() + QStringLiteral("!"));
    EXPECT_EQ(tl::widgets::fieldBytes(&field), "Caf\xc3\xa9 \"x\"!")
        << "typed text is stored as UTF-8";

    // Input that is already valid UTF-8 is decoded as UTF-8 rather than converted a second time.
    tl::widgets::setFieldBytes(&field, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(field.text(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
}

TEST(ErrorReport, GuardShowsTheMessageWithFullStopUnderTheApplicationTitle)
{
    tl::test::ScriptedMessages messages;
    bool after = false;
    // `guarded` catches the exception and reports it, so `after` is never set.
    tl::widgets::guarded([&] {
        throw std::runtime_error("Cannot open file /no/such");
        after = true;
    });
    EXPECT_FALSE(after);
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, tl::widgets::MessageKind::ErrorReport);
    EXPECT_EQ(messages.asked[0].title, QStringLiteral("Tomelet"));
    // The report appends a full stop to the exception text.
    EXPECT_EQ(messages.asked[0].text, QStringLiteral("Cannot open file /no/such."));
}

// The real box: whatever text it is given, it fits on the screen with its button, and
// an ordinary message shows exactly as it is.
TEST(RealMessageBox, StaysOnTheScreenWithItsButtonWhateverItsText)
{
    struct Case {
        const char *what;
        std::string text;
        bool shownWhole;
    };
    std::string words;
    // Each loop stops at the first length of at least 1 << 20 bytes, that is 1048576.
    while (words.size() < (1u << 20))
        words += "a label of a megabyte ";
    std::string shortLines;
    while (shortLines.size() < (1u << 20))
        shortLines += "line\n";
    // Only the first two cases must appear verbatim; the megabyte cases need only fit, with at
    // most 5000 characters shown.
    const Case cases[] = {
        {"ordinary", "Cannot open file /no/such", true},
        {"long path", "Cannot open file /" + std::string(300, 'p') + "/doc.txt", true},
        {"megabyte of words", words, false},
        {"megabyte in one word", std::string(1 << 20, 'W'), false},
        {"megabyte of short lines", shortLines, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool looked = false;
        // The action is registered before `showError` opens the box, and the box is the modal
        // widget it receives.
        tl::test::whenModalShown([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            looked = true;
            const QRect screen = box->screen()->availableGeometry();
            // `frameGeometry` includes the window frame, so the whole decorated window must fit
            // the available area.
            EXPECT_TRUE(screen.contains(box->frameGeometry()))
                << box->frameGeometry().width() << "x" << box->frameGeometry().height() << " on "
                << screen.width() << "x" << screen.height();
            ASSERT_EQ(box->buttons().size(), 1);
            QAbstractButton *ok = box->buttons().first();
            EXPECT_EQ(ok->text(), "OK");
            EXPECT_TRUE(ok->isVisible());
            // The OK button's rectangle is mapped to global coordinates, so it is checked against
            // the same screen area.
            EXPECT_TRUE(screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size())));
            EXPECT_EQ(box->windowTitle(), "Error");
            if (c.shownWhole)
                EXPECT_EQ(box->text(), QString::fromStdString(c.text));
            else
                EXPECT_LE(box->text().size(), 5000);
            // Clicking OK closes the box so that `showError` returns and the next case can run.
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        tl::widgets::showError(c.text);
        EXPECT_TRUE(looked);
        EXPECT_TRUE(tl::test::allModalActionsRan());
    }
}

// A window manager cuts a title its bar has no room for: "Information" showed as
// "Info...ion" over a box of "Mark not found". A box leaves its title room beside a title
// bar's icon and three buttons, each a square about twice as tall as the title's text.
TEST(RealMessageBox, IsAsWideAsItsTitleNeeds)
{
    struct Case {
        const char *title;
        std::function<void()> show;
    };
    const Case cases[] = {
        {"Information", [] { tl::widgets::showInformation("Mark not found"); }},
        {"Error", [] { tl::widgets::showError("Unselected name"); }},
        {"Confirm", [] { tl::widgets::confirm("Delete \"A\" ?"); }},
        {"Tomelet", [] { tl::widgets::reportError("Invalid index"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        int width = 0;
        tl::test::whenModalShown([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), c.title);
            width = box->width();
            // The last button is clicked because some boxes, such as the confirm box, may have
            // more than one button.
            box->buttons().last()->click();
        });
        c.show();
        EXPECT_TRUE(tl::test::allModalActionsRan());
        // The bold MDI title bar font serves as the title font that the test measures against.
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics title(font);
        // Example: with a title advance of 80 and a text height of 16, the box must be at least 80
        // + 4·2·16 = 208 pixels wide.
        EXPECT_GE(width,
                  title.horizontalAdvance(QString::fromLatin1(c.title)) + 4 * 2 * title.height());
    }
}

} // namespace
