#include "reader/scan.h"

#include <algorithm>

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

// The marks found in a document's bytes, placed in its normalised text as they come, while
// the bytes between them are still in the cache.
class MarkPlacer {
public:
    // Places the marks not placed yet, in order, as far as `place` can tell.
    void place(const std::vector<Position> &raw, Placement &place)
    {
        if (placed_.capacity() < raw.capacity())
            placed_.reserve(raw.capacity());
        for (std::size_t k = placed_.size(); k < raw.size(); ++k) {
            const std::optional<std::uint64_t> at =
                place.normalisedOf(static_cast<std::uint64_t>(raw[k] - 1));
            if (!at)
                return; // once the whole text is read
            placed_.push_back(static_cast<Position>(*at) + 1);
        }
    }
    std::vector<Position> take() { return std::move(placed_); }

private:
    std::vector<Position> placed_;
};

// Where the normalised text made from `text` holds what its raw bytes [from, to) make, as a
// text read piece by piece had it: a CR that ends a piece takes its LF with it.
TextStretch normalisedStretch(const DocumentText &text, const TextStretch &raw)
{
    const std::string_view bytes = text.bytes();
    const auto edge = [&](std::size_t at) {
        const bool pairSplit =
            at > 0 && at < bytes.size() && bytes[at - 1] == '\r' && bytes[at] == '\n';
        return static_cast<std::size_t>(text.normalisedOf(at)) + (pairSplit ? 1 : 0);
    };
    return {edge(raw.from), edge(raw.to)};
}

// The encoding of a text read in place, decided from the same samples as a normalised copy
// of it would give.
TextEncoding decideInPlace(const DocumentText &text, const std::vector<TextStretch> &highStretches)
{
    return decideEncoding(highStretches, [&text](TextStretch &stretch) {
        const TextStretch normalised = normalisedStretch(text, stretch);
        const std::size_t from = normalised.from - std::min(normalised.from, sampleBytesBefore);
        const std::size_t to = static_cast<std::size_t>(
            std::min<std::uint64_t>(text.length(), normalised.to + sampleBytesAfter));
        stretch = {normalised.from - from, normalised.to - from};
        return text.cut(from, to);
    });
}

} // namespace

ScanResult ScanContents(std::string_view key, const std::string &path, ProgressSink &sink,
                        std::optional<TextEncoding> chosen, ReadingProgress *reading)
{
    DocumentFile file(path); // held until the scan loop has ended
    if (reading)
        reading->read(0, file.size());

    // UTF-16 has to be known before the text is read, as its bytes are not the text's; so
    // has an encoding chosen, or UTF-8 marked as such.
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

    // The scan loop runs over each stretch of text as soon as it is read, while it is still
    // in the cache, with the key as typed unless the encoding is known already; its visits
    // are told to the sink once the whole text is read and its length, on which the advance
    // interval depends, is known.
    std::string searched = keyInEncoding(key, known.value_or(TextEncoding::Utf8));
    MarkScanner scanner(searched, kernels::best(), known.value_or(TextEncoding::Utf8));
    scanner.expectLength(file.size());
    MarkPlacer placer;
    ScanResult result;
    if (utf16) {
        // UTF-16 cannot be read in place: it is converted to UTF-8 while it is read, into a
        // normalised copy.
        Utf16ToUtf8 converter(*utf16);
        result.text = DocumentText(file.readText(
            DocumentFile::defaultChunkBytes,
            [&](std::string_view text, bool complete) {
                scanner.scan(text, complete);
                if (reading && !complete)
                    reading->read(file.bytesRead(), file.size());
            },
            [&converter](std::string_view piece, bool last) {
                return converter.convert(piece, last);
            }));
    } else {
        result.text =
            file.readInPlace(DocumentFile::defaultChunkBytes,
                             [&](std::string_view bytes, Placement &place, bool complete) {
                                 scanner.scan(bytes, complete);
                                 placer.place(scanner.markPositions(), place);
                                 if (reading && !complete)
                                     reading->read(file.bytesRead(), file.size());
                             });
    }
    result.asciiOnly = file.asciiOnly();
    const DocumentText &text = result.text;
    const std::string_view bytes = text.bytes();
    Marks marks = scanner.takeMarks();
    std::vector<Position> placed = utf16 ? marks.markPos : placer.take();
    std::uint64_t visits = scanner.visits();

    TextEncoding encoding = known.value_or(TextEncoding::Utf8);
    if (!known && !file.asciiOnly()) {
        encoding = decideInPlace(text, file.highStretches());
        // The marks found with the key as typed stand where the key has the same bytes in the
        // encoding decided and none of them lies inside another character. Otherwise the text
        // is searched again, in place now.
        std::string inEncoding = keyInEncoding(key, encoding);
        if (inEncoding != searched || !marksStartCharacters(bytes, marks.markPos, encoding)) {
            MarkScanner again(inEncoding, kernels::best(), encoding);
            again.expectLength(bytes.size());
            again.scan(bytes, true);
            marks = again.takeMarks();
            visits = again.visits();
            searched = std::move(inEncoding);
            MarkPlacer all;
            MapPlacement place(text.positions(), bytes);
            all.place(marks.markPos, place);
            placed = all.take();
        }
    }
    result.encoding = encoding;
    result.documentEncoding = utf16.value_or(encoding);
    result.keyLength = searched.size();

    // Each lone break is one byte in the document and two in the text, one visit more.
    visits += text.length() - bytes.size();
    sink.begin();
    VisitCounter(text.length()).visit(visits, sink);
    result.markPos = std::move(placed);
    result.rawMarkPos = std::move(marks.markPos);
    result.titles = std::move(marks.titles);
    return result;
}

} // namespace tl::reader
