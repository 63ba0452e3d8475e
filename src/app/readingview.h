#pragma once

#include <vector>

#include <QFont>
#include <QObject>

namespace tl::app {

class SectionPane;

// How the text panes show a section: the text size and whether hard-wrapped lines are joined.
// Both are display only; the panes' text, positions and copies stay the document's.
class ReadingView final : public QObject {
    Q_OBJECT
public:
    // Steps of one point each, from the panes' normal font size.
    static constexpr int minTextSize = -6;
    static constexpr int maxTextSize = 40;
    // No step makes the text smaller than this.
    static constexpr qreal smallestPoints = 4;

    ReadingView(std::vector<SectionPane *> panes, QObject *parent = nullptr);

    int textSize() const { return textSize_; }
    // Clamped to what the panes can show.
    void setTextSize(int steps);
    void larger() { setTextSize(textSize_ + 1); }
    void smaller() { setTextSize(textSize_ - 1); }
    void normalSize() { setTextSize(0); }

    bool joinLines() const { return joinLines_; }
    void setJoinLines(bool join);

signals:
    // The text size or the joining changed.
    void changed();

private:
    std::vector<SectionPane *> panes_;
    QFont normalFont_;
    int textSize_ = 0;
    bool joinLines_ = false;
};

} // namespace tl::app
