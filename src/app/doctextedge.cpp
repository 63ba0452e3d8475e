#include "app/doctextedge.h"

#include <algorithm>

#include <QString>

namespace tl::app {

namespace {

bool continuesCharacter(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// A soft break may go before `c` when no space came for this many characters past the limit.
constexpr qsizetype spaceSearchChars = 256;

} // namespace

QString documentText(std::string_view bytes, reader::TextEncoding encoding)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    switch (encoding) {
    case reader::TextEncoding::Utf8:
        return QString::fromUtf8(bytes.data(), size);
    case reader::TextEncoding::Latin1:
        break;
    }
    return QString::fromLatin1(bytes.data(), size);
}

std::size_t leadingCharsBytes(std::string_view bytes, reader::TextEncoding encoding,
                              std::size_t chars)
{
    if (encoding != reader::TextEncoding::Utf8 || bytes.size() <= chars)
        return std::min(bytes.size(), chars);
    // Each character but the first starts at a byte that does not continue another.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (continuesCharacter(bytes[i]))
            continue;
        if (seen == chars)
            return i;
        ++seen;
    }
    return bytes.size();
}

PaneTextSlices::PaneTextSlices(std::string_view bytes, reader::TextEncoding encoding)
    : rest_(bytes), encoding_(encoding)
{
}

QString PaneTextSlices::next(std::size_t bytes, std::vector<qsizetype> &softBreaks)
{
    std::size_t cut = std::min(bytes, rest_.size());
    if (cut > 0 && cut < rest_.size()) {
        std::size_t back = cut;
        const bool utf8 = encoding_ == reader::TextEncoding::Utf8;
        while (utf8 && back > 0 && cut - back < 3 && continuesCharacter(rest_[back]))
            --back;
        if (back > 0)
            cut = back;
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
