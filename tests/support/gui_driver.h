#pragma once

#include <functional>
#include <vector>

#include <QList>
#include <QString>
#include <Qt>

#include "widgets/messages.h"

class QAction;
class QMainWindow;
class QMenuBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace tl::test {

// The bound of every wait on a window: long, since it runs out only when something is wrong,
// and a busy machine running the sanitizer build can take seconds to show a window.
inline constexpr int patientMs = 60000;

// Runs `action` on the next modal window to appear; queue it before the action that opens
// the window. If it has not run within `timeoutMs`, the test fails. Any modal window still
// open after `timeoutMs` is closed, so a missing or extra dialog fails instead of hanging.
void whenModalShown(std::function<void(QWidget *modal)> action, int timeoutMs = patientMs);

// True once every queued action has run.
bool allModalActionsRan();

// Drops the actions still waiting for their window, so that none outlives the test that
// queued it; gives how many there were.
int dropModalActions();

// Makes `window` the active window, as a person clicking into it does, and waits until it is
// and the keyboard focus is on one of its visible widgets. Asked of the widgets themselves:
// QWindow counts a window as active while any window of its family has the focus, even one
// hidden a moment ago whose activation arrives late.
[[nodiscard]] bool focusInto(QWidget *window);

// Presses a key on the widget that has the focus in `window`, once focusInto() holds; a key
// pressed any earlier goes to whatever window had the focus before.
void pressKeyIn(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// The action with that caption, or null.
QAction *findAction(const QList<QAction *> &actions, const QString &caption);

// Opens a menu of the bar with a click and clicks one of its items, once the menu is shown;
// without an item, clicks the bar's own command.
void chooseMenu(QMenuBar *bar, const QString &menuCaption, const QString &itemCaption = {});
void chooseMenu(QMainWindow *window, const QString &menuCaption, const QString &itemCaption = {});

// The first item of the tree, at any depth, whose text is exactly `text`; null when none is.
QTreeWidgetItem *findItem(QTreeWidget *view, const QString &text);

// Answers every message box instead of showing it and records what was asked.
// Confirmations take their answers from `answers` in order (No when none is left).
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::vector<bool> answers = {});
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    std::vector<tl::widgets::MessageRequest> asked;
    std::vector<bool> answers;
    // Runs inside each box, while it "is shown" (to look at windows at that moment).
    std::function<void(const tl::widgets::MessageRequest &)> onAsk;

    QStringList texts() const;
};

} // namespace tl::test
