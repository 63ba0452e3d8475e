#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <QPlainTextEdit>

#include "app/doctextedge.h"

class QTimer;

namespace tl::app {

// A text pane for a document section. The first megabyte shows at once and the rest follows in
// slices from the event loop, so that a section of hundreds of megabytes can be read, scrolled
// and copied while it fills. A very long line shows divided into paragraphs (see
// PaneTextSlices); a copy gives the text back without those breaks, whole up to the section's
// end when the selection reaches the end of what has been filled so far. Lines it shows
// joined (see PaneTextSlices) are copied with their line breaks.
//
// A place in the text is counted in characters of the text as a copy gives it back, so it
// stays the same whether lines are joined or not.
class SectionPane final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SectionPane(QWidget *parent = nullptr);

    // Shows `bytes`, kept until the pane is emptied or shows other bytes: while it fills, the
    // pane reads the rest from them. Emptying the pane in any way (clear(), setPlainText())
    // ends its filling and lets go of them.
    void showText(std::string bytes, reader::TextEncoding encoding);

    // Whether part of the text is still to come.
    bool filling() const;

    // Shows the text again with its hard-wrapped lines joined, or as they are, at the same
    // place. Text typed into the pane is given up then.
    void setJoinLines(bool join);
    bool joinLines() const { return join_; }

    // The place at the start of the top line shown.
    qint64 topPlace() const;
    // Scrolls the line holding `place` to the top, once the text has been filled that far;
    // a place past the end goes to the end. The line stays at the top while the pane lays
    // its text out, until the user scrolls.
    void scrollToPlace(qint64 place);

    // Selects what bytes [from, to) of those shown show as, and brings it into view; when the
    // pane has not filled that far yet, as soon as it has. Nothing when it shows no bytes.
    void selectBytes(std::size_t from, std::size_t to);
    // Whether the pane no longer shows the bytes as they are: the user has typed into it.
    bool edited() const { return edited_; }

signals:
    // Ctrl with the mouse wheel: one step larger (above 0) or smaller.
    void zoomRequested(int steps);

protected:
    QMimeData *createMimeDataFromSelection() const override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void showShown();
    static constexpr std::size_t firstSliceBytes = 1 << 20;
    static constexpr std::size_t sliceBytes = 2 << 20;
    // The state of a paragraph that goes on with the line of the one before it.
    static constexpr int continuesLine = 1;

    // Where the slicing stood before each slice: the bytes before it and its place in the
    // pane, so that a place in the bytes can be found in the pane by slicing again from there.
    struct Checkpoint {
        std::size_t bytes = 0;
        int position = 0;
        PaneTextSlices slices;
    };

    void fillSlice();
    void stopFilling();
    std::size_t filledBytes() const;
    int positionOf(std::size_t byte) const;
    void select(std::size_t from, std::size_t to);
    void markSoftBreaks(int at, const std::vector<qsizetype> &softBreaks);
    void addJoinedBreaks(int at, const std::vector<qsizetype> &joinedBreaks);
    void documentChanged(int position, int removed, int added);
    // Where `place` is in the pane; -1 when it has not been filled that far yet.
    int panePosition(qint64 place) const;
    void scrollToPanePosition(int position);
    void keepAnchorOnTop();
    void dropAnchor();

    PaneTextSlices slices_;
    QTimer *fillTimer_ = nullptr;
    bool ownChange_ = false;
    bool join_ = false;
    bool shown_ = false; // the pane shows shownBytes_ (maybe edited)
    std::string shownBytes_;
    reader::TextEncoding shownEncoding_ = reader::TextEncoding::Utf8;
    std::vector<int> joinedBreaks_; // pane positions of the spaces that stand for line breaks
    qint64 pendingPlace_ = -1;      // to scroll to once filled that far
    // The place scrolled to by code, and where it is in the pane: a plain-text pane counts
    // its scroll bar in lines laid out so far, so the line shown at the top moves while the
    // text is laid out until it is put back.
    qint64 anchorPlace_ = -1;
    int anchorPosition_ = -1;
    bool anchorCheckQueued_ = false;
    int wheelZoom_ = 0; // wheel turns not yet a whole zoom step
    bool edited_ = false;
    std::vector<Checkpoint> checkpoints_;
    std::optional<std::pair<std::size_t, std::size_t>> pendingSelection_;
};

} // namespace tl::app
