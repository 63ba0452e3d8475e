/*
 * Turns document bytes into Qt text in the encoding the reader uses, for the screen, for text
 * panes and for copying. documentText decodes a whole run of bytes: UTF-8 and Latin-1 through Qt,
 * any other encoding through the reader's decoder into a buffer sized by the byte count.
 * PaneTextSlices keeps the bytes not sliced yet together with the state of the current line and
 * the break counters, so each call to next continues where the previous slice stopped; slices must
 * be taken in order from one object. copiedText and toCopiedText give the "\n"-separated plain
 * text a pane copies out.
 */
#include "app/doctextedge.h"

#include <algorithm>

#include <QString>

#include "reader/codec.h"

namespace tl::app {

namespace {

// A soft break may go before `c` when no space came for this many characters past the limit.
constexpr qsizetype spaceSearchChars = 256;

// How far into a line a list mark ("(12) ") is looked for.
constexpr qsizetype listMarkChars = 8;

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
    // decodeText's result is the number of UTF-16 units written, so truncating to it drops the
    // unused tail of the buffer.
    text.truncate(static_cast<qsizetype>(
        reader::decodeText(bytes, encoding, reinterpret_cast<char16_t *>(text.data()))));
    return text;
}

std::size_t leadingCharsBytes(std::string_view bytes, reader::TextEncoding encoding,
                              std::size_t chars)
{
    return reader::charactersBytes(bytes, encoding, chars);
}

PaneTextSlices::PaneTextSlices(std::string_view bytes, reader::TextEncoding encoding, Lines lines)
    : rest_(bytes), encoding_(encoding), join_(lines == Lines::Joined)
{
}

QString PaneTextSlices::next(std::size_t bytes, std::vector<qsizetype> &softBreaks)
{
    std::vector<qsizetype> joinedBreaks;
    return next(bytes, softBreaks, joinedBreaks);
}

// Whether the line that starts at `p` keeps the break in front of it: it is blank, indented
// or a list item ("- ", "* ", "+ ", a bullet, "12. ", "b) ", "(3) "), or the text ends there.
bool PaneTextSlices::keepsBreakBefore(const QChar *p, const QChar *end) const
{
    QString ahead(p, std::min<qsizetype>(end - p, listMarkChars));
    // Fewer than listMarkChars characters are left in this slice, so the next unsliced bytes are
    // decoded too; a list mark cut between two slices is then still seen. listMarkChars * 4 bytes
    // leaves room for four bytes per character.
    if (ahead.size() < listMarkChars && !rest_.empty())
        ahead += documentText(rest_.substr(0, listMarkChars * 4), encoding_);
    // Nothing follows: the text ends here, so the break is kept.
    if (ahead.isEmpty())
        return true;
    const auto spaceAt = [&](qsizetype i) { return i < ahead.size() && ahead[i].isSpace(); };
    const QChar first = ahead[0];
    if (first == u'\r' || first == u'\n' || first.isSpace())
        return true;
    if (spaceAt(1) && (first == u'-' || first == u'*' || first == u'+' || first == QChar(0x2022) ||
                       first == QChar(0x2013)))
        return true;
    // A number of up to three digits, or one letter, then "." or ")".
    const qsizetype from = first == u'(' ? 1 : 0;
    qsizetype i = from;
    while (i < ahead.size() && i - from < 3 && ahead[i].isDigit())
        ++i;
    if (i == from && i < ahead.size() && ahead[i].isLetter())
        ++i;
    if (i == from || i >= ahead.size())
        return false;
    const bool closes = ahead[i] == u')' || (from == 0 && ahead[i] == u'.');
    return closes && spaceAt(i + 1);
}

QString PaneTextSlices::next(std::size_t bytes, std::vector<qsizetype> &softBreaks,
                             std::vector<qsizetype> &joinedBreaks)
{
    std::size_t cut = std::min(bytes, rest_.size());
    // The cut moves back to the start of the character it falls in, and forward past an LF whose
    // CR ends the slice, so a CR LF stays one break. With bytes 10, a CR at 9 and an LF at 10 give
    // a cut of 11. When the character start found is 0, the first cut stays, so the slice is never
    // empty.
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
    // One soft break can come per longLineChars characters, plus one for a count carried over from
    // the last slice. 40000 characters get 40003 slots; truncate later trims them to what was
    // written.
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
            // Joining needs joined mode, a line that is not the first, has text and is not
            // indented, and a next line that keepsBreakBefore does not keep.
            const bool joins =
                join_ && !firstLine_ && lineHasText_ && !lineIndented_ && !keepsBreakBefore(p, end);
            firstLine_ = false;
            lineStart_ = true;
            lineHasText_ = false;
            lineIndented_ = false;
            if (joins) {
                joinedBreaks.push_back(w - first);
                *w++ = u' ';
                ++sinceParagraph_;
                ++sinceBreak_;
                afterSpace_ = true;
                continue;
            }
            // A real break is a paragraph separator only once paragraphChars characters have
            // passed since the last one; joined spaces count toward that total too.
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
        // A soft break goes before the character that follows a space. When no space comes within
        // spaceSearchChars more, it goes before any character that is not a low surrogate or a
        // combining mark, so that neither a surrogate pair nor a mark is parted from its base. A
        // 20000-character line without spaces breaks before character 16640.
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
        // Only a line's first character decides whether the line is indented.
        if (lineStart_)
            lineIndented_ = c.isSpace();
        lineStart_ = false;
        lineHasText_ = lineHasText_ || !c.isSpace();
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

// CR LF and a lone CR each become one "\n", in place: each step reads at least one character and
// writes exactly one, so the write pointer never passes the read pointer.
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
