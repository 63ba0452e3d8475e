#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <QPlainTextEdit>

#include "app/doctextedge.h"

class QTimer;

namespace tl::app {

// A text pane for a document section. The first megabyte shows at once and the rest follows in
// slices from the event loop, so that a section of hundreds of megabytes can be read, scrolled
// and copied while it fills. A very long line shows divided into paragraphs (see
// PaneTextSlices); a copy gives the text back without those breaks, whole up to the section's
// end when the selection reaches the end of what has been filled so far.
class SectionPane final : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SectionPane(QWidget *parent = nullptr);

    // Shows `bytes`, which must stay alive until the pane is emptied or shows other bytes:
    // while it fills, the pane reads the rest from them. Emptying the pane in any way
    // (clear(), setPlainText()) ends its filling and lets go of them.
    void showText(std::string_view bytes, reader::TextEncoding encoding);

    // Whether part of the text is still to come.
    bool filling() const;

    // Selects what bytes [from, to) of those shown show as, and brings it into view; when the
    // pane has not filled that far yet, as soon as it has. Nothing when it shows no bytes.
    void selectBytes(std::size_t from, std::size_t to);
    // Whether the pane no longer shows the bytes as they are: the user has typed into it.
    bool edited() const { return edited_; }

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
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
    void documentChanged();

    PaneTextSlices slices_;
    QTimer *fillTimer_ = nullptr;
    bool ownChange_ = false;
    bool edited_ = false;
    std::string_view shown_; // the bytes shown, empty when none
    std::vector<Checkpoint> checkpoints_;
    std::optional<std::pair<std::size_t, std::size_t>> pendingSelection_;
};

} // namespace tl::app
