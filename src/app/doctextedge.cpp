#include "app/doctextedge.h"

#include <algorithm>

#include <QString>

#include "reader/codec.h"

namespace tl::app {

namespace {

// A soft break may go before `c` when no space came for this many characters past the limit.
constexpr qsizetype spaceSearchChars = 256;

} // namespace

QString documentText(std::string_view bytes, reader::TextEncoding encoding)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    if (encoding == reader::TextEncoding::Utf8)
        return QString::fromUtf8(bytes.data(), size);
    if (encoding == reader::TextEncoding::Latin1 || encoding == reader::TextEncoding::Iso8859_1)
        return QString::fromLatin1(bytes.data(), size);
    // No other encoding has more characters than bytes.
    QString text(size, Qt::Uninitialized);
    text.truncate(static_cast<qsizetype>(
        reader::decodeText(bytes, encoding, reinterpret_cast<char16_t *>(text.data()))));
    return text;
}

std::size_t leadingCharsBytes(std::string_view bytes, reader::TextEncoding encoding,
                              std::size_t chars)
{
    return reader::charactersBytes(bytes, encoding, chars);
}

PaneTextSlices::PaneTextSlices(std::string_view bytes, reader::TextEncoding encoding)
    : rest_(bytes), encoding_(encoding)
{
}

QString PaneTextSlices::next(std::size_t bytes, std::vector<qsizetype> &softBreaks)
{
    std::size_t cut = std::min(bytes, rest_.size());
    if (cut > 0 && cut < rest_.size()) {
        const std::size_t start = reader::characterStart(rest_, cut, encoding_);
        if (start > 0)
            cut = start;
        if (rest_[cut - 1] == '\r' && rest_[cut] == '\n')
            ++cut;
    }
    const QString in = documentText(rest_.substr(0, cut), encoding_);
    rest_.remove_prefix(cut);

    // Line breaks only shrink the text; each soft break adds one character.
    QString out;
    out.resize(in.size() + in.size() / longLineChars + 1);
    QChar *const first = out.data();
    QChar *w = first;
    const QChar *p = in.constData();
    const QChar *const end = p + in.size();
    while (p < end) {
        const QChar c = *p++;
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && p < end && *p == u'\n')
                ++p;
            if (sinceParagraph_ >= paragraphChars) {
                *w++ = QChar::ParagraphSeparator;
                sinceParagraph_ = 0;
            } else {
                *w++ = QChar::LineSeparator;
            }
            sinceBreak_ = 0;
            afterSpace_ = false;
            continue;
        }
        if (sinceBreak_ >= longLineChars &&
            (afterSpace_ || (sinceBreak_ >= longLineChars + spaceSearchChars &&
                             !c.isLowSurrogate() && !c.isMark()))) {
            softBreaks.push_back(w - first);
            *w++ = QChar::ParagraphSeparator;
            sinceParagraph_ = 0;
            sinceBreak_ = 0;
        }
        *w++ = c;
        ++sinceParagraph_;
        ++sinceBreak_;
        afterSpace_ = c == u' ';
    }
    out.truncate(w - first);
    return out;
}

void toCopiedText(QString &text)
{
    for (QChar &c : text) {
        switch (c.unicode()) {
        case QChar::LineSeparator:
        case QChar::ParagraphSeparator:
        case 0xFDD0: // what a text document keeps for the beginning and end of a frame
        case 0xFDD1:
            c = u'\n';
            break;
        case QChar::Nbsp:
            c = u' ';
            break;
        default:
            break;
        }
    }
}

QString copiedText(std::string_view bytes, reader::TextEncoding encoding)
{
    QString text = documentText(bytes, encoding);
    QChar *out = text.data();
    const QChar *in = out;
    const QChar *const end = in + text.size();
    while (in < end) {
        const QChar c = *in++;
        if (c == u'\r' && in < end && *in == u'\n')
            ++in;
        *out++ = c == u'\r' ? QChar(u'\n') : c;
    }
    text.truncate(out - text.constData());
    toCopiedText(text);
    return text;
}

} // namespace tl::app
