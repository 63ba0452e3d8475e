#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace tl::app {

// Keeps the program's windows alive while a document is read inside a command, as a modal
// window would: they repaint when uncovered, resized or changed and timers run, but no input
// reaches them (keys, the pointer, the close box), except Escape, which asks to stop. The
// pointer shows the program busy meanwhile. A modal window that comes up in the meantime
// takes its input as usual.
class OpenGuard final : public QObject {
    Q_OBJECT
public:
    OpenGuard();
    ~OpenGuard() override;

    // Thrown by poll() once Escape has been pressed.
    struct Stopped {};

    // Whether a guard is up: a document is being read.
    static bool active() { return active_ > 0; }

    // Lets the event loop run once.
    void runEvents();
    // Lets the event loop run once when a frame's time has passed since it last ran, or at
    // once with `now`; then throws Stopped if Escape has been pressed.
    void poll(bool now = false);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Often enough for a screen to show every change.
    static constexpr int frameMs = 16;

    static inline int active_ = 0;
    QElapsedTimer sinceEvents_;
    bool escapePressed_ = false;
};

} // namespace tl::app
