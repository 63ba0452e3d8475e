#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "reader/documentfind.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tl::reader {
class ReaderState;
}

namespace tl::app {

class HeadingNavigator;

// Finds in the whole open document, below the text: the number of hits, going from hit to hit
// across sections (the section holding one is shown and the hit selected), the hits of each
// section beside its contents entry, and a toggle that keeps only those entries in the list.
// Hidden until asked for; Escape hides it and takes the hits away from the list.
class FindBar final : public QWidget {
    Q_OBJECT
public:
    FindBar(const reader::ReaderState &state, HeadingNavigator *navigator,
            QWidget *parent = nullptr);

    // Shows the bar with the query selected, ready to be typed over.
    void start();
    // To the next (previous) hit, going round at the end; with no query yet, as start().
    void findNext();
    void findPrevious();
    void finish();

    // Documents larger than this are counted when Enter is pressed, not at every key.
    static constexpr std::size_t countAsTypedBytes = std::size_t{64} << 20;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void queryChanged();
    void count();
    void dropHits();
    void applyNarrowing();
    void go(bool forward);
    void showHit(const reader::DocumentFind::Found &found);
    void showCount();
    void contentsChanged();

    const reader::ReaderState &state_;
    HeadingNavigator *navigator_;
    std::optional<reader::DocumentFind> find_;
    std::optional<reader::DocumentFind::Found> at_;
    bool stale_ = false; // the query changed and is not counted yet
    QPointer<QWidget> focusBefore_;

    QLineEdit *findText_ = nullptr;
    QToolButton *previous_ = nullptr;
    QToolButton *next_ = nullptr;
    QLabel *hits_ = nullptr;
    QCheckBox *wholeWords_ = nullptr;
    QCheckBox *onlyWithHits_ = nullptr;
    QToolButton *close_ = nullptr;
};

} // namespace tl::app
