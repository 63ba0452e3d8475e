#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <QtGlobal>

#include "reader/encoding.h"

class QChar;
class QString;

namespace tl::app {

// Document text for the screen in the encoding the reader decided for the document. A
// character cut in two at a section's edge shows as a replacement mark.
QString documentText(std::string_view bytes, reader::TextEncoding encoding);

// How many bytes of `bytes` hold its first `chars` characters (all of them when it has no
// more): never part of a character.
std::size_t leadingCharsBytes(std::string_view bytes, reader::TextEncoding encoding,
                              std::size_t chars);

// Document text for a text pane, a slice at a time. Each line break (CR LF, or a CR left alone
// at a section's end) becomes one: a paragraph break after every few thousand characters, a
// line separator otherwise. A plain-text pane spends its time per paragraph and lays each one
// out whole, so a long section fills it many times faster this way, and a line longer than
// `longLineChars` is divided into paragraphs too: after a space once it has run that long
// (or anywhere between two characters when no space comes). These soft breaks are the only
// difference from the document's own line breaks; a pane gives its text back without them.
//
// With lines joined, a line break inside a paragraph shows as a space (a joined break): one
// that ends a line with text that is not indented and that is followed by such a line that is
// no list item. The first line (a section's heading) keeps its break, as do blank lines.
class PaneTextSlices {
public:
    static constexpr qsizetype paragraphChars = 2048;
    static constexpr qsizetype longLineChars = 16384;

    enum class Lines { AsTheyAre, Joined };

    PaneTextSlices() = default;
    // `bytes` must outlive the slicing.
    PaneTextSlices(std::string_view bytes, reader::TextEncoding encoding,
                   Lines lines = Lines::AsTheyAre);

    bool atEnd() const { return rest_.empty(); }
    // The bytes not sliced yet.
    std::string_view rest() const { return rest_; }
    reader::TextEncoding encoding() const { return encoding_; }

    // The next slice, made of about `bytes` bytes and never ending inside a character or a
    // CR LF. The places of its soft breaks (each a paragraph separator) are added to
    // `softBreaks`, counted from the slice's start.
    QString next(std::size_t bytes, std::vector<qsizetype> &softBreaks);
    // The same, adding the places of the joined breaks (each a space) to `joinedBreaks`.
    QString next(std::size_t bytes, std::vector<qsizetype> &softBreaks,
                 std::vector<qsizetype> &joinedBreaks);

private:
    bool keepsBreakBefore(const QChar *p, const QChar *end) const;

    std::string_view rest_;
    reader::TextEncoding encoding_ = reader::TextEncoding::Utf8;
    bool join_ = false;
    bool firstLine_ = true; // no line break seen yet
    bool lineStart_ = true;
    bool lineHasText_ = false;
    bool lineIndented_ = false;
    qsizetype sinceParagraph_ = 0; // characters since the last paragraph break
    qsizetype sinceBreak_ = 0;     // characters since the last break of any kind
    bool afterSpace_ = false;
};

// The plain text a pane gives back for document text it has not shown yet: line breaks as
// "\n" and no-break spaces as spaces, as a plain-text copy out of a pane gives them.
QString copiedText(std::string_view bytes, reader::TextEncoding encoding);

// The same for text taken from a pane: its line and paragraph separators become "\n".
void toCopiedText(QString &paneText);

} // namespace tl::app
