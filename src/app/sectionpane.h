#pragma once

#include <string_view>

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

protected:
    QMimeData *createMimeDataFromSelection() const override;

private:
    static constexpr std::size_t firstSliceBytes = 1 << 20;
    static constexpr std::size_t sliceBytes = 2 << 20;
    // The state of a paragraph that goes on with the line of the one before it.
    static constexpr int continuesLine = 1;

    void fillSlice();
    void stopFilling();
    void markSoftBreaks(int at, const std::vector<qsizetype> &softBreaks);
    void documentChanged();

    PaneTextSlices slices_;
    QTimer *fillTimer_ = nullptr;
    bool ownChange_ = false;
};

} // namespace tl::app
