#pragma once

#include <string_view>

#include <QAbstractListModel>

class QFont;

namespace tl::reader {
class ReaderState;
}

namespace tl::app {

// The contents of the open document as a flat list: each row reads its title straight from
// the reader state, so a million entries cost no item object each. The list is empty until
// it is told to show the state's entries, and must be emptied before the state opens or
// resets, which ends the titles it reads.
class ContentsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ContentsModel(const reader::ReaderState &state, QObject *parent = nullptr);

    // Shows the entries of the state's document, in one batch.
    void showContents();
    // Empties the list in one batch.
    void clear();

    int count() const { return rows_; }

    // A title shows no more than this many characters, and an ellipsis when it has more: a
    // heading line of megabytes would otherwise be converted and laid out whole for the list,
    // its tip and the drop-down's width.
    static constexpr std::size_t shownTitleChars = 400;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Width in pixels of the widest title in `font`. Sums a per-character advance table over
    // every title, then measures the widest one exactly.
    int widestTitleWidth(const QFont &font) const;

private:
    struct ShownTitle {
        std::string_view bytes;
        bool cut = false;
    };
    std::string_view titleBytes(int row) const;
    ShownTitle shownTitle(int row) const;
    QString shownText(int row) const;

    const reader::ReaderState &state_;
    int rows_ = 0;
};

} // namespace tl::app
