#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <QAbstractListModel>

class QFont;

namespace tl::reader {
class DocumentFind;
class ReaderState;
} // namespace tl::reader

namespace tl::app {

// The contents of the open document as a flat list: each row reads its title straight from
// the reader state, so a million entries cost no item object each. The list is empty until
// it is told to show the state's entries, and must be emptied before the state opens or
// resets, which ends the titles it reads.
//
// A find may show its hits beside the titles and narrow the list to some entries; rows and
// entries are then no longer the same, and a view asks for the entry of its row.
class ContentsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ContentsModel(const reader::ReaderState &state, QObject *parent = nullptr);

    // Shows the entries of the state's document, in one batch.
    void showContents();
    // Empties the list in one batch.
    void clear();

    int count() const { return rows_; }

    // Shows only `entries` (in order), or every entry when null, in one batch. The list reads
    // them until it is told otherwise or emptied.
    void showOnly(const std::vector<std::uint32_t> *entries);
    bool narrowed() const { return only_ != nullptr; }
    std::size_t entryAt(int row) const;
    // The row of an entry, or -1 when the list does not show it.
    int rowOf(std::size_t entry) const;
    // The first row whose entry is `entry` or a later one; count() when there is none.
    int firstRowFrom(std::size_t entry) const;

    // The hits of `find` in each entry, given as HitCountRole where there are any, or none
    // when null. The list reads them until it is told otherwise or emptied.
    void showHits(const reader::DocumentFind *find);
    static constexpr int HitCountRole = Qt::UserRole + 1;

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

signals:
    // The list took the entries of another document, or none: not a narrowing.
    void contentsChanged();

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
    const std::vector<std::uint32_t> *only_ = nullptr;
    const reader::DocumentFind *hits_ = nullptr;
};

} // namespace tl::app
