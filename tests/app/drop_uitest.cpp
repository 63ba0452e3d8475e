// A file dropped from a file manager on the main window.

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>
#include <memory>

#include "app_driver.h"
#include "catalogue_ui/keyf.h"

namespace tl::test {
namespace {

// Three sections, each headed by a line starting with "##", so the key prompt offers that mark
// with a count of 3.
const std::string book = "## One\nthe first part of the text, which goes on for a while\n"
                         "## Two\nthe second part of the text, which goes on as well\n"
                         "## Three\nand the third part, to end the whole document with\n";

std::unique_ptr<QMimeData> filesData(const QList<QUrl> &urls)
{
    // Returned as an owning pointer; the drag events only point at it, so it must outlive dropOn,
    // as the temporaries in the tests do until the end of their full expression.
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return data;
}

std::unique_ptr<QMimeData> fileData(const std::string &path)
{
    return filesData({QUrl::fromLocalFile(QString::fromStdString(path))});
}

// Drags `data` over `target` and drops it there; returns whether it was taken while dragged.
bool dropOn(QWidget *target, const QMimeData &data)
{
    // The events go in the order a real drag sends them, all at the target's centre.
    const QPoint point = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(point, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    // Both must accept, since a widget can take the enter and still refuse the move; the result is
    // true only when the drop is taken as well.
    const bool accepted = enter.isAccepted() && move.isAccepted();
    QDropEvent drop(QPointF(point), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return accepted && drop.isAccepted();
}

class FileDropTest : public AppFixture {
protected:
    // Answers the key prompt with the first key it offers, or with `typed`, and "Open"; or
    // with "Cancel". Records what it offered.
    void answerKeyPrompt(bool open, const QString &typed = {})
    {
        // Captures by copy, because the action runs later, once the prompt appears, after this
        // function has returned; open and typed taken by reference would be gone by then.
        whenModalShown([=, this](QWidget *modal) {
            auto *prompt = qobject_cast<catalogue_ui::TKeyForm *>(modal);
            ASSERT_TRUE(prompt) << "the key prompt";
            auto *key = prompt->findChild<QLineEdit *>(QStringLiteral("fkey"));
            QAbstractItemView *list = key->completer()->popup();
            // With nothing to type, the first completion offered is recorded in offered, made
            // current and taken with Return.
            if (typed.isEmpty()) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, patientMs));
                offered = list->model()->index(0, 0).data().toString();
                list->setCurrentIndex(list->model()->index(0, 0));
                QTest::keyClick(list, Qt::Key_Return);
            } else {
                QTest::keyClicks(key, typed);
            }
            // open picks RxSpeedButton1, otherwise RxSpeedButton2.
            auto *button = prompt->findChild<widgets::FlatButton *>(
                QLatin1String(open ? "RxSpeedButton1" : "RxSpeedButton2"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
    }

    // Empty until a prompt has been answered with an offered key.
    QString offered;
    // A fixture member, so it records every message from the start of the test to its end; asked
    // holds them in order.
    ScriptedMessages messages;
};

TEST_F(FileDropTest, DroppedFileOpensWithTheKeyChosenAndNothingIsWritten)
{
    const std::string path = dir.write("book.txt", book);
    // Set up before the drop, since the prompt opens as a result of it.
    answerKeyPrompt(true);
    EXPECT_TRUE(dropOn(main->p_text->viewport(), *fileData(path)));
    // The file is read after the drop returns, so the test waits, up to patientMs, for its three
    // entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main->readerState().entries() == 3; }, patientMs));
    EXPECT_TRUE(allModalActionsRan());
    // The first key offered names the mark and the number of headings it finds, here the three
    // "##" lines.
    EXPECT_EQ(offered, QStringLiteral("## (3 headings)"));
    EXPECT_EQ(main->readerState().cur_mark(), "##");
    EXPECT_EQ(main->readerState().cur_path(), path);
    EXPECT_EQ(main->area_list->model()->rowCount(), 3);
    EXPECT_EQ(main->area_list->model()->index(1, 0).data().toString(), QStringLiteral("Two"));
    EXPECT_EQ(filesIn(dir), std::set<std::string>{"book.txt"}) << "no catalogue is written";
    EXPECT_TRUE(messages.asked.empty());
}

// Wherever on the window it lands: a pane, the contents list, the window itself.
TEST_F(FileDropTest, EveryPartOfTheWindowTakesTheFile)
{
    const std::string path = dir.write("book.txt", book);
    // The cast gives the list one element type; without it main and the viewports would not form
    // one initializer list.
    for (QWidget *target :
         {static_cast<QWidget *>(main), main->area_list->viewport(), main->pd_text->viewport()}) {
        // Every prompt is cancelled, so none of the three drops opens anything.
        answerKeyPrompt(false);
        EXPECT_TRUE(dropOn(target, *fileData(path))) << target->objectName().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return allModalActionsRan(); }, patientMs));
    }
    EXPECT_EQ(main->readerState().entries(), 0u) << "every prompt was cancelled";
    EXPECT_TRUE(main->readerState().cur_path().empty());
}

// A key that finds nothing says so, as an entry of the catalogue would.
TEST_F(FileDropTest, KeyThatFindsNothingSaysMarkNotFound)
{
    const std::string path = dir.write("book.txt", book);
    // "@@" appears nowhere in the book, so the key finds no headings.
    answerKeyPrompt(true, QStringLiteral("@@"));
    EXPECT_TRUE(dropOn(main, *fileData(path)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, patientMs));
    EXPECT_EQ(messages.texts(), QStringList{QString::fromLatin1(msg::markNotFound.data())});
    EXPECT_EQ(main->readerState().entries(), 0u);
}

TEST_F(FileDropTest, FolderIsRefusedBeforeAnyKeyIsAsked)
{
    // dir.file only names the path; the folder is made on the next line.
    const std::string folder = dir.file("sub");
    std::filesystem::create_directory(folder);
    // The drop itself is taken; the refusal comes afterwards as an error report, before any key
    // prompt.
    EXPECT_TRUE(dropOn(main, *fileData(folder)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.asked.empty(); }, patientMs));
    ASSERT_EQ(messages.asked.size(), 1u);
    EXPECT_EQ(messages.asked[0].kind, widgets::MessageKind::ErrorReport);
    EXPECT_EQ(messages.asked[0].text.toStdString(), msg::cannotOpenFile(folder) + ".");
    EXPECT_EQ(main->readerState().entries(), 0u);
}

TEST_F(FileDropTest, AllButOneLocalFileIsRefused)
{
    const std::string path = dir.write("book.txt", book);
    std::vector<std::unique_ptr<QMimeData>> refused;
    // Refused cases in turn: two local files at once, a URL that is not a local file, and plain
    // text with no URLs.
    refused.push_back(filesData({QUrl::fromLocalFile(QString::fromStdString(path)),
                                 QUrl::fromLocalFile(QString::fromStdString(path))}));
    refused.push_back(filesData({QUrl(QStringLiteral("https://example.org/book.txt"))}));
    refused.push_back(std::make_unique<QMimeData>());
    refused.back()->setText(QStringLiteral("## One"));
    for (const auto &data : refused)
        EXPECT_FALSE(dropOn(main->p_text->viewport(), *data))
            << data->formats().join(',').toStdString();
    // Lets queued work run, so a prompt started by a wrongly taken drop would be open by the check
    // below.
    QApplication::processEvents(); // a drop taken by mistake would ask its key here
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(messages.asked.empty());
}

// Text dragged into the drop-down mode's pane, which may be typed into, still goes in there.
TEST_F(FileDropTest, TextStillGoesIntoTheEditablePane)
{
    chooseMenu(main, "Interface", "Drop down contents");
    // Index 1 of nb is the page the drop-down mode shows.
    ASSERT_EQ(main->nb->currentIndex(), 1);
    QMimeData text;
    text.setText(QStringLiteral("a note of my own"));
    EXPECT_TRUE(dropOn(main->pd_text->viewport(), text));
    EXPECT_EQ(main->pd_text->toPlainText(), QStringLiteral("a note of my own"));
    QApplication::processEvents(); // a drop taken as a file would ask its key here
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(messages.asked.empty());
}

} // namespace
} // namespace tl::test
