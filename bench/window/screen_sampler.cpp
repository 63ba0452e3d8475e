/*
 * Samples the screen on a thread of its own while a window runs. Each frame records whether a bar
 * rectangle shows the bevel colour along its top row, whether that bar changed since the last
 * frame, and whether a remembered rectangle still matches its earlier picture. The constructor
 * connects to the X server and sets error_ when pixels cannot be read as 32-bit LSB-first words.
 * start clears the frames and launches run; stop ends the loop, joins the thread and hands the
 * frames over. remember may run during sampling, because lock_ guards place_ and remembered_,
 * which run copies out.
 */
#include "screen_sampler.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

// A frame still shows a closed window when this share of its pixels is unchanged: the main
// window repainted there differs in far more (its menu, its lists, its splitter).
constexpr double ghostShare = 0.98;

std::int64_t now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// The bevel is masked to 24 bits so that it compares equal to pixels from grab, whose top byte is
// cleared.
ScreenSampler::ScreenSampler(QRect bar, std::uint32_t bevel, int intervalMs)
    : bar_(bar), bevel_(bevel & 0xffffff), intervalMs_(intervalMs)
{
    int screenNumber = 0;
    connection_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection_)) {
        error_ = "no X server to sample (run under xvfb-run)";
        return;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection_);
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup);
    // Steps to the screen number xcb_connect reported, stopping early if fewer roots exist.
    for (int i = 0; i < screenNumber && screen.rem; ++i)
        xcb_screen_next(&screen);
    root_ = screen.data->root;
    // Pixels are read as 32-bit 0x00RRGGBB words.
    bool words = false;
    // The last format of the root depth decides the result.
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format))
        if (format.data->depth == screen.data->root_depth)
            words = format.data->bits_per_pixel == 32;
    if (!words || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        error_ = "the screen is not 32 bits per pixel, least significant byte first";
}

ScreenSampler::~ScreenSampler()
{
    if (running_)
        stop();
    xcb_disconnect(connection_);
}

std::vector<std::uint32_t> ScreenSampler::grab(QRect place)
{
    std::vector<std::uint32_t> pixels;
    const xcb_get_image_cookie_t cookie = xcb_get_image(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<std::int16_t>(place.x()),
        static_cast<std::int16_t>(place.y()), static_cast<std::uint16_t>(place.width()),
        static_cast<std::uint16_t>(place.height()), ~0u);
    // A failed request leaves the vector empty, which run reads as a hidden bar, or as no matching
    // pixels for the ghost check.
    xcb_get_image_reply_t *reply = xcb_get_image_reply(connection_, cookie, nullptr);
    if (!reply)
        return pixels;
    const int bytes = xcb_get_image_data_length(reply);
    pixels.resize(static_cast<std::size_t>(bytes) / 4);
    std::memcpy(pixels.data(), xcb_get_image_data(reply), pixels.size() * 4);
    std::free(reply);
    // Clears the top byte so that only RGB values are compared.
    for (std::uint32_t &pixel : pixels)
        pixel &= 0xffffff;
    return pixels;
}

void ScreenSampler::remember(QRect place)
{
    std::vector<std::uint32_t> picture = grab(place);
    const std::lock_guard<std::mutex> hold(lock_);
    place_ = place;
    remembered_ = std::move(picture);
}

void ScreenSampler::start()
{
    frames_.clear();
    running_ = true;
    thread_ = std::thread([this] { run(); });
}

std::vector<ScreenSampler::Frame> ScreenSampler::stop()
{
    // Lets run leave its loop after its current sleep.
    running_ = false;
    if (thread_.joinable())
        thread_.join();
    // Only run writes frames_, and that thread has been joined, so the move is not racing it.
    return std::move(frames_);
}

void ScreenSampler::run()
{
    std::vector<std::uint32_t> previousBar;
    auto next = std::chrono::steady_clock::now();
    while (running_) {
        Frame frame;
        frame.ns = now();
        std::vector<std::uint32_t> bar = grab(bar_);
        const auto width = static_cast<std::size_t>(bar_.width());
        // The top row but its last pixel, where the bevel's light right edge begins.
        frame.barShown = width > 1 && bar.size() >= width;
        // With a width of 100, pixels 0 to 98 must equal the bevel, and pixel 99 is skipped.
        for (std::size_t x = 0; frame.barShown && x + 1 < width; ++x)
            frame.barShown = bar[x] == bevel_;
        frame.barChanged = frame.barShown && !previousBar.empty() && bar != previousBar;
        // Cleared when the bar is hidden, so the first frame after it reappears never counts as
        // changed.
        previousBar = frame.barShown ? std::move(bar) : std::vector<std::uint32_t>();

        QRect place;
        std::vector<std::uint32_t> remembered;
        {
            const std::lock_guard<std::mutex> hold(lock_);
            place = place_;
            // Copied under the lock so that the slow grab runs without holding it.
            remembered = remembered_;
        }
        if (!remembered.empty()) {
            const std::vector<std::uint32_t> seen = grab(place);
            std::size_t same = 0;
            for (std::size_t i = 0; i < seen.size() && i < remembered.size(); ++i)
                same += seen[i] == remembered[i];
            // With 10,000 remembered pixels, the frame is a ghost when at least 9,800 match.
            // Pixels missing from a shorter grab count as different.
            frame.ghost =
                static_cast<double>(same) >= ghostShare * static_cast<double>(remembered.size());
        }
        frames_.push_back(frame);
        // Deadlines advance from the previous deadline, not from now. A grab that overruns makes
        // sleep_until return at once, and later frames catch up to the cadence.
        next += std::chrono::milliseconds(intervalMs_);
        std::this_thread::sleep_until(next);
    }
}
