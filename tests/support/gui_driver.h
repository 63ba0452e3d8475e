#pragma once

#include <functional>
#include <vector>

#include <QString>

#include "widgets/messages.h"

class QWidget;

namespace tl::test {

// Runs `action` on the next modal window to appear; queue it before the action that opens
// the window. If it has not run within `timeoutMs`, the test fails. Any modal window still
// open after `timeoutMs` is closed, so a missing or extra dialog fails instead of hanging.
void whenModalShown(std::function<void(QWidget *modal)> action, int timeoutMs = 5000);

// True once every queued action has run.
bool allModalActionsRan();

// Answers every message box instead of showing it and records what was asked.
// Confirmations take their answers from `answers` in order (No when none is left).
class ScriptedMessages {
public:
    explicit ScriptedMessages(std::vector<bool> answers = {});
    ~ScriptedMessages();
    ScriptedMessages(const ScriptedMessages &) = delete;
    ScriptedMessages &operator=(const ScriptedMessages &) = delete;

    std::vector<tl::ui::MessageRequest> asked;
    std::vector<bool> answers;
    // Runs inside each box, while it "is shown" (to look at windows at that moment).
    std::function<void(const tl::ui::MessageRequest &)> onAsk;

    QStringList texts() const;
};

} // namespace tl::test
