#include "widgets/messages.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "common/error.h"
#include "common/messages.h"
#include "widgets/textedge.h"

namespace tl::widgets {

namespace {

MessageHandler &handler()
{
    static MessageHandler instance;
    return instance;
}

QString qtext(std::string_view text)
{
    return catalogueText(text);
}

// A box shows no more than this: a message of a megabyte (a long label in it, say) made a box
// thousands of pixels high, with its button off the screen, and took seconds to lay out.
constexpr qsizetype shownMessageChars = 2000;
constexpr int shownMessageLines = 24;
// Shortening a box that is still too high for its screen stops here.
constexpr qsizetype fewestShownChars = 80;

constexpr QChar ellipsis(0x2026);

// A title bar holds the window's icon and up to three buttons besides the title, each in a
// square about twice as tall as the title's text.
constexpr int titleBarSquares = 4;
constexpr int titleBarSquareLines = 2;

// The first `chars` characters of `text` and an ellipsis; no surrogate pair is cut in two.
QString cutText(const QString &text, qsizetype chars)
{
    if (chars > 0 && text[chars - 1].isHighSurrogate())
        --chars;
    return text.left(chars) + ellipsis;
}

QString shownMessage(const QString &text)
{
    qsizetype chars = std::min(text.size(), shownMessageChars);
    qsizetype lineEnd = -1;
    for (int line = 0; line < shownMessageLines && lineEnd < chars; ++line) {
        lineEnd = text.indexOf(u'\n', lineEnd + 1);
        if (lineEnd < 0)
            break;
    }
    if (lineEnd >= 0)
        chars = std::min(chars, lineEnd);
    return chars < text.size() ? cutText(text, chars) : text;
}

// Takes its final size only as it is shown (and may take another just after): only then can
// it be kept on the screen and centred on it.
class MessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);
        makeRoomForTitle();
        const QRect area = screenArea();
        QString shown = text();
        while (frameGeometry().height() > area.height() && shown.size() > fewestShownChars) {
            if (shown.endsWith(ellipsis))
                shown.chop(1);
            shown = cutText(shown, shown.size() / 2);
            setText(shown);
        }
        keepOnScreen();
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QMessageBox::resizeEvent(event);
        if (isVisible()) {
            makeRoomForTitle();
            keepOnScreen();
        }
    }

private:
    QRect screenArea() const
    {
        QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
        return shownOn ? shownOn->availableGeometry() : QRect();
    }

    // The box's own measure leaves a window manager too little room for a short title, which
    // it then cuts ("Info...ion"): the box is made as wide as its title needs, set in bold
    // as title bars usually are.
    void makeRoomForTitle()
    {
        QFont font = QApplication::font("QMdiSubWindowTitleBar");
        font.setBold(true);
        const QFontMetrics metrics(font);
        const int needed = metrics.horizontalAdvance(windowTitle()) +
                           titleBarSquares * titleBarSquareLines * metrics.height();
        const int widest = screenArea().width() - (frameGeometry().width() - width());
        const int wanted = std::min(needed, widest);
        if (width() >= wanted)
            return;
        setFixedSize(wanted, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(wanted)
                                                           : height());
    }

    void keepOnScreen()
    {
        const QRect area = screenArea();
        // On a small screen a box may take its whole width, leaving its frame off it.
        const int frameWidth = frameGeometry().width() - width();
        if (width() + frameWidth > area.width() && layout()->hasHeightForWidth()) {
            const int narrower = area.width() - frameWidth;
            setFixedSize(narrower, layout()->totalHeightForWidth(narrower));
        }
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
};

bool ask(const MessageRequest &request)
{
    if (handler())
        return handler()(request);

    MessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(shownMessage(request.text));
    box.setTextFormat(Qt::PlainText);
    if (request.kind == MessageKind::Confirmation) {
        box.setIcon(QMessageBox::Question);
        QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    box.setIcon(request.kind == MessageKind::Information ? QMessageBox::Information
                                                         : QMessageBox::Critical);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    box.exec();
    return true;
}

} // namespace

void setMessageHandler(MessageHandler newHandler)
{
    handler() = std::move(newHandler);
}

void showInformation(std::string_view text)
{
    ask({MessageKind::Information, QStringLiteral("Information"), qtext(text)});
}

void showError(std::string_view text)
{
    ask({MessageKind::Error, QStringLiteral("Error"), qtext(text)});
}

bool confirm(std::string_view text)
{
    return ask({MessageKind::Confirmation, QStringLiteral("Confirm"), qtext(text)});
}

void reportError(std::string_view message)
{
    ask({MessageKind::ErrorReport, qtext(msg::appTitle),
         qtext(withFullStop(std::string(message)))});
}

void reportException(const std::exception &error)
{
    reportError(error.what());
}

} // namespace tl::widgets
