#include "app/doctextedge.h"

#include <algorithm>

#include <QString>

namespace tl {

QString documentText(std::string_view bytes, bool utf8)
{
    const auto size = static_cast<qsizetype>(bytes.size());
    return utf8 ? QString::fromUtf8(bytes.data(), size) : QString::fromLatin1(bytes.data(), size);
}

std::size_t leadingCharsBytes(std::string_view bytes, bool utf8, std::size_t chars)
{
    if (!utf8 || bytes.size() <= chars)
        return std::min(bytes.size(), chars);
    // Each character but the first starts at a byte that does not continue another.
    std::size_t seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80)
            continue;
        if (seen == chars)
            return i;
        ++seen;
    }
    return bytes.size();
}

QString paneText(std::string_view bytes, bool utf8)
{
    constexpr qsizetype paragraphChars = 2048;
    QString text = documentText(bytes, utf8);
    QChar *out = text.data();
    const QChar *in = out;
    const QChar *const end = in + text.size();
    qsizetype sinceParagraph = 0;
    while (in < end) {
        const QChar c = *in++;
        if (c != u'\r' && c != u'\n') {
            *out++ = c;
            ++sinceParagraph;
            continue;
        }
        if (c == u'\r' && in < end && *in == u'\n')
            ++in;
        if (sinceParagraph >= paragraphChars) {
            *out++ = QChar::ParagraphSeparator;
            sinceParagraph = 0;
        } else {
            *out++ = QChar::LineSeparator;
        }
    }
    text.truncate(out - text.constData());
    return text;
}

} // namespace tl
