// The section-name dialog and the entry dialog, driven as a person does.

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <QWindow>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "case_names.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"
#include "catalogue_ui/keyf.h"
#include "gui_driver.h"
#include "tempdir.h"
#include "widgets/flatbutton.h"
#include "widgets/textedge.h"

using tl::catalogue_ui::TFileForm;
using tl::catalogue_ui::TFolderForm;
using tl::catalogue_ui::TKeyForm;
using tl::widgets::FlatButton;
using tl::widgets::ModalResult;

namespace {

// A part of a dialog, found by its name.
template <typename Part = QLineEdit> Part *partOf(const QWidget &dialog, const char *name)
{
    // findChild searches every descendant, not just direct children. A missing part is reported by
    // name as a non-fatal failure, and null is then returned.
    auto *part = dialog.findChild<Part *>(QLatin1String(name));
    EXPECT_TRUE(part) << name;
    return part;
}

// Narrows partOf to the flat buttons that both dialogs use for their actions.
FlatButton *buttonOf(const QWidget &dialog, const char *name)
{
    return partOf<FlatButton>(dialog, name);
}

// Both dialogs, for the cases that run on either of them.
struct BothDialogs {
    // Both forms are built for every test that makes a BothDialogs, even though a case uses only
    // one of them. Each test therefore starts from freshly constructed dialogs.
    TFolderForm folderForm;
    TFileForm fileForm;

    // The static_cast gives the conditional operator a common type; folderForm then converts to
    // the same ModalDialog reference.
    tl::widgets::ModalDialog &pick(bool entryDialog)
    {
        return entryDialog ? static_cast<tl::widgets::ModalDialog &>(fileForm) : folderForm;
    }
    // The button names differ between the dialogs. In the entry dialog RxSpeedButton1 is the "..."
    // file button, so confirm is RxSpeedButton2 and cancel is RxSpeedButton3. The section dialog
    // has no such button, so there they are RxSpeedButton1 and RxSpeedButton2, matching the layout
    // table below.
    FlatButton *confirm(bool entryDialog) const
    {
        return entryDialog ? buttonOf(fileForm, "RxSpeedButton2")
                           : buttonOf(folderForm, "RxSpeedButton1");
    }
    // Cancel for either dialog, with the same numbering shift as confirm.
    FlatButton *cancel(bool entryDialog) const
    {
        return entryDialog ? buttonOf(fileForm, "RxSpeedButton3")
                           : buttonOf(folderForm, "RxSpeedButton2");
    }
};

// ---- layout

struct Placement {
    // Which dialog the part belongs to; any value other than "TFolderForm" selects the entry
    // dialog.
    const char *form;
    const char *name;
    QRect geometry; // an empty size: only the position is fixed (labels)
    // Expected text of a label or button; empty for line-edit fields, where it is never checked.
    const char *caption;
    // Only compared when the part is a FlatButton; the other rows carry None.
    ModalResult result; // for the flat buttons
};

// Lets gtest name a failing row as form.name instead of dumping the raw struct bytes.
void PrintTo(const Placement &p, std::ostream *os)
{
    *os << p.form << "." << p.name;
}

class DialogLayout : public testing::TestWithParam<Placement> {};

TEST_P(DialogLayout, ComponentSitsWhereTheLayoutPutsIt)
{
    const Placement &p = GetParam();
    BothDialogs dialogs;
    // QByteArray compares the text's contents rather than pointers, so "TFileForm" picks the entry
    // dialog.
    const QWidget &form = dialogs.pick(QByteArray(p.form) != "TFolderForm");
    auto *widget = form.findChild<QWidget *>(QLatin1String(p.name));
    ASSERT_TRUE(widget);
    // A label row such as {8, 8, 0, 0} has a 0x0 size, which isEmpty, so only the position (8, 8)
    // is compared. Field and button rows compare the whole rectangle.
    if (p.geometry.size().isEmpty())
        EXPECT_EQ(widget->pos(), p.geometry.topLeft());
    else
        EXPECT_EQ(widget->geometry(), p.geometry);
    // qobject_cast gives null for anything that is not a QLabel, so this block and the button
    // block below each run only for their own kind of part.
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        EXPECT_EQ(label->text(), QLatin1String(p.caption));
        // Its text shows whole: no field lies over it.
        const QRect text = label->contentsRect().translated(label->pos());
        // Only fields placed directly on the form are checked. A line edit nested inside another
        // child widget would be skipped.
        for (const QLineEdit *field :
             form.findChildren<QLineEdit *>(QString(), Qt::FindDirectChildrenOnly))
            EXPECT_FALSE(field->geometry().intersects(text)) << field->objectName().toStdString();
    }
    if (auto *button = qobject_cast<FlatButton *>(widget)) {
        EXPECT_EQ(button->text(), QLatin1String(p.caption));
        EXPECT_EQ(button->modalResult(), p.result);
        // The buttons are expected never to take keyboard focus, so clicking one leaves the focus
        // in the field where it was.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

// The name generator joins form and part, for example TFolderForm_Label1. Each row's pair is
// unique, so no two generated test names clash.
INSTANTIATE_TEST_SUITE_P(
    Components, DialogLayout,
    testing::Values(
        Placement{"TFolderForm", "Label1", {8, 8, 0, 0}, "Folder name", ModalResult::None},
        Placement{"TFolderForm", "fname", {8, 24, 241, 21}, "", ModalResult::None},
        Placement{"TFolderForm", "RxSpeedButton1", {8, 56, 81, 25}, "Add", ModalResult::OK},
        Placement{"TFolderForm", "RxSpeedButton2", {96, 56, 81, 25}, "Cancel", ModalResult::Cancel},
        Placement{"TFileForm", "Label1", {8, 8, 0, 0}, "Name", ModalResult::None},
        Placement{"TFileForm", "Label2", {8, 56, 0, 0}, "Key", ModalResult::None},
        Placement{"TFileForm", "Label3", {8, 104, 0, 0}, "File path", ModalResult::None},
        Placement{"TFileForm", "fname", {8, 24, 193, 21}, "", ModalResult::None},
        Placement{"TFileForm", "fkey", {8, 72, 121, 21}, "", ModalResult::None},
        Placement{"TFileForm", "fpath", {8, 120, 249, 21}, "", ModalResult::None},
        Placement{"TFileForm", "RxSpeedButton1", {264, 120, 25, 21}, "...", ModalResult::None},
        Placement{"TFileForm", "RxSpeedButton2", {8, 152, 81, 25}, "Add", ModalResult::OK},
        Placement{"TFileForm", "RxSpeedButton3", {96, 152, 81, 25}, "Cancel", ModalResult::Cancel}),
    [](const auto &info) { return std::string(info.param.form) + "_" + info.param.name; });

// Checks the frame each dialog is built with, before anything has been shown.
TEST(DialogFrames, FixedSizeWithCloseBoxOnlyAndDesignCaptions)
{
    TFolderForm folderForm;
    TFileForm fileForm;
    EXPECT_EQ(folderForm.windowTitle(), QStringLiteral("New"));
    EXPECT_EQ(fileForm.windowTitle(), QStringLiteral("New file"));
    EXPECT_EQ(folderForm.size(), QSize(258, 86));
    EXPECT_EQ(fileForm.size(), QSize(294, 182));
    for (QWidget *form : {static_cast<QWidget *>(&folderForm), static_cast<QWidget *>(&fileForm)}) {
        // A widget whose minimum size equals its maximum size cannot be resized by the user.
        EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
        const Qt::WindowFlags flags = form->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        // The mask is non-zero if either hint is set, so this fails when the frame offers a
        // minimise or a maximise box.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}

// ---- how a showing ends

enum class Ending { Confirm, Cancel, CloseBox, Dots };

// One way of ending a showing, with the result it should give.
struct EndingCase {
    const char *name;
    bool entryDialog;
    Ending ending;
    // Ignored when staysOpen is true; that branch checks a fixed None and then Cancel instead.
    ModalResult expected;
    // True when the chosen action must leave the dialog open; the action callback then cancels it
    // itself so that showModal can return.
    bool staysOpen;
};

using tl::test::cases::PrintTo;

class DialogEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(DialogEnding, GivesTheResultOfTheWayItEnded)
{
    const EndingCase &c = GetParam();
    BothDialogs dialogs;
    tl::widgets::ModalDialog *dialog = &dialogs.pick(c.entryDialog);
    FlatButton *confirm = dialogs.confirm(c.entryDialog);
    FlatButton *cancel = dialogs.cancel(c.entryDialog);
    // These start opposite to what a passing case records (false, and OK rather than None). A
    // callback that never ran therefore cannot look like a pass.
    bool openAfter = false;
    ModalResult resultWhileOpen = ModalResult::OK;
    // Registered before showModal, which blocks until the dialog ends. allModalActionsRan
    // afterwards confirms that the action really ran during that showing.
    tl::test::whenModalShown([&](QWidget *) {
        switch (c.ending) {
        case Ending::Confirm:
            QTest::mouseClick(confirm, Qt::LeftButton);
            break;
        case Ending::Cancel:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case Ending::CloseBox:
            dialog->close();
            break;
        case Ending::Dots:
            // The "..." click opens a nested file dialog and blocks inside it. Its own action must
            // therefore be queued before the click; here it rejects that dialog at once.
            tl::test::whenModalShown(
                [](QWidget *openDialog) { static_cast<QDialog *>(openDialog)->reject(); });
            QTest::mouseClick(buttonOf(dialogs.fileForm, "RxSpeedButton1"), Qt::LeftButton);
            break;
        }
        // Read straight after the action. Confirm, cancel and the close box are expected to have
        // hidden the dialog, while the "..." round trip should leave it visible with no result
        // yet.
        openAfter = dialog->isVisible();
        resultWhileOpen = dialog->modalResult();
        if (openAfter)
            QTest::mouseClick(cancel, Qt::LeftButton);
    });
    const ModalResult result = dialog->showModal();
    EXPECT_TRUE(tl::test::allModalActionsRan());
    EXPECT_EQ(openAfter, c.staysOpen);
    if (c.staysOpen) {
        EXPECT_EQ(resultWhileOpen, ModalResult::None);
        EXPECT_EQ(result, ModalResult::Cancel);
    } else {
        EXPECT_EQ(result, c.expected);
    }
    // After the showing, the dialog keeps the same result that showModal returned.
    EXPECT_EQ(dialog->modalResult(), result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogEnding,
    testing::Values(
        EndingCase{"folder_confirm", false, Ending::Confirm, ModalResult::OK, false},
        EndingCase{"folder_cancel", false, Ending::Cancel, ModalResult::Cancel, false},
        EndingCase{"folder_close_box", false, Ending::CloseBox, ModalResult::Cancel, false},
        EndingCase{"file_confirm", true, Ending::Confirm, ModalResult::OK, false},
        EndingCase{"file_cancel", true, Ending::Cancel, ModalResult::Cancel, false},
        EndingCase{"file_close_box", true, Ending::CloseBox, ModalResult::Cancel, false},
        EndingCase{"file_dots_stays_open", true, Ending::Dots, ModalResult::None, true}),
    [](const auto &info) { return std::string(info.param.name); });

// A field in which Return, Enter and Escape are tried.
struct KeyCase {
    const char *name;
    bool entryDialog;
    const char *field;
};

class DialogKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(DialogKeys, EnterAndEscapeInAFieldDoNothing)
{
    const KeyCase &c = GetParam();
    BothDialogs dialogs;
    tl::widgets::ModalDialog *dialog = &dialogs.pick(c.entryDialog);
    bool focusedField = false;
    bool openAfterKeys = false;
    ModalResult resultAfterKeys = ModalResult::OK;
    tl::test::whenModalShown([&](QWidget *) {
        // The dialog's window needs the focus first; otherwise the key clicks sent below would not
        // show a real typing path.
        EXPECT_TRUE(tl::test::focusInto(dialog));
        auto *field = dialog->findChild<QLineEdit *>(QLatin1String(c.field));
        field->setFocus();
        // Recorded so that a field which never got the focus cannot let the key checks pass
        // without the keys reaching it.
        focusedField = QApplication::focusWidget() == field;
        // In a QDialog these keys normally trigger the default button or reject the dialog. Here
        // none of the three may end the showing or set a result.
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(field, Qt::Key(key));
        openAfterKeys = dialog->isVisible();
        resultAfterKeys = dialog->modalResult();
        // Closing ends the showing so that showModal returns.
        dialog->close();
    });
    dialog->showModal();
    EXPECT_TRUE(tl::test::allModalActionsRan());
    EXPECT_TRUE(focusedField);
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(resultAfterKeys, ModalResult::None);
}

INSTANTIATE_TEST_SUITE_P(Cases, DialogKeys,
                         testing::Values(KeyCase{"folder_fname", false, "fname"},
                                         KeyCase{"file_fname", true, "fname"},
                                         KeyCase{"file_fkey", true, "fkey"},
                                         KeyCase{"file_fpath", true, "fpath"}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- asking: one call shows the dialog and gives back what was confirmed

struct AskCase {
    const char *name;
    bool entryDialog;
    // Bytes that are not valid UTF-8, such as "Caf\xe9", still show as readable text in the field.
    std::vector<std::string> given;  // the texts the caller hands over, as bytes
    QStringList shown;               // what the fields show
    std::vector<const char *> typed; // replaces a field's text; null keeps it
    Ending ending;
    // The value the ask call should give back: nullopt for Cancel and the close box, otherwise one
    // string per field in field order.
    std::optional<std::vector<std::string>> returned;
};

void PrintTo(const AskCase &c, std::ostream *os)
{
    *os << c.name;
}

class DialogAsk : public testing::TestWithParam<AskCase> {};

TEST_P(DialogAsk, ShowsWhatItIsGivenAndGivesBackWhatWasConfirmed)
{
    const AskCase &c = GetParam();
    BothDialogs dialogs;
    tl::widgets::ModalDialog &dialog = dialogs.pick(c.entryDialog);
    // The same order as `given` and `typed`: name, key, path for the entry dialog; just the name
    // for the section dialog.
    const std::vector<const char *> fields =
        c.entryDialog ? std::vector<const char *>{"fname", "fkey", "fpath"}
                      : std::vector<const char *>{"fname"};
    QString title, confirmCaption;
    QStringList shown;
    tl::test::whenModalShown([&](QWidget *) {
        title = dialog.windowTitle();
        confirmCaption = dialogs.confirm(c.entryDialog)->text();
        // Each field's text is recorded before any typing, so `shown` reflects what the ask call
        // put in.
        for (size_t i = 0; i < fields.size(); ++i) {
            QLineEdit *field = partOf(dialog, fields[i]);
            shown << field->text();
            // A typed list shorter than the fields, or a null in it, leaves that field untouched.
            // For example {nullptr, "k2"} changes only fkey, and fpath keeps "p".
            if (i >= c.typed.size() || !c.typed[i])
                continue;
            // Pasted, as the keys of a test keyboard type only ASCII.
            field->selectAll();
            // Delete removes the selected text, so the paste that follows replaces the field's
            // text instead of inserting into it.
            QTest::keyClick(field, Qt::Key_Delete);
            // fromUtf8 makes the clipboard carry the real characters, such as the "é" in
            // "été.txt", which the test keyboard could not type.
            QGuiApplication::clipboard()->setText(QString::fromUtf8(c.typed[i]));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        if (c.ending == Ending::Confirm)
            QTest::mouseClick(dialogs.confirm(c.entryDialog), Qt::LeftButton);
        else if (c.ending == Ending::Cancel)
            QTest::mouseClick(dialogs.cancel(c.entryDialog), Qt::LeftButton);
        else
            dialog.close();
    });
    std::optional<std::vector<std::string>> returned;
    // askEntry takes the title, the confirm caption and the three byte strings, shows the dialog,
    // and returns an entry only when it was confirmed.
    if (c.entryDialog) {
        if (const auto entry =
                dialogs.fileForm.askEntry(QStringLiteral("Edit file"), QStringLiteral("Change"),
                                          {c.given.at(0), c.given.at(1), c.given.at(2)}))
            returned = {entry->name, entry->key, entry->path};
    } else if (const auto label = dialogs.folderForm.askLabel(
                   QStringLiteral("New section"), QStringLiteral("Add"), c.given.at(0))) {
        returned = {*label};
    }
    EXPECT_TRUE(tl::test::allModalActionsRan());
    EXPECT_EQ(title, c.entryDialog ? "Edit file" : "New section");
    EXPECT_EQ(confirmCaption, c.entryDialog ? "Change" : "Add");
    EXPECT_EQ(shown, c.shown);
    // The table's cases pin down the following. Untouched text comes back as its original bytes;
    // for example "Caf\xe9" returns unchanged although it is shown as "Café". Typed text comes
    // back as UTF-8, so "été" becomes "\xc3\xa9t\xc3\xa9". A typed section name loses its leading
    // blanks but keeps trailing ones, while " ## " in the key field is kept whole.
    EXPECT_EQ(returned, c.returned);
}

using Texts = std::vector<std::string>;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, DialogAsk, testing::Values(
    AskCase{"label_unchanged_keeps_its_bytes", false, {"Caf\xe9"}, {"Caf\u00e9"}, {nullptr},
            Ending::Confirm, Texts{"Caf\xe9"}},
    AskCase{"label_typed_loses_leading_blanks", false, {"Old"}, {"Old"}, {"  New one "},
            Ending::Confirm, Texts{"New one "}},
    AskCase{"label_empty", false, {"Old"}, {"Old"}, {""}, Ending::Confirm, Texts{""}},
    AskCase{"label_cancel", false, {"Old"}, {"Old"}, {"New"}, Ending::Cancel, std::nullopt},
    AskCase{"label_close_box", false, {"Old"}, {"Old"}, {"New"}, Ending::CloseBox, std::nullopt},
    AskCase{"entry_unchanged_keeps_its_bytes", true, {"R\xe9sum\xe9", "\xa7", "d\xe9j\xe0.txt"},
            {"R\u00e9sum\u00e9", "\u00a7", "d\u00e9j\u00e0.txt"}, {nullptr, nullptr, nullptr},
            Ending::Confirm, Texts{"R\xe9sum\xe9", "\xa7", "d\xe9j\xe0.txt"}},
    AskCase{"entry_typed_as_typed", true, {"", "", ""}, {"", "", ""},
            {"Guide", " ## ", "\u00e9t\u00e9.txt"}, Ending::Confirm,
            Texts{"Guide", " ## ", "\xc3\xa9t\xc3\xa9.txt"}},
    AskCase{"entry_one_field_changed", true, {"n", "k", "p"}, {"n", "k", "p"}, {nullptr, "k2"},
            Ending::Confirm, Texts{"n", "k2", "p"}},
    AskCase{"entry_cancel", true, {"n", "k", "p"}, {"n", "k", "p"}, {"x"}, Ending::Cancel,
            std::nullopt},
    AskCase{"entry_close_box", true, {"n", "k", "p"}, {"n", "k", "p"}, {"x"}, Ending::CloseBox,
            std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on

// ---- focus, place and texts between showings

// Shows the dialog, lets `during` act on it, then ends it with its Cancel button.
void showOnce(tl::widgets::ModalDialog &dialog, FlatButton *cancel,
              const std::function<void()> &during)
{
    // Must be queued before showModal, which blocks until the dialog ends. Cancel is clicked last,
    // so every showing ends the same way whatever `during` did.
    tl::test::whenModalShown([&](QWidget *) {
        EXPECT_TRUE(tl::test::focusInto(&dialog));
        during();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    dialog.showModal();
    EXPECT_TRUE(tl::test::allModalActionsRan());
}

TEST(EntryDialogFocus, FirstShowingInNameThenWhereItWasAtTheLastClose)
{
    TFileForm form;
    QWidget *focused = nullptr;
    // First showing: Tab twice moves the focus from name to key to path. The Cancel click then
    // closes the dialog with the focus left in fpath.
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        focused = QApplication::focusWidget();
        QTest::keyClick(partOf(form, "fname"), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    });
    EXPECT_EQ(focused, partOf(form, "fname"));
    // Second showing: the focus should start in fpath. Shift+Tab moves it back to fkey before
    // closing.
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        focused = QApplication::focusWidget();
        QTest::keyClick(partOf(form, "fpath"), Qt::Key_Tab, Qt::ShiftModifier);
    });
    EXPECT_EQ(focused, partOf(form, "fpath"))
        << "Tab went name -> key -> path in the first showing";
    // Third showing should open with the focus in fkey, where the second showing left it.
    showOnce(form, buttonOf(form, "RxSpeedButton3"),
             [&] { focused = QApplication::focusWidget(); });
    EXPECT_EQ(focused, partOf(form, "fkey"));
}

TEST(SectionDialogFocus, NameFieldHasTheFocusAtEveryShowing)
{
    // Unlike the entry dialog, the section dialog is expected to put the focus back in its one
    // field on every showing.
    TFolderForm form;
    for (int showing = 0; showing < 2; ++showing) {
        QWidget *focused = nullptr;
        showOnce(form, buttonOf(form, "RxSpeedButton2"),
                 [&] { focused = QApplication::focusWidget(); });
        EXPECT_EQ(focused, partOf(form, "fname")) << "showing " << showing;
    }
}

TEST(DialogPlace, FirstShowingCentredOverTheMainWindowThenWhereItWasLeft)
{
    QWidget main;
    // Without the frame, the main window's centre is near (600, 400). The dialog's first frame
    // centre must lie within 2 pixels (Manhattan distance) of the main window's frame centre,
    // which allows for rounding.
    main.setGeometry(300, 200, 600, 400);
    main.show();
    // The main window is the parent, which is what the first-showing centring is measured against.
    TFolderForm form(&main);
    QPoint centreAtFirst;
    QPoint placeWhileShown;
    showOnce(form, buttonOf(form, "RxSpeedButton2"), [&] {
        centreAtFirst = form.frameGeometry().center();
        // The frame position is set through the window handle, as a window-system move would be,
        // rather than with QWidget::move.
        form.windowHandle()->setFramePosition(QPoint(40, 50)); // the user drags it there
        // The window system applies the move asynchronously, so the test waits for it. If it never
        // arrives in time, the recorded place is a null QPoint and the check below fails.
        placeWhileShown =
            QTest::qWaitFor([&] { return form.pos() == QPoint(40, 50); }, tl::test::patientMs)
                ? form.pos()
                : QPoint();
    });
    EXPECT_LE((centreAtFirst - main.frameGeometry().center()).manhattanLength(), 2);
    QPoint placeAtSecond;
    // The second showing should reopen where the dialog was left, not recentre over the main
    // window.
    showOnce(form, buttonOf(form, "RxSpeedButton2"), [&] { placeAtSecond = form.pos(); });
    EXPECT_EQ(placeWhileShown, QPoint(40, 50));
    EXPECT_EQ(placeAtSecond, QPoint(40, 50));
    EXPECT_EQ(form.parentWidget(), &main);
}

TEST(DialogTexts, FieldsAndCaptionsKeepTheirTextsUntilTheCallerSetsThem)
{
    // Title and caption set by the caller, plus text typed during one showing, must all survive
    // into the next showing unchanged.
    TFileForm form;
    form.setWindowTitle(QStringLiteral("Edit file"));
    buttonOf(form, "RxSpeedButton2")->setText(QStringLiteral("Change"));
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        QTest::keyClicks(partOf(form, "fname"), QStringLiteral("Guide"));
        QTest::keyClicks(partOf(form, "fkey"), QStringLiteral("##"));
    });
    QString title, confirm, name, key;
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        title = form.windowTitle();
        confirm = buttonOf(form, "RxSpeedButton2")->text();
        name = partOf(form, "fname")->text();
        key = partOf(form, "fkey")->text();
    });
    EXPECT_EQ(title, QStringLiteral("Edit file"));
    EXPECT_EQ(confirm, QStringLiteral("Change"));
    EXPECT_EQ(name, QStringLiteral("Guide"));
    EXPECT_EQ(key, QStringLiteral("##"));
}

// ---- choosing the document file

// Types a name into the open file dialog and accepts it, as a person does; or cancels it.
void answerFileDialog(QWidget *modal, const QString &typed, QString *startedWith = nullptr)
{
    // qobject_cast gives null when the shown modal is not a QFileDialog. ASSERT_TRUE then leaves
    // this function at once.
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    ASSERT_TRUE(dialog) << "the file-open dialog";
    // "fileNameEdit" is the object name of the name field in Qt's own widget-based file dialog.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    // The starting point is the directory joined with whatever name the dialog preselected, for
    // example <dir>/guide.txt.
    if (startedWith)
        *startedWith = QDir(dialog->directory()).filePath(name->text());
    // An empty `typed` means cancel. Escape in the name field rejects the dialog.
    if (typed.isEmpty()) {
        QTest::keyClick(name, Qt::Key_Escape);
        return;
    }
    // Put in whole: typed key by key, the name would open the dialog's completion list
    // whenever the folder has been listed in time, and Return would go to that list.
    name->setText(typed);
    // Return in the name field accepts the dialog with the text just set.
    QTest::keyClick(name, Qt::Key_Return);
}

TEST(ChooseFile, CancelLeavesThePathAndTheDialogOpen)
{
    TFileForm form;
    // The path is set as bytes, the same way the dialog's callers fill it.
    tl::widgets::setFieldBytes(partOf(form, "fpath"), "docs/old.txt");
    bool openAfter = false;
    QString pathAfter;
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        // Queued before the "..." click, because that click blocks inside the file dialog.
        tl::test::whenModalShown([](QWidget *modal) { answerFileDialog(modal, QString()); });
        QTest::mouseClick(buttonOf(form, "RxSpeedButton1"), Qt::LeftButton);
        openAfter = form.isVisible();
        // Cancelling the file dialog must neither close the entry dialog nor change its path.
        pathAfter = partOf(form, "fpath")->text();
    });
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(pathAfter, QStringLiteral("docs/old.txt"));
}

TEST(ChooseFile, ChosenFileFillsThePathWithItsFullPathAndTheNextUseStartsThere)
{
    tl::test::TempDir dir;
    dir.write("guide.txt", "text");
    TFileForm form;
    QString nameAfter, keyAfter, pathAfter;
    bool openAfter = false;
    ModalResult resultAfter = ModalResult::OK;
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        QTest::keyClicks(partOf(form, "fname"), QStringLiteral("Guide"));
        QTest::keyClicks(partOf(form, "fkey"), QStringLiteral("#"));
        tl::test::whenModalShown([&](QWidget *modal) {
            // The full path of the temporary file is set, so the dialog does not depend on the
            // folder it starts in.
            answerFileDialog(modal, QString::fromStdString(dir.file("guide.txt")));
        });
        QTest::mouseClick(buttonOf(form, "RxSpeedButton1"), Qt::LeftButton);
        openAfter = form.isVisible();
        resultAfter = form.modalResult();
        nameAfter = partOf(form, "fname")->text();
        keyAfter = partOf(form, "fkey")->text();
        pathAfter = partOf(form, "fpath")->text();
    });
    EXPECT_TRUE(openAfter);
    // Choosing a file only fills fpath. The entry dialog stays open with no result, and the name
    // and key typed earlier are kept.
    EXPECT_EQ(resultAfter, ModalResult::None);
    EXPECT_EQ(nameAfter, QStringLiteral("Guide"));
    EXPECT_EQ(keyAfter, QStringLiteral("#"));
    EXPECT_EQ(pathAfter, QString::fromStdString(dir.file("guide.txt")));

    // Another showing, for another entry, with a path of its own and a file that does not
    // exist yet: the file dialog starts with the file chosen before.
    tl::widgets::setFieldBytes(partOf(form, "fpath"), "elsewhere.txt");
    // Filled by answerFileDialog with the file the dialog offered first.
    QString startedWith;
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        tl::test::whenModalShown([&](QWidget *modal) {
            answerFileDialog(modal, QString::fromStdString(dir.file("new.txt")), &startedWith);
        });
        QTest::mouseClick(buttonOf(form, "RxSpeedButton1"), Qt::LeftButton);
        pathAfter = partOf(form, "fpath")->text();
    });
    // The file dialog starts from the file chosen in the earlier showing, not from "elsewhere.txt"
    // now in the field, and even though new.txt does not exist yet.
    EXPECT_EQ(startedWith, QString::fromStdString(dir.file("guide.txt")));
    EXPECT_EQ(pathAfter, QString::fromStdString(dir.file("new.txt")));
    // The field's bytes must match the chosen path's bytes, not just its displayed text.
    EXPECT_EQ(tl::widgets::fieldBytes(partOf(form, "fpath")), dir.file("new.txt"));
}

// The file-open dialog was titled "Open", as the open window is, and cut its columns
// ("808...tes"); each column shows its texts whole.
TEST(ChooseFile, FileDialogHasItsOwnTitleAndShowsItsColumnsWhole)
{
    tl::test::TempDir dir;
    dir.write("a document with a long name.txt", std::string(808, 'x'));
    TFileForm form;
    QString title;
    // For each header column: its width, then what its texts need.
    std::vector<std::pair<int, int>> columnNeeds; // width, what its texts need
    showOnce(form, buttonOf(form, "RxSpeedButton3"), [&] {
        tl::test::whenModalShown([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            ASSERT_TRUE(dialog);
            title = dialog->windowTitle();
            // The temporary folder holds the one long-named file, whose size text is what the size
            // column must fit.
            dialog->setDirectory(QString::fromStdString(dir.dir()));
            // QTreeView hides the measure that every item view offers.
            QAbstractItemView *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            ASSERT_TRUE(list);
            // The folder is listed asynchronously, so the test waits until the model has rows.
            // Measuring earlier would compare against an empty column.
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return list->model()->rowCount(list->rootIndex()) > 0; },
                                tl::test::patientMs));
            // The header belongs to the QTreeView, so the list is cast back to read each column's
            // width.
            const QHeaderView *columns = static_cast<QTreeView *>(list)->header();
            for (int column = 0; column < columns->count(); ++column)
                columnNeeds.emplace_back(columns->sectionSize(column),
                                         list->sizeHintForColumn(column));
            // Cancels once measured, leaving the entry dialog open for showOnce to close.
            answerFileDialog(modal, QString());
        });
        QTest::mouseClick(buttonOf(form, "RxSpeedButton1"), Qt::LeftButton);
    });
    EXPECT_EQ(title.toStdString(), "Choose the document file");
    // The widget-based file dialog's tree view has four columns; measuring would be meaningless
    // with fewer.
    ASSERT_EQ(columnNeeds.size(), 4u) << "name, size, type, date";
    for (const auto &[width, needed] : columnNeeds)
        EXPECT_GE(width, needed);
}

// ---- the keys a document seems to use

// Three "## " headings with running text between them.
const std::string headedText = "## One\nthe first part of the text, which goes on for a while\n"
                               "## Two\nthe second part of the text, which goes on as well\n"
                               "## Three\nand the third part, to end the whole document with\n";
const std::string plainText = "nothing here is a heading, only a few lines of text\n"
                              "that run on from one line to the next without a break\n"
                              "until they stop\n";

// What the key field's completion list shows while it is open; empty when it is closed.
QStringList offered(QLineEdit *field)
{
    // Stays empty when the field has no completer or its popup is hidden.
    QStringList rows;
    QCompleter *completer = field->completer();
    if (!completer || !completer->popup()->isVisible())
        return rows;
    // completionModel holds only the rows the completer currently offers, already filtered by the
    // field's text.
    for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
        rows << completer->completionModel()->index(row, 0).data().toString();
    return rows;
}

struct OfferCase {
    const char *name;
    const std::string *text; // the document; null when there is none
    // For example "@" means a key is already present.
    const char *key;         // in the key field when it takes the focus
    QStringList offered;
};

class EntryDialogOffers : public testing::TestWithParam<OfferCase> {};

TEST_P(EntryDialogOffers, KeysOfTheDocumentWhenTheKeyFieldIsEntered)
{
    const OfferCase &c = GetParam();
    tl::test::TempDir dir;
    // With no document a path is still given, but nothing is ever written at it.
    const std::string path = c.text ? dir.write("book.txt", *c.text) : dir.file("missing.txt");
    TFileForm form;
    QStringList shown;
    bool keyFocused = false;
    tl::test::whenModalShown([&](QWidget *) {
        EXPECT_TRUE(tl::test::focusInto(&form));
        QLineEdit *key = partOf(form, "fkey");
        // Tab moves the focus from name into the key field, which is when the offer should appear.
        QTest::keyClick(partOf(form, "fname"), Qt::Key_Tab);
        keyFocused = key->hasFocus();
        // The test waits only when offers are expected. When none are expected, the list is read
        // at once.
        if (!c.offered.isEmpty()) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !offered(key).isEmpty(); }, tl::test::patientMs));
        }
        shown = offered(key);
        QTest::mouseClick(buttonOf(form, "RxSpeedButton3"), Qt::LeftButton);
    });
    // The key from the case is passed in; a non-empty key such as "@" should suppress the offer.
    form.askEntry(QStringLiteral("New file"), QStringLiteral("Add"), {"Book", c.key, path});
    EXPECT_TRUE(tl::test::allModalActionsRan());
    EXPECT_TRUE(keyFocused);
    EXPECT_EQ(shown, c.offered);
}

// Only a headed document with an empty key offers anything: a single row, "## (3 headings)". Plain
// text, an existing key and a missing file each offer nothing.
INSTANTIATE_TEST_SUITE_P(
    Documents, EntryDialogOffers,
    testing::Values(OfferCase{"clear_key", &headedText, "", {QStringLiteral("## (3 headings)")}},
                    OfferCase{"no_clear_key", &plainText, "", {}},
                    OfferCase{"key_already_there", &headedText, "@", {}},
                    OfferCase{"no_such_document", nullptr, "", {}}),
    testing::PrintToStringParamName());

// Choosing an offer puts in the key alone, which the dialog then gives back.
TEST(EntryDialogOffers, ChosenOfferFillsTheKeyAlone)
{
    tl::test::TempDir dir;
    const std::string path = dir.write("book.txt", headedText);
    TFileForm form;
    tl::test::whenModalShown([&](QWidget *) {
        EXPECT_TRUE(tl::test::focusInto(&form));
        QLineEdit *key = partOf(form, "fkey");
        QTest::keyClick(partOf(form, "fname"), Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offered(key).isEmpty(); }, tl::test::patientMs));
        QAbstractItemView *list = key->completer()->popup();
        // Row 0 is the only offer; Return on the popup chooses it.
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        // The row reads "## (3 headings)", but only the key "##" goes into the field.
        EXPECT_EQ(key->text(), QStringLiteral("##"));
        QTest::mouseClick(buttonOf(form, "RxSpeedButton2"), Qt::LeftButton);
    });
    const auto entry =
        form.askEntry(QStringLiteral("New file"), QStringLiteral("Add"), {"Book", "", path});
    EXPECT_TRUE(tl::test::allModalActionsRan());
    ASSERT_TRUE(entry);
    // Confirming with Add returns the name, the chosen key and the path unchanged.
    EXPECT_EQ(*entry, (tl::catalogue::CatalogueEntry{"Book", "##", path}));
}

// The key prompt of a dropped file offers at once, since its one field has the focus.
TEST(KeyPrompt, OffersTheKeysAtOnceAndGivesBackTheChosenKey)
{
    tl::test::TempDir dir;
    const std::string path = dir.write("book.txt", headedText);
    TKeyForm form;
    QString label;
    QStringList shown;
    tl::test::whenModalShown([&](QWidget *) {
        QLineEdit *key = partOf(form, "fkey");
        // No Tab is needed here, because the prompt's only field already has the focus when it
        // opens.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offered(key).isEmpty(); }, tl::test::patientMs));
        shown = offered(key);
        label = partOf<QLabel>(form, "Label1")->text();
        QAbstractItemView *list = key->completer()->popup();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTest::mouseClick(buttonOf(form, "RxSpeedButton1"), Qt::LeftButton);
    });
    const std::optional<std::string> key = form.askKey(path);
    EXPECT_TRUE(tl::test::allModalActionsRan());
    EXPECT_EQ(shown, QStringList{QStringLiteral("## (3 headings)")});
    // The label names the file by its base name, "book.txt", not by its full temporary path.
    EXPECT_EQ(label, QStringLiteral("Key of book.txt"));
    EXPECT_EQ(key, std::optional<std::string>("##"));
}

TEST(KeyPrompt, CancelGivesNothing)
{
    tl::test::TempDir dir;
    const std::string path = dir.write("book.txt", plainText);
    TKeyForm form;
    tl::test::whenModalShown([&](QWidget *) {
        QTest::keyClicks(partOf(form, "fkey"), QStringLiteral("##"));
        QTest::mouseClick(buttonOf(form, "RxSpeedButton2"), Qt::LeftButton);
    });
    // askKey runs the showing inside this check, so the queued action has already run by the next
    // line.
    EXPECT_EQ(form.askKey(path), std::nullopt);
    EXPECT_TRUE(tl::test::allModalActionsRan());
}

} // namespace
