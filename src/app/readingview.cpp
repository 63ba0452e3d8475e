/*
 * Applies one text size and one choice of joined lines to every pane it was given, measured from
 * the first pane's font, and emits changed only when either one really changes.
 */
#include "app/readingview.h"

#include <algorithm>
#include <cmath>

#include "app/sectionpane.h"

namespace tl::app {

ReadingView::ReadingView(std::vector<SectionPane *> panes, QObject *parent)
    : QObject(parent), panes_(std::move(panes))
{
    if (!panes_.empty())
        normalFont_ = panes_.front()->font();
    for (SectionPane *pane : panes_)
        connect(pane, &SectionPane::zoomRequested, this,
                [this](int steps) { setTextSize(textSize_ + steps); });
}

void ReadingView::setTextSize(int steps)
{
    const qreal normal = normalFont_.pointSizeF();
    // A font set in pixels has no point size; it keeps its size then.
    const int smallest =
        normal > 0 ? -static_cast<int>(std::floor(normal - smallestPoints)) : minTextSize;
    // With a 9-point font the smallest step is -floor(9 - 4) = -5, so steps run from -5 to 40. A
    // font already under 4 points gets min(0, smallest) = 0 as its lowest step, so it never
    // shrinks.
    steps = std::clamp(steps, std::max(minTextSize, std::min(0, smallest)), maxTextSize);
    if (steps == textSize_)
        return;
    textSize_ = steps;
    QFont font = normalFont_;
    if (normal > 0)
        font.setPointSizeF(normal + textSize_);
    for (SectionPane *pane : panes_)
        pane->setFont(font);
    emit changed();
}

void ReadingView::setJoinLines(bool join)
{
    if (join == joinLines_)
        return;
    joinLines_ = join;
    for (SectionPane *pane : panes_)
        pane->setJoinLines(join);
    emit changed();
}

} // namespace tl::app
