#include "app/contentsmodel.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include <QFontMetricsF>

#include "app/doctextedge.h"

namespace tl {

namespace {

// Advances in 1/64 pixel, summed in integers.
constexpr double unit = 64.0;

class AdvanceTable {
public:
    AdvanceTable(const QFont &font, bool utf8) : metrics_(font), utf8_(utf8)
    {
        for (int byte = 0; byte < 256; ++byte) {
            const bool single = !utf8_ || byte < 0x80;
            table_[byte] = single ? scaled(QString(QChar(byte))) : 0;
        }
    }

    std::int64_t width(std::string_view bytes)
    {
        std::int64_t sum = 0;
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
        const std::size_t size = bytes.size();
        for (std::size_t i = 0; i < size; ++i) {
            const unsigned char c = p[i];
            if (c < 0x80 || !utf8_) {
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

private:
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
    bool utf8_;
    std::array<std::int32_t, 256> table_{};
    std::unordered_map<char32_t, std::int32_t> wide_;
};

} // namespace

ContentsModel::ContentsModel(QObject *parent) : QAbstractListModel(parent) {}

void ContentsModel::setContents(std::string_view text, std::vector<Title> titles, bool utf8)
{
    beginResetModel();
    text_ = text;
    titles_ = std::move(titles);
    utf8_ = utf8;
    endResetModel();
}

void ContentsModel::clear()
{
    beginResetModel();
    text_ = {};
    titles_ = {};
    endResetModel();
}

std::string_view ContentsModel::titleBytes(int row) const
{
    return titleText(text_, titles_[static_cast<std::size_t>(row)]);
}

int ContentsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ContentsModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= count())
        return {};
    return documentText(titleBytes(index.row()), utf8_);
}

Qt::ItemFlags ContentsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

int ContentsModel::widestTitleWidth(const QFont &font) const
{
    if (titles_.empty())
        return 0;
    AdvanceTable advances(font, utf8_);
    std::int64_t best = -1;
    int bestRow = 0;
    for (int row = 0; row < count(); ++row) {
        const std::int64_t width = advances.width(titleBytes(row));
        if (width > best) {
            best = width;
            bestRow = row;
        }
    }
    // Kerning and shaping make the real width differ a little from the sum.
    const double exact =
        QFontMetricsF(font).horizontalAdvance(documentText(titleBytes(bestRow), utf8_));
    return static_cast<int>(std::ceil(std::max(static_cast<double>(best) / unit, exact)));
}

} // namespace tl
