#include "app/openprogress.h"

#include <algorithm>
#include <cstdint>

#include <QLayout>
#include <QWidget>

#include "app/gradprogress.h"
#include "app/openguard.h"
#include "reader/state.h"

namespace tl::app {

namespace {

// The bar through one open. It shows at the first word of progress, reading or scan, and
// stands still rather than going back.
class BarProgress final : public reader::ProgressSink, public reader::ReadingProgress {
public:
    BarProgress(TGradProgress *bar, OpenGuard &guard) : bar_(bar), guard_(guard) {}

    void read(std::uint64_t bytes, std::uint64_t fileSize) override
    {
        // The scan's own position never passes 99 either; 100 is set once the open is done.
        const std::uint64_t share =
            fileSize > 0 ? std::min<std::uint64_t>(bytes / (fileSize / 100 + 1), 99) : 0;
        guard_.poll(moveTo(static_cast<int>(share)));
    }

    void begin() override
    {
        scanPosition_ = 0;
        moveTo(scanPosition_);
    }
    void advance() override { moveTo(++scanPosition_); }

private:
    // True when the bar moved.
    bool moveTo(int position)
    {
        if (!shown_) {
            shown_ = true;
            // Hidden, it takes the position without painting. Shown, the layout makes room
            // for it, and it paints once with the rest of the window when the events run.
            bar_->setPosition(position);
            bar_->show();
            if (QLayout *layout = bar_->parentWidget()->layout())
                layout->activate();
            guard_.runEvents();
            return false;
        }
        if (position <= bar_->position())
            return false;
        bar_->setPosition(position);
        return true;
    }

    TGradProgress *bar_;
    OpenGuard &guard_;
    bool shown_ = false;
    int scanPosition_ = 0;
};

} // namespace

bool openShowingProgress(reader::ReaderState &state, const std::string &key,
                         const std::string &path, std::optional<reader::TextEncoding> chosen,
                         QWidget *window, TGradProgress *bar)
{
    OpenGuard guard;
    window->repaint();
    guard.runEvents();
    BarProgress progress(bar, guard);
    try {
        state.open(key, path, progress, chosen, &progress);
    } catch (const OpenGuard::Stopped &) {
        bar->hide();
        return false;
    } catch (...) {
        bar->hide();
        throw;
    }
    return true;
}

} // namespace tl::app
