#include "widgets/messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "common/error.h"
#include "common/messages.h"
#include "widgets/textedge.h"

namespace tl::ui {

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

void centreOnScreen(QMessageBox &box)
{
    box.adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame = box.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        box.move(frame.topLeft());
    }
}

bool ask(const MessageRequest &request)
{
    if (handler())
        return handler()(request);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(request.title);
    box.setText(request.text);
    box.setTextFormat(Qt::PlainText);
    if (request.kind == MessageKind::Confirmation) {
        box.setIcon(QMessageBox::Question);
        QPushButton *yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        centreOnScreen(box);
        box.exec();
        return box.clickedButton() == yes;
    }
    box.setIcon(request.kind == MessageKind::Information ? QMessageBox::Information
                                                         : QMessageBox::Critical);
    QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(ok);
    centreOnScreen(box);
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
    ask({MessageKind::ErrorReport, qtext(msg::appTitle), qtext(withFullStop(std::string(message)))});
}

void reportException(const std::exception &error)
{
    reportError(error.what());
}

} // namespace tl::ui
