#pragma once

#include <string_view>
#include <vector>

#include <QAbstractListModel>

#include "reader/scan.h"

class QFont;

namespace tl::app {

// The contents of the open document as a flat list: each row reads its title straight from
// the document text, so a million entries cost no item object each.
class ContentsModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit ContentsModel(QObject *parent = nullptr);

    // Shows `titles`, views into `text` (which must outlive them), in one batch.
    void setContents(std::string_view text, std::vector<reader::Title> titles, bool utf8);
    // Empties the list in one batch and gives its memory back.
    void clear();

    int count() const { return static_cast<int>(titles_.size()); }
    std::string_view titleBytes(int row) const;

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
    ShownTitle shownTitle(int row) const;
    QString shownText(int row) const;

    std::string_view text_;
    std::vector<reader::Title> titles_;
    bool utf8_ = true;
};

} // namespace tl::app
