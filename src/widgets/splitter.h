#pragma once

#include <QSplitter>

class QWidget;

namespace tl::widgets {

// How wide the left pane of a window's splitter starts.
inline constexpr int leftPaneWidth = 185;

// The splitter of the program's windows. Dragging its handle shows a tracking line and moves
// nothing; the panes take their new widths when the button is released, within the panes'
// least widths. Escape during the drag cancels it.
class Splitter final : public QSplitter {
    Q_OBJECT
public:
    explicit Splitter(QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;

private:
    class Handle;

    void showTrackingLine(int position);
    void hideTrackingLine();
};

// The 3-pixel vertical splitter of the program's windows: the left pane keeps at least 30
// pixels and leaves at least 30 for the right one; the left pane starts `leftWidth` wide.
QSplitter *makeSplitter(QWidget *left, QWidget *right, int leftWidth, QWidget *parent = nullptr);

} // namespace tl::widgets
