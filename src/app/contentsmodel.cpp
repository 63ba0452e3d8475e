#include "app/contentsmodel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <QFontMetricsF>

#include "app/doctextedge.h"
#include "reader/documentfind.h"
#include "reader/encoding.h"
#include "reader/state.h"

namespace tl::app {

namespace {

// Advances in 1/64 pixel, summed in integers.
constexpr double unit = 64.0;

constexpr QChar ellipsis(0x2026);

class AdvanceTable {
public:
    AdvanceTable(const QFont &font, reader::TextEncoding encoding)
        : metrics_(font), encoding_(encoding), multiByte_(reader::isMultiByte(encoding))
    {
        for (int byte = 0; byte < 256; ++byte) {
            const char c = static_cast<char>(byte);
            const bool single = !multiByte_ || byte < 0x80;
            table_[byte] = single ? scaled(documentText({&c, 1}, encoding)) : 0;
        }
    }

    // The widest advance a single byte can add: no title is wider than its length times this.
    std::int32_t widestPerByte() const
    {
        std::int32_t widest = 0;
        for (std::int32_t advance : table_)
            widest = std::max(widest, advance);
        return widest;
    }

    std::int32_t ellipsisWidth() const { return scaled(QString(ellipsis)); }

    std::int64_t width(std::string_view bytes)
    {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        const std::size_t size = bytes.size();
        // Every byte through the table first, four sums at a time; a title with bytes
        // above 127 in a document of several bytes per character is summed again character
        // by character.
        std::int64_t sums[4] = {0, 0, 0, 0};
        unsigned high = 0;
        std::size_t i = 0;
        for (; i + 4 <= size; i += 4) {
            sums[0] += table_[p[i]];
            sums[1] += table_[p[i + 1]];
            sums[2] += table_[p[i + 2]];
            sums[3] += table_[p[i + 3]];
            high |= p[i] | p[i + 1] | p[i + 2] | p[i + 3];
        }
        for (; i < size; ++i) {
            sums[0] += table_[p[i]];
            high |= p[i];
        }
        if (!multiByte_ || high < 0x80)
            return sums[0] + sums[1] + sums[2] + sums[3];
        if (encoding_ != reader::TextEncoding::Utf8)
            return decodedWidth(bytes);
        return characterWidth(p, size);
    }

private:
    // A title of a CJK code page, decoded whole.
    std::int64_t decodedWidth(std::string_view bytes)
    {
        std::int64_t sum = 0;
        for (const char32_t code : documentText(bytes, encoding_).toUcs4())
            sum += code < 0x80 ? table_[code] : wide(code);
        return sum;
    }

    std::int64_t characterWidth(const unsigned char *p, std::size_t size)
    {
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char c = p[i];
            if (c < 0x80) {
                sum += table_[c];
                continue;
            }
            // A multi-byte character; a broken one (cut at the title's edge) counts as a
            // replacement mark.
            char32_t code = 0xFFFD;
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (length > 1 && i + length <= size) {
                code = c & (0x7F >> length);
                for (std::size_t k = 1; k < length; ++k)
                    code = (code << 6) | (p[i + k] & 0x3F);
            } else {
                length = 1;
            }
            sum += wide(code);
            i += length - 1;
        }
        return sum;
    }

    std::int32_t scaled(const QString &text) const
    {
        return static_cast<std::int32_t>(std::lround(metrics_.horizontalAdvance(text) * unit));
    }

    std::int32_t wide(char32_t code)
    {
        auto found = wide_.find(code);
        if (found != wide_.end())
            return found->second;
        const std::int32_t advance = scaled(QString::fromUcs4(&code, 1));
        wide_.emplace(code, advance);
        return advance;
    }

    QFontMetricsF metrics_;
    reader::TextEncoding encoding_;
    bool multiByte_;
    std::array<std::int32_t, 256> table_{};
    std::unordered_map<char32_t, std::int32_t> wide_;
};

} // namespace

ContentsModel::ContentsModel(const reader::ReaderState &state, QObject *parent)
    : QAbstractListModel(parent), state_(state)
{
}

void ContentsModel::showContents()
{
    beginResetModel();
    rows_ = static_cast<int>(state_.entries());
    only_ = nullptr;
    hits_ = nullptr;
    endResetModel();
    emit contentsChanged();
}

void ContentsModel::clear()
{
    beginResetModel();
    rows_ = 0;
    only_ = nullptr;
    hits_ = nullptr;
    endResetModel();
    emit contentsChanged();
}

void ContentsModel::showOnly(const std::vector<std::uint32_t> *entries)
{
    if (!entries && !only_)
        return;
    beginResetModel();
    only_ = entries;
    rows_ = static_cast<int>(entries ? entries->size() : state_.entries());
    endResetModel();
}

std::size_t ContentsModel::entryAt(int row) const
{
    return only_ ? (*only_)[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
}

int ContentsModel::rowOf(std::size_t entry) const
{
    const int row = firstRowFrom(entry);
    return row < rows_ && entryAt(row) == entry ? row : -1;
}

int ContentsModel::firstRowFrom(std::size_t entry) const
{
    if (!only_)
        return static_cast<int>(std::min(entry, static_cast<std::size_t>(rows_)));
    return static_cast<int>(std::lower_bound(only_->begin(), only_->end(), entry,
                                             [](std::uint32_t e, std::size_t x) { return e < x; }) -
                            only_->begin());
}

void ContentsModel::showHits(const reader::DocumentFind *find)
{
    if (find == hits_)
        return;
    hits_ = find;
    if (rows_ > 0)
        emit dataChanged(index(0), index(rows_ - 1), {HitCountRole});
}

std::string_view ContentsModel::titleBytes(int row) const
{
    return state_.title(entryAt(row));
}

ContentsModel::ShownTitle ContentsModel::shownTitle(int row) const
{
    const std::string_view bytes = titleBytes(row);
    const std::size_t shown = leadingCharsBytes(bytes, state_.encoding(), shownTitleChars);
    return {bytes.substr(0, shown), shown < bytes.size()};
}

QString ContentsModel::shownText(int row) const
{
    const ShownTitle title = shownTitle(row);
    QString text = documentText(title.bytes, state_.encoding());
    if (title.cut)
        text += ellipsis;
    return text;
}

int ContentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ContentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    if (role == HitCountRole) {
        const std::uint64_t hits = hits_ ? hits_->hitsIn(entryAt(index.row())) : 0;
        return hits > 0 ? QVariant(static_cast<qulonglong>(hits)) : QVariant();
    }
    // The tip shows a title the list is too narrow for in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return shownText(index.row());
}

Qt::ItemFlags ContentsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int ContentsModel::widestTitleWidth(const QFont &font) const
{
    if (rows_ == 0)
        return 0;
    AdvanceTable advances(font, state_.encoding());
    const std::int64_t perByte = advances.widestPerByte();
    const std::int64_t ellipsisWidth = advances.ellipsisWidth();
    // The lengths straight from the table of titles: this runs over every one of them.
    const std::vector<reader::Title> &titles = state_.titles();
    // Measured are the titles as shown; one of no more bytes than shown characters is whole.
    auto shownLength = [&](int row) {
        const std::size_t length = titles[entryAt(row)].length;
        return length <= shownTitleChars ? length : shownTitle(row).bytes.size();
    };
    auto shownWidth = [&](int row) {
        const ShownTitle title = shownTitle(row);
        return advances.width(title.bytes) + (title.cut ? ellipsisWidth : 0);
    };
    // Starting from the longest title lets the length test below pass over most others.
    int bestRow = 0;
    std::size_t longest = shownLength(0);
    for (int row = 1; row < count(); ++row) {
        const std::size_t length = shownLength(row);
        if (length > longest) {
            longest = length;
            bestRow = row;
        }
    }
    std::int64_t best = shownWidth(bestRow);
    for (int row = 0; row < count(); ++row) {
        const std::size_t length = shownLength(row);
        // Too short to beat the widest so far even in the widest letter. (A character of
        // several bytes is taken to be no wider than two of the widest single-byte letters.)
        const bool cut = length < titles[entryAt(row)].length;
        if (static_cast<std::int64_t>(length) * perByte + (cut ? ellipsisWidth : 0) <= best)
            continue;
        const std::int64_t width = shownWidth(row);
        if (width > best) {
            best = width;
            bestRow = row;
        }
    }
    // Kerning and shaping make the real width differ a little from the sum.
    const double exact = QFontMetricsF(font).horizontalAdvance(shownText(bestRow));
    return static_cast<int>(std::ceil(std::max(static_cast<double>(best) / unit, exact)));
}

} // namespace tl::app
