#pragma once

#include <cstddef>
#include <optional>

#include <QDialog>

#include "reader/titlefilter.h"

class QLabel;
class QLineEdit;
class QListView;

namespace tl::reader {
class ReaderState;
}

namespace tl::app {

class ContentsModel;

// Goes to a heading by typing part of its title: the list of titles narrows as the user
// types (case ignored, anywhere in the title), Up and Down pick among them, and Enter (or a
// double click) chooses one; Escape leaves without.
class TGoToHeading final : public QDialog {
    Q_OBJECT
public:
    TGoToHeading(const reader::ReaderState &state, QWidget *parent = nullptr);

    // Shows the window modally over the open document's contents; the entry chosen, or
    // nothing.
    std::optional<std::size_t> ask();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void narrow(const QString &typed);
    void choose();

    const reader::ReaderState &state_;
    ContentsModel *contents_ = nullptr;
    std::optional<reader::TitleFilter> filter_;
    std::optional<std::size_t> chosen_;

    QLineEdit *filterText_ = nullptr;
    QListView *headings_ = nullptr;
    QLabel *kept_ = nullptr;
};

} // namespace tl::app
