#pragma once

class QSplitter;
class QWidget;

namespace tl::widgets {

// How wide the left pane of a window's splitter starts.
inline constexpr int leftPaneWidth = 185;

// The 3-pixel vertical splitter of the program's windows: the left pane keeps at least 30
// pixels and leaves at least 30 for the right one; the left pane starts `leftWidth` wide.
QSplitter *makeSplitter(QWidget *left, QWidget *right, int leftWidth, QWidget *parent = nullptr);

} // namespace tl::widgets
