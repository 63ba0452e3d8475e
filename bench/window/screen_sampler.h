#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <QRect>

struct xcb_connection_t;

// Takes the pictures a user sees on the X server the program runs on, from a thread and a
// connection of its own, so that it goes on sampling while the program's event loop stands
// still. Each frame looks at two places of the screen: a strip where a progress bar appears,
// and the place a closed window used to cover.
class ScreenSampler {
public:
    struct Frame {
        std::int64_t ns = 0;     // when it was taken, on the steady clock
        bool barShown = false;   // the strip's top row is the bar's dark bevel
        bool barChanged = false; // shown, and another picture than in the frame before
        bool ghost = false;      // the closed window's picture is still on the screen
    };

    // bar: the strip in screen coordinates; bevel: the colour of the bar's top row (RGB).
    ScreenSampler(QRect bar, std::uint32_t bevel, int intervalMs);
    ~ScreenSampler();
    ScreenSampler(const ScreenSampler &) = delete;
    ScreenSampler &operator=(const ScreenSampler &) = delete;

    // Empty when the screen can be sampled, else why not.
    const std::string &error() const { return error_; }

    // Keeps what the screen shows at `place` now (a window about to close), to tell later
    // frames that still show it.
    void remember(QRect place);
    void start();
    // Stops sampling and gives the frames taken.
    std::vector<Frame> stop();

private:
    std::vector<std::uint32_t> grab(QRect place);
    void run();

    xcb_connection_t *connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::string error_;
    QRect bar_;
    std::uint32_t bevel_;
    int intervalMs_;

    std::mutex lock_; // the remembered picture, between remember() and the thread
    QRect place_;
    std::vector<std::uint32_t> remembered_;

    std::atomic<bool> running_{false};
    std::thread thread_;
    std::vector<Frame> frames_;
};
