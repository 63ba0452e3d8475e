#include "reader/scan.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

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

// Appends `from` to `to` a stretch at a time, giving back the pages of each stretch once it
// is copied: the two are never held whole at once, which for the tens of millions of marks
// of a very large document would be hundreds of megabytes more while it opens.
template <class T> void appendReleasing(std::vector<T> &to, std::vector<T> &&from)
{
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    constexpr std::size_t stretch = (std::size_t(1) << 20) / sizeof(T);
    to.reserve(to.size() + from.size());
    const auto base = reinterpret_cast<std::uintptr_t>(from.data());
    std::uintptr_t released = (base + page - 1) / page * page; // whole pages only
    for (std::size_t at = 0; at < from.size(); at += stretch) {
        const std::size_t n = std::min(stretch, from.size() - at);
        to.insert(to.end(), from.begin() + static_cast<std::ptrdiff_t>(at),
                  from.begin() + static_cast<std::ptrdiff_t>(at + n));
        // Never read again: what the pages hold may go.
        const std::uintptr_t copied = (base + (at + n) * sizeof(T)) / page * page;
        if (copied > released) {
            madvise(reinterpret_cast<void *>(released), copied - released, MADV_DONTNEED);
            released = copied;
        }
    }
    from = std::vector<T>();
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
    // Those placed so far were counted from a later start: they stand `told` bytes further.
    void moveBy(std::uint64_t told)
    {
        for (Position &at : placed_)
            at += static_cast<Position>(told);
    }
    void append(MarkPlacer &&later) { appendReleasing(placed_, std::move(later.placed_)); }

private:
    std::vector<Position> placed_;
};

// The scan of a document read in place, in two parts at once: the marks of the second part
// are first placed by the lone breaks from its start, then moved by those before it.
class PartedScan final : public DocumentFile::InPlaceScan {
public:
    PartedScan(std::string_view key, TextEncoding encoding, std::uint64_t size,
               ReadingProgress *reading)
        : parts_{Part(key, encoding), Part(key, encoding)}, size_(size), reading_(reading)
    {
    }

    void parted(std::size_t secondFrom) override
    {
        // Without a line in the second part, the first goes on to the end of the text.
        secondFrom_ = secondFrom < size_ ? secondFrom : std::string_view::npos;
        parts_[0].scanner.expectLength(size_); // room for the second part's marks too
        parts_[1].scanner.startAt(secondFrom);
        parts_[1].scanner.expectLength(size_ - std::min<std::uint64_t>(size_, secondFrom));
    }
    void seen(int part, std::string_view bytes, Placement &place) override
    {
        Part &p = parts_[part];
        p.scanner.scan(bytes, false);
        p.placer.place(p.scanner.markPositions(), place);
    }
    void read(std::uint64_t bytes) override
    {
        if (reading_)
            reading_->read(bytes, size_);
    }
    void joined(std::string_view text, Placement &place, std::uint64_t toldBeforeSecond) override
    {
        Part &first = parts_[0];
        first.scanner.scan(text.substr(0, std::min(secondFrom_, text.size())), true);
        first.placer.place(first.scanner.markPositions(), place);
        // A NUL before the second part's first line leaves it nothing.
        secondUsed_ = secondFrom_ < text.size();
        if (secondUsed_) {
            Part &second = parts_[1];
            second.placer.moveBy(toldBeforeSecond);
            second.scanner.scan(text, true);
            second.placer.place(second.scanner.markPositions(), place);
        }
    }

    // Once joined: the marks of both parts, where they lie in the bytes and in the normalised
    // text, and the visits.
    Marks takeMarks()
    {
        Marks marks = parts_[0].scanner.takeMarks();
        if (secondUsed_) {
            Marks later = parts_[1].scanner.takeMarks();
            appendReleasing(marks.markPos, std::move(later.markPos));
            appendReleasing(marks.titles, std::move(later.titles));
        }
        return marks;
    }
    std::vector<Position> takePlaced()
    {
        if (secondUsed_)
            parts_[0].placer.append(std::move(parts_[1].placer));
        return parts_[0].placer.take();
    }
    std::uint64_t visits() const
    {
        return parts_[0].scanner.visits() + (secondUsed_ ? parts_[1].scanner.visits() : 0);
    }

private:
    struct Part {
        Part(std::string_view key, TextEncoding encoding) : scanner(key, kernels::best(), encoding)
        {
        }
        MarkScanner scanner;
        MarkPlacer placer;
    };
    std::array<Part, 2> parts_;
    std::uint64_t size_;
    ReadingProgress *reading_;
    std::size_t secondFrom_ = std::string_view::npos;
    bool secondUsed_ = false;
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
                        std::optional<TextEncoding> chosen, ReadingProgress *reading,
                        std::size_t pieceBytes)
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
    pieceBytes = pieceBytes ? pieceBytes : DocumentFile::defaultChunkBytes;
    ScanResult result;
    Marks marks;
    std::vector<Position> placed;
    std::uint64_t visits = 0;
    if (utf16) {
        // UTF-16 cannot be read in place: it is converted to UTF-8 while it is read, into a
        // normalised copy.
        MarkScanner scanner(searched, kernels::best(), TextEncoding::Utf8);
        scanner.expectLength(file.size());
        Utf16ToUtf8 converter(*utf16);
        result.text = DocumentText(file.readText(
            pieceBytes,
            [&](std::string_view text, bool complete) {
                scanner.scan(text, complete);
                if (reading && !complete)
                    reading->read(file.bytesRead(), file.size());
            },
            [&converter](std::string_view piece, bool last) {
                return converter.convert(piece, last);
            }));
        marks = scanner.takeMarks();
        placed = marks.markPos;
        visits = scanner.visits();
    } else {
        PartedScan scan(searched, known.value_or(TextEncoding::Utf8), file.size(), reading);
        result.text = file.readInPlace(pieceBytes, scan);
        marks = scan.takeMarks();
        placed = scan.takePlaced();
        visits = scan.visits();
    }
    result.asciiOnly = file.asciiOnly();
    const DocumentText &text = result.text;
    const std::string_view bytes = text.bytes();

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
