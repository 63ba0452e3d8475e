// The section-name dialog and the entry dialog, driven as a person does.

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "case_names.h"
#include "catalogue_ui/filef.h"
#include "catalogue_ui/foldf.h"
#include "gui_driver.h"
#include "tempdir.h"
#include "widgets/flatbutton.h"
#include "widgets/textedge.h"

using tl::catalogue_ui::TFileForm;
using tl::catalogue_ui::TFolderForm;
using tl::widgets::FlatButton;
using tl::widgets::ModalResult;

namespace {

// Both dialogs, for the cases that run on either of them.
struct BothDialogs {
    TFolderForm folderForm;
    TFileForm fileForm;

    tl::widgets::ModalDialog &pick(bool entryDialog)
    {
        return entryDialog ? static_cast<tl::widgets::ModalDialog &>(fileForm) : folderForm;
    }
    FlatButton *confirm(bool entryDialog) const
    {
        return entryDialog ? fileForm.RxSpeedButton2 : folderForm.RxSpeedButton1;
    }
    FlatButton *cancel(bool entryDialog) const
    {
        return entryDialog ? fileForm.RxSpeedButton3 : folderForm.RxSpeedButton2;
    }
};

// ---- layout

struct Placement {
    const char *form;
    const char *name;
    QRect geometry; // an empty size: only the position is fixed (labels)
    const char *caption;
    ModalResult result; // for the flat buttons
};

void PrintTo(const Placement &p, std::ostream *os)
{
    *os << p.form << "." << p.name;
}

class DialogLayout : public testing::TestWithParam<Placement> {};

TEST_P(DialogLayout, ComponentSitsWhereTheLayoutPutsIt)
{
    const Placement &p = GetParam();
    BothDialogs dialogs;
    const QWidget &form = dialogs.pick(QByteArray(p.form) != "TFolderForm");
    auto *widget = form.findChild<QWidget *>(QLatin1String(p.name));
    ASSERT_TRUE(widget);
    if (p.geometry.size().isEmpty())
        EXPECT_EQ(widget->pos(), p.geometry.topLeft());
    else
        EXPECT_EQ(widget->geometry(), p.geometry);
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        EXPECT_EQ(label->text(), QLatin1String(p.caption));
    }
    if (auto *button = qobject_cast<FlatButton *>(widget)) {
        EXPECT_EQ(button->text(), QLatin1String(p.caption));
        EXPECT_EQ(button->modalResult(), p.result);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
}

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

TEST(DialogFrames, FixedSizeWithCloseBoxOnlyAndDesignCaptions)
{
    TFolderForm folderForm;
    TFileForm fileForm;
    EXPECT_EQ(folderForm.windowTitle(), QStringLiteral("New"));
    EXPECT_EQ(fileForm.windowTitle(), QStringLiteral("New file"));
    EXPECT_EQ(folderForm.size(), QSize(258, 86));
    EXPECT_EQ(fileForm.size(), QSize(294, 182));
    for (QWidget *form : {static_cast<QWidget *>(&folderForm), static_cast<QWidget *>(&fileForm)}) {
        EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "not resizable";
        const Qt::WindowFlags flags = form->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    }
}

// ---- how a showing ends

enum class Ending { Confirm, Cancel, CloseBox, Dots };

struct EndingCase {
    const char *name;
    bool entryDialog;
    Ending ending;
    ModalResult expected;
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
    bool openAfter = false;
    ModalResult resultWhileOpen = ModalResult::OK;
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
            tl::test::whenModalShown(
                [](QWidget *openDialog) { static_cast<QDialog *>(openDialog)->reject(); });
            QTest::mouseClick(dialogs.fileForm.RxSpeedButton1, Qt::LeftButton);
            break;
        }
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
        EXPECT_TRUE(tl::test::focusInto(dialog));
        auto *field = dialog->findChild<QLineEdit *>(QLatin1String(c.field));
        field->setFocus();
        focusedField = QApplication::focusWidget() == field;
        for (int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
            QTest::keyClick(field, Qt::Key(key));
        openAfterKeys = dialog->isVisible();
        resultAfterKeys = dialog->modalResult();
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

// ---- focus, place and texts between showings

// Shows the dialog, lets `during` act on it, then ends it with its Cancel button.
void showOnce(tl::widgets::ModalDialog &dialog, FlatButton *cancel,
              const std::function<void()> &during)
{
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
    showOnce(form, form.RxSpeedButton3, [&] {
        focused = QApplication::focusWidget();
        QTest::keyClick(form.fname, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    });
    EXPECT_EQ(focused, form.fname);
    showOnce(form, form.RxSpeedButton3, [&] {
        focused = QApplication::focusWidget();
        QTest::keyClick(form.fpath, Qt::Key_Tab, Qt::ShiftModifier);
    });
    EXPECT_EQ(focused, form.fpath) << "Tab went name -> key -> path in the first showing";
    showOnce(form, form.RxSpeedButton3, [&] { focused = QApplication::focusWidget(); });
    EXPECT_EQ(focused, form.fkey);
}

TEST(SectionDialogFocus, NameFieldHasTheFocusAtEveryShowing)
{
    TFolderForm form;
    for (int showing = 0; showing < 2; ++showing) {
        QWidget *focused = nullptr;
        showOnce(form, form.RxSpeedButton2, [&] { focused = QApplication::focusWidget(); });
        EXPECT_EQ(focused, form.fname) << "showing " << showing;
    }
}

TEST(DialogPlace, FirstShowingCentredOverTheMainWindowThenWhereItWasLeft)
{
    QWidget main;
    main.setGeometry(300, 200, 600, 400);
    main.show();
    TFolderForm form(&main);
    QPoint centreAtFirst;
    QPoint placeWhileShown;
    showOnce(form, form.RxSpeedButton2, [&] {
        centreAtFirst = form.frameGeometry().center();
        form.windowHandle()->setFramePosition(QPoint(40, 50)); // the user drags it there
        placeWhileShown =
            QTest::qWaitFor([&] { return form.pos() == QPoint(40, 50); }, tl::test::patientMs)
                ? form.pos()
                : QPoint();
    });
    EXPECT_LE((centreAtFirst - main.frameGeometry().center()).manhattanLength(), 2);
    QPoint placeAtSecond;
    showOnce(form, form.RxSpeedButton2, [&] { placeAtSecond = form.pos(); });
    EXPECT_EQ(placeWhileShown, QPoint(40, 50));
    EXPECT_EQ(placeAtSecond, QPoint(40, 50));
    EXPECT_EQ(form.parentWidget(), &main);
}

TEST(DialogTexts, FieldsAndCaptionsKeepTheirTextsUntilTheCallerSetsThem)
{
    TFileForm form;
    form.setWindowTitle(QStringLiteral("Edit file"));
    form.RxSpeedButton2->setText(QStringLiteral("Change"));
    showOnce(form, form.RxSpeedButton3, [&] {
        QTest::keyClicks(form.fname, QStringLiteral("Guide"));
        QTest::keyClicks(form.fkey, QStringLiteral("##"));
    });
    QString title, confirm, name, key;
    showOnce(form, form.RxSpeedButton3, [&] {
        title = form.windowTitle();
        confirm = form.RxSpeedButton2->text();
        name = form.fname->text();
        key = form.fkey->text();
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
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    ASSERT_TRUE(dialog) << "the file-open dialog";
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    if (startedWith)
        *startedWith = QDir(dialog->directory()).filePath(name->text());
    if (typed.isEmpty()) {
        QTest::keyClick(name, Qt::Key_Escape);
        return;
    }
    // Put in whole: typed key by key, the name would open the dialog's completion list
    // whenever the folder has been listed in time, and Return would go to that list.
    name->setText(typed);
    QTest::keyClick(name, Qt::Key_Return);
}

TEST(ChooseFile, CancelLeavesThePathAndTheDialogOpen)
{
    TFileForm form;
    tl::widgets::setFieldBytes(form.fpath, "docs/old.txt");
    bool openAfter = false;
    QString pathAfter;
    showOnce(form, form.RxSpeedButton3, [&] {
        tl::test::whenModalShown([](QWidget *modal) { answerFileDialog(modal, QString()); });
        QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
        openAfter = form.isVisible();
        pathAfter = form.fpath->text();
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
    showOnce(form, form.RxSpeedButton3, [&] {
        QTest::keyClicks(form.fname, QStringLiteral("Guide"));
        QTest::keyClicks(form.fkey, QStringLiteral("#"));
        tl::test::whenModalShown([&](QWidget *modal) {
            answerFileDialog(modal, QString::fromStdString(dir.file("guide.txt")));
        });
        QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
        openAfter = form.isVisible();
        resultAfter = form.modalResult();
        nameAfter = form.fname->text();
        keyAfter = form.fkey->text();
        pathAfter = form.fpath->text();
    });
    EXPECT_TRUE(openAfter);
    EXPECT_EQ(resultAfter, ModalResult::None);
    EXPECT_EQ(nameAfter, QStringLiteral("Guide"));
    EXPECT_EQ(keyAfter, QStringLiteral("#"));
    EXPECT_EQ(pathAfter, QString::fromStdString(dir.file("guide.txt")));

    // Another showing, for another entry, with a path of its own and a file that does not
    // exist yet: the file dialog starts with the file chosen before.
    tl::widgets::setFieldBytes(form.fpath, "elsewhere.txt");
    QString startedWith;
    showOnce(form, form.RxSpeedButton3, [&] {
        tl::test::whenModalShown([&](QWidget *modal) {
            answerFileDialog(modal, QString::fromStdString(dir.file("new.txt")), &startedWith);
        });
        QTest::mouseClick(form.RxSpeedButton1, Qt::LeftButton);
        pathAfter = form.fpath->text();
    });
    EXPECT_EQ(startedWith, QString::fromStdString(dir.file("guide.txt")));
    EXPECT_EQ(pathAfter, QString::fromStdString(dir.file("new.txt")));
    EXPECT_EQ(tl::widgets::fieldBytes(form.fpath), dir.file("new.txt"));
}

} // namespace
