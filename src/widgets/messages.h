#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include <QString>

// Every message box of the program goes through here, so that tests can answer them.
namespace tl::widgets {

enum class MessageKind { Information, Error, Confirmation, ErrorReport };

struct MessageRequest {
    MessageKind kind;
    QString title;
    QString text;
};

// Answers a request instead of a real box; the result is Yes for a confirmation.
using MessageHandler = std::function<bool(const MessageRequest &)>;

// Replaces the real boxes; an empty handler brings them back.
void setMessageHandler(MessageHandler handler);

void showInformation(std::string_view text); // "Information", OK
void showError(std::string_view text);       // "Error", OK
bool confirm(std::string_view text);         // "Confirm", "&Yes" / "&No"; true for Yes

// The error report: title "Tomelet", one OK button, the message with the full-stop rule.
void reportError(std::string_view message);
void reportException(const std::exception &error);

// Runs a command; an error that leaves it is reported and the program goes on.
template <class Command> void guarded(Command &&command) noexcept
{
    try {
        command();
    } catch (const std::exception &error) {
        reportException(error);
    } catch (...) {
        reportError("Unknown error");
    }
}

} // namespace tl::widgets
