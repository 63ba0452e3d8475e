/*
 * Drives Qt widgets from GoogleTest tests as a person would. Menus are clicked through QTest at
 * their actions' geometry, windows are focused by polling, and message boxes are answered by a
 * ScriptedMessages handler. whenModalShown starts a 10 ms QTimer for each queued action; the timer
 * waits for a new modal window, runs the action on it once, and stops when that window hides or
 * the deadline passes. pendingActions and polls are shared by whenModalShown, allModalActionsRan
 * and dropModalActions: each queued action counts once until it runs, times out or is dropped.
 */
#include "gui_driver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace tl::test {

namespace {
// Goes up by one for each queued action and down when that action runs or its deadline passes;
// dropModalActions sets it back to zero.
int pendingActions = 0;
// QPointer entries become null once a timer deletes itself with deleteLater, so dropModalActions
// never deletes a timer twice.
QList<QPointer<QTimer>> polls;

// A QDialog is rejected, so a pending exec() returns; any other modal widget is just closed.
void closeModal(QWidget *modal)
{
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

// Checks the widgets themselves: the active window must be this one, and the focused widget must
// exist, be visible and belong to this window.
bool hasFocusIn(QWidget *window)
{
    const QWidget *focus = QApplication::focusWidget();
    return QApplication::activeWindow() == window && focus && focus->window() == window &&
           focus->isVisible();
}
} // namespace

QAction *findAction(const QList<QAction *> &actions, const QString &caption)
{
    for (QAction *action : actions)
        if (action->text() == caption)
            return action;
    return nullptr;
}

void chooseMenu(QMenuBar *bar, const QString &menuCaption, const QString &itemCaption)
{
    ASSERT_NE(bar, nullptr);
    QAction *top = findAction(bar->actions(), menuCaption);
    ASSERT_NE(top, nullptr) << menuCaption.toStdString();
    // Clicking the bar's action opens its menu; with no item caption, that click is the whole
    // command.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
    if (itemCaption.isEmpty())
        return;
    QMenu *menu = top->menu();
    ASSERT_NE(menu, nullptr);
    // The menu must be exposed before its action geometry is read; clicking earlier would miss the
    // item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, patientMs));
    QAction *item = findAction(menu->actions(), itemCaption);
    ASSERT_NE(item, nullptr) << itemCaption.toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

void chooseMenu(QMainWindow *window, const QString &menuCaption, const QString &itemCaption)
{
    chooseMenu(window->menuBar(), menuCaption, itemCaption);
}

QTreeWidgetItem *findItem(QTreeWidget *view, const QString &text)
{
    const QList<QTreeWidgetItem *> found =
        view->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The Watch is held by a shared_ptr captured in the timer's lambda, so its state lives as long as
// the connection and not just this call.
void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs)
{
    struct Watch {
        std::function<void(QWidget *)> action;
        QDeadlineTimer deadline;
        bool ran = false;
        QPointer<QWidget> seen;
        // The modal window on top when the action was queued is the one the test is driving,
        // not the one it waits for, until another has been on top.
        QPointer<QWidget> before = QApplication::activeModalWidget();
        bool topChanged = false;
    };
    ++pendingActions;
    auto *poll = new QTimer(qApp);
    polls.append(poll);
    auto watch = std::make_shared<Watch>();
    watch->action = std::move(action);
    watch->deadline = QDeadlineTimer(timeoutMs);
    poll->setInterval(10);
    // A timer does not fire again while its own handler runs, so the action may open windows
    // of its own and wait for them.
    QObject::connect(poll, &QTimer::timeout, poll, [poll, watch] {
        QWidget *modal = QApplication::activeModalWidget();
        // Stays true once the top modal has differed from `before`, even if that only meant no
        // modal at all. After that, the same widget on top again counts as the awaited window.
        watch->topChanged = watch->topChanged || modal != watch->before;
        if (!watch->ran && watch->topChanged && modal && modal->isVisible()) {
            watch->ran = true;
            --pendingActions;
            watch->seen = modal;
            watch->action(modal);
        }
        // After the action, the poll waits only for the window it acted on to be destroyed or
        // hidden, then removes itself.
        if (watch->ran && (!watch->seen || !watch->seen->isVisible())) {
            poll->stop();
            poll->deleteLater();
            return;
        }
        // Also reached after the action ran if its window is still open at the deadline. Every
        // modal left open is then reported and closed, so the test fails instead of hanging.
        if (watch->deadline.hasExpired()) {
            poll->stop();
            poll->deleteLater();
            if (!watch->ran) {
                --pendingActions;
                ADD_FAILURE() << "no modal window appeared for a queued action";
            }
            while (QWidget *left = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal window was left open: "
                              << left->windowTitle().toStdString();
                closeModal(left);
            }
        }
    });
    poll->start();
}

bool allModalActionsRan()
{
    return pendingActions == 0;
}

// Deletes the timers still alive and returns how many actions never ran, leaving the count at zero
// for the next test.
int dropModalActions()
{
    for (const QPointer<QTimer> &poll : std::as_const(polls))
        delete poll.data();
    polls.clear();
    return std::exchange(pendingActions, 0);
}

bool focusInto(QWidget *window)
{
    // qWaitFor keeps polling the lambda until it returns true or patientMs runs out.
    return QTest::qWaitFor(
        [window] {
            if (hasFocusIn(window))
                return true;
            // Asked at every look, so that no late activation of another window can win.
            window->activateWindow();
            return false;
        },
        patientMs);
}

void pressKeyIn(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    ASSERT_TRUE(focusInto(window)) << window->windowTitle().toStdString();
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

ScriptedMessages::ScriptedMessages(std::vector<bool> givenAnswers)
    : answers(std::move(givenAnswers))
{
    // The handler captures this, and the destructor installs an empty handler, so this object must
    // outlive every message box the handler may answer.
    tl::widgets::setMessageHandler([this](const tl::widgets::MessageRequest &request) {
        asked.push_back(request);
        if (onAsk)
            onAsk(request);
        // Any request that is not a Confirmation is answered true without using up a scripted
        // answer.
        if (request.kind != tl::widgets::MessageKind::Confirmation)
            return true;
        if (answers.empty())
            return false;
        // Answers are used front-first, each once; when none are left, the handler answers false.
        bool yes = answers.front();
        answers.erase(answers.begin());
        return yes;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    tl::widgets::setMessageHandler({});
}

// The text of each recorded request, in the order they were asked.
QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const auto &request : asked)
        result << request.text;
    return result;
}

} // namespace tl::test
