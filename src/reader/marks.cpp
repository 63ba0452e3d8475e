#include "reader/marks.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "reader/kernels.h"

namespace tl::reader {

namespace {

// Marks taken from the byte loops per call.
constexpr std::size_t hitsPerBatch = 256;

// The lists of marks are sized again once fewer than this many places are left...
constexpr std::size_t reserveWhenLeft = 4096;
// ...for the whole text at the density seen so far, times this, and this many more.
constexpr double projectionMargin = 1.25;
constexpr double projectionExtra = 65536;
// Pages are asked for ahead for this many times the marks the last piece brought.
constexpr std::size_t prefaultPieces = 2;
// Lists smaller than this share their pages with other memory and are left alone.
constexpr std::size_t prefaultMinBytes = std::size_t(1) << 20;

// Bytes looked through at first for the end of a line, and at most at a time.
constexpr std::size_t firstLineWindow = 256;
constexpr std::size_t lastLineWindow = std::size_t(1) << 20;

} // namespace

// A text with only LF (or only CR) holds none of the other kind, so each is looked for in a
// growing window rather than up to the end of the text.
std::size_t lineBreakFrom(std::string_view text, std::size_t from)
{
    for (std::size_t window = firstLineWindow; from < text.size();
         from += window, window = std::min(window * 2, lastLineWindow)) {
        const std::size_t n = std::min(window, text.size() - from);
        const char *begin = text.data() + from;
        const auto *lf = static_cast<const char *>(std::memchr(begin, '\n', n));
        const std::size_t lfAt = lf ? static_cast<std::size_t>(lf - begin) : n;
        const auto *cr = static_cast<const char *>(std::memchr(begin, '\r', lfAt));
        if (cr)
            return from + static_cast<std::size_t>(cr - begin);
        if (lf)
            return from + lfAt;
        if (n < window)
            break;
    }
    return std::string_view::npos;
}

Title cutTitle(std::string_view text, std::size_t mark, std::size_t keyLength, std::size_t lineEnd)
{
    std::size_t from = mark + keyLength;
    while (from < lineEnd && text[from] == ' ')
        ++from;
    return {from, lineEnd > from ? lineEnd - from : 0};
}

void VisitCounter::visit(std::uint64_t visits, ProgressSink &sink)
{
    // One advance per (interval + 1) visits, counted in bulk over stretches without marks.
    const std::uint64_t total = count_ + visits;
    for (std::uint64_t n = total / (interval_ + 1); n > 0; --n)
        sink.advance();
    count_ = total % (interval_ + 1);
}

MarkScanner::MarkScanner(std::string_view key, const kernels::Kernels &k, TextEncoding encoding)
    : kernels_(k), key_(key),
      searchable_(!key.empty() && key.find_first_of("\r\n") == std::string_view::npos),
      starts_(encoding)
{
}

void MarkScanner::scan(std::string_view text, bool complete)
{
    const std::size_t length = text.size();
    const std::size_t k = key_.size();
    for (;;) {
        if (inMarkedLine_) {
            const std::size_t found = lineBreakFrom(text, next_);
            if (found == std::string_view::npos && !complete) {
                next_ = length;
                return;
            }
            // Without a break the line runs to the end.
            const std::size_t lineEnd = found == std::string_view::npos ? length : found;
            marks_.titles.push_back(cutTitle(text, lastMark_, k, lineEnd));
            inMarkedLine_ = false;
            next_ = std::min(lineEnd + 1, length); // the LF after the CR is the next visit
        }
        if (next_ >= length)
            return;
        kernels::MarkHit hits[hitsPerBatch];
        std::size_t from = next_;
        const std::size_t found = searchable_
                                      ? kernels_.scanMarks(text.data(), length, &from, key_.data(),
                                                           k, hits, std::size(hits))
                                      : 0;
        bool inside = false; // a hit inside another character
        for (std::size_t i = 0; i < found && !inside; ++i) {
            const kernels::MarkHit &hit = hits[i];
            visits_ += hit.mark - next_ + 1;
            if (starts_.checks() && !starts_.at(text, hit.mark)) {
                // The hits after it passed over the rest of its line: search again.
                next_ = hit.mark + 1;
                inside = true;
                continue;
            }
            marks_.markPos.push_back(static_cast<Position>(hit.mark) + 1);
            if (hit.lineEnd == std::string_view::npos) {
                lastMark_ = hit.mark; // its CR is yet to come
                inMarkedLine_ = true;
                next_ = length;
            } else {
                marks_.titles.push_back(cutTitle(text, hit.mark, k, hit.lineEnd));
                next_ = hit.lineEnd + 1; // the LF after the CR is the next visit
            }
        }
        if (inMarkedLine_ || inside)
            continue;
        // A key starting in the last k - 1 bytes may still be completed by what follows.
        const std::size_t endOfSearch = length >= k ? length - k + 1 : 0;
        if (searchable_ && from < endOfSearch) { // the kernel stopped early; go on from there
            visits_ += from - next_;
            next_ = from;
            continue;
        }
        const std::size_t examined = complete || !searchable_ ? length : endOfSearch;
        if (examined > next_) {
            visits_ += examined - next_;
            next_ = examined;
        }
        if (!complete)
            reserveAhead();
        return;
    }
}

namespace {

// Asks in one call for the pages that elements [from, to) of the vector will fill: cheaper
// than a fault on each page as the marks arrive. Only a hint, and only for vectors large
// enough to have pages of their own.
template <class T> void prefault(std::vector<T> &v, std::size_t from, std::size_t to)
{
#if defined(MADV_POPULATE_WRITE)
    if (v.capacity() * sizeof(T) < prefaultMinBytes)
        return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(v.data() + from) / page * page;
    const auto end =
        reinterpret_cast<std::uintptr_t>(v.data() + std::min(to, v.capacity())) / page * page;
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)v;
    (void)from;
    (void)to;
#endif
}

} // namespace

void MarkScanner::reserveAhead()
{
    const std::size_t have = marks_.markPos.size();
    const std::size_t scanned = next_ - start_;
    if (expected_ > scanned && scanned > 0 && have + reserveWhenLeft >= marks_.markPos.capacity()) {
        // Room for the whole text at the density seen so far, and some; the part never used
        // is never touched, so it costs address space only.
        const double projected =
            double(have) * double(expected_) / double(scanned) * projectionMargin + projectionExtra;
        if (projected > double(marks_.markPos.capacity())) {
            marks_.markPos.reserve(static_cast<std::size_t>(projected));
            marks_.titles.reserve(static_cast<std::size_t>(projected));
            prefaulted_ = have;
        }
    }
    const std::size_t want = have + prefaultPieces * (have - marksBefore_);
    marksBefore_ = have;
    if (want > prefaulted_) {
        prefault(marks_.markPos, std::max(prefaulted_, have), want);
        prefault(marks_.titles, std::max(prefaulted_, have), want);
        prefaulted_ = want;
    }
}

} // namespace tl::reader
