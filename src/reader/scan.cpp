#include "reader/scan.h"

#include "reader/codec.h"
#include "reader/detect.h"
#include "reader/docfile.h"
#include "reader/marks.h"

namespace tl::reader {

namespace {

bool isUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

// Whether every mark begins a character of the encoding.
bool marksStartCharacters(std::string_view text, const std::vector<Position> &markPos,
                          TextEncoding encoding)
{
    CharacterStarts starts(encoding);
    if (!starts.checks())
        return true;
    for (Position mark : markPos)
        if (!starts.at(text, static_cast<std::size_t>(mark - 1)))
            return false;
    return true;
}

} // namespace

ScanResult ScanContents(std::string_view key, const std::string &path, ProgressSink &sink,
                        std::optional<TextEncoding> chosen, ReadingProgress *reading)
{
    DocumentFile file(path); // held until the scan loop has ended
    if (reading)
        reading->read(0, file.size());

    // UTF-16 has to be known before the text is normalised, which would end it at its first
    // zero byte; so has an encoding chosen, or UTF-8 marked as such.
    const std::string_view head = file.head(headBytes);
    const std::optional<ByteOrderMark> mark = byteOrderMark(head);
    std::optional<TextEncoding> utf16;
    if (chosen)
        utf16 = isUtf16(*chosen) ? chosen : std::nullopt;
    else if (mark)
        utf16 = isUtf16(mark->encoding) ? std::optional(mark->encoding) : std::nullopt;
    else
        utf16 = utf16WithoutMark(head);
    std::optional<TextEncoding> known = chosen;
    if (utf16 || (!chosen && mark))
        known = TextEncoding::Utf8;

    // The scan loop runs over each stretch of text as soon as it is normalised, while it is
    // still in the cache, with the key as typed unless the encoding is known already; its
    // visits are told to the sink once the whole text is read and its length, on which the
    // advance interval depends, is known.
    std::string searched = keyInEncoding(key, known.value_or(TextEncoding::Utf8));
    MarkScanner scanner(searched, kernels::best(), known.value_or(TextEncoding::Utf8));
    scanner.expectLength(file.size());
    std::optional<Utf16ToUtf8> converter;
    DocumentFile::Recode recode;
    if (utf16) {
        converter.emplace(*utf16);
        recode = [&converter](std::string_view piece, bool last) {
            return converter->convert(piece, last);
        };
    }
    ScanResult result;
    result.text = file.readText(
        DocumentFile::defaultChunkBytes,
        [&](std::string_view text, bool complete) {
            scanner.scan(text, complete);
            if (reading && !complete)
                reading->read(file.bytesRead(), file.size());
        },
        recode);
    result.asciiOnly = file.asciiOnly();
    const std::string_view text = result.text.view();
    Marks marks = scanner.takeMarks();
    std::uint64_t visits = scanner.visits();

    TextEncoding encoding = known.value_or(TextEncoding::Utf8);
    if (!known && !file.asciiOnly()) {
        encoding = decideEncoding(text, file.highStretches());
        // The marks found with the key as typed stand where the key has the same bytes in the
        // encoding decided and none of them lies inside another character. Otherwise the text
        // is searched again, in memory now.
        std::string inEncoding = keyInEncoding(key, encoding);
        if (inEncoding != searched || !marksStartCharacters(text, marks.markPos, encoding)) {
            MarkScanner again(inEncoding, kernels::best(), encoding);
            again.expectLength(text.size());
            again.scan(text, true);
            marks = again.takeMarks();
            visits = again.visits();
            searched = std::move(inEncoding);
        }
    }
    result.encoding = encoding;
    result.documentEncoding = utf16.value_or(encoding);
    result.keyLength = searched.size();

    sink.begin();
    VisitCounter(text.size()).visit(visits, sink);
    result.markPos = std::move(marks.markPos);
    result.titles = std::move(marks.titles);
    return result;
}

} // namespace tl::reader
