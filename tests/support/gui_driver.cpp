#include "gui_driver.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace tl::test {

namespace {
int pendingActions = 0;

void closeModal(QWidget *modal)
{
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

bool hasFocusIn(QWidget *window)
{
    const QWidget *focus = QApplication::focusWidget();
    return QApplication::activeWindow() == window && focus && focus->window() == window &&
           focus->isVisible();
}
} // namespace

void whenModalShown(std::function<void(QWidget *)> action, int timeoutMs)
{
    ++pendingActions;
    auto *poll = new QTimer(qApp);
    auto started = std::make_shared<qint64>(0);
    auto ran = std::make_shared<bool>(false);
    auto seen = std::make_shared<QPointer<QWidget>>();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [=]() mutable {
        *started += 10;
        QWidget *modal = QApplication::activeModalWidget();
        if (!*ran && modal && modal->isVisible()) {
            *ran = true;
            --pendingActions;
            *seen = modal;
            action(modal);
        }
        if (*ran && (!*seen || !(*seen)->isVisible())) {
            poll->deleteLater();
            poll->stop();
            return;
        }
        if (*started >= timeoutMs) {
            poll->stop();
            poll->deleteLater();
            if (!*ran) {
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

bool focusInto(QWidget *window)
{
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
    tl::ui::setMessageHandler([this](const tl::ui::MessageRequest &request) {
        asked.push_back(request);
        if (onAsk)
            onAsk(request);
        if (request.kind != tl::ui::MessageKind::Confirmation)
            return true;
        if (answers.empty())
            return false;
        bool yes = answers.front();
        answers.erase(answers.begin());
        return yes;
    });
}

ScriptedMessages::~ScriptedMessages()
{
    tl::ui::setMessageHandler({});
}

QStringList ScriptedMessages::texts() const
{
    QStringList result;
    for (const auto &request : asked)
        result << request.text;
    return result;
}

} // namespace tl::test
