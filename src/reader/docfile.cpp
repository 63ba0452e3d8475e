#include "reader/docfile.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "common/error.h"
#include "common/messages.h"
#include "common/utf8.h"
#include "reader/marks.h"
#include "reader/normalise.h"
#include "reader/piececounter.h"

namespace tl::reader {

DocumentFile::DocumentFile(const std::string &path) : path_(path)
{
    // Only a regular file has an end to read to: a FIFO or a device may keep the read
    // waiting for ever or never end, and a folder holds no text.
    struct stat st {};
    fd_ = fileio::openToRead(path, st);
    if (!fd_.valid())
        fail();
    size_ = static_cast<std::uint64_t>(st.st_size);
    modified_ = st.st_mtim;
    identity_ = FileIdentity::of(st);
}

DocumentFile::~DocumentFile()
{
    // A mapping of the file holds it open, and with it the lock: let go of that explicitly.
    if (fd_.valid())
        ::flock(fd_.get(), LOCK_UN);
}

void DocumentFile::fail() const
{
    throw Error(msg::cannotOpenFile(path_));
}

void DocumentFile::failChanged() const
{
    throw Error(msg::fileChangedWhileRead(path_));
}

void DocumentFile::checkUnchanged() const
{
    struct stat st {};
    if (::fstat(fd_.get(), &st) != 0)
        fail();
    if (static_cast<std::uint64_t>(st.st_size) != size_ || st.st_mtim.tv_sec != modified_.tv_sec ||
        st.st_mtim.tv_nsec != modified_.tv_nsec)
        failChanged();
}

std::string_view DocumentFile::head(std::size_t bytes)
{
    if (!headRead_) {
        headRead_ = true;
        head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, size_)));
        const ssize_t got = fileio::readSome(fd_.get(), head_.data(), head_.size());
        if (got < 0)
            fail();
        if (static_cast<std::size_t>(got) < head_.size())
            failChanged(); // cut since it was opened
    }
    return head_;
}

DocText DocumentFile::readText(std::size_t chunkBytes, const TextSeen &seen, const Recode &recode)
{
    DocTextBuilder builder(static_cast<std::size_t>(size_));
    chunkBytes = chunkBytes ? chunkBytes : 1;
    const std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    // Takes the next piece of the file; false once a NUL has ended the text.
    const auto take = [&](std::string_view piece, bool last) {
        const bool ascii = isAscii(piece);
        asciiOnly_ = asciiOnly_ && ascii;
        const std::size_t from = builder.written().size();
        const std::string_view bytes = recode ? recode(piece, last) : piece;
        const bool more = builder.append(bytes);
        const std::size_t to = builder.written().size();
        if (!ascii && to > from)
            highStretches_.push_back({from, to});
        if (seen && !bytes.empty())
            seen(builder.written(), false);
        return more;
    };
    // The lock binds no other writer: the bytes read must come to the size at opening, with
    // the end of the file exactly there, and size and time must not have moved by the end.
    read_ = head_.size();
    bool more = head_.empty() || take(head_, read_ == size_);
    // When head() has read up to the size at opening, a file grown since shows at the end.
    bool atEnd = headRead_ && read_ == size_;
    while (more && !atEnd) {
        const ssize_t got = fileio::readSome(fd_.get(), chunk.get(), chunkBytes);
        if (got < 0)
            fail();
        read_ += static_cast<std::uint64_t>(got);
        if (read_ > size_)
            failChanged(); // extended: stop before it grows any further
        const std::string_view piece(chunk.get(), static_cast<std::size_t>(got));
        atEnd = piece.size() < chunkBytes;
        if (atEnd && read_ != size_)
            failChanged(); // cut
        if (!piece.empty() || (atEnd && recode))
            more = take(piece, atEnd);
    }
    checkUnchanged(); // rewritten in place, or cut after the last read
    DocText text = builder.finish();
    if (seen)
        seen(text.view(), true);
    return text;
}

namespace {

// The first line that starts at or after `from` (above 0) in a document's own bytes: after
// an LF, or after a CR with no LF after it; the end of the bytes when none does.
std::size_t lineStartFrom(std::string_view bytes, std::size_t from)
{
    const std::size_t at = lineBreakFrom(bytes, from - 1);
    if (at == std::string_view::npos)
        return bytes.size();
    const bool pair = bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n';
    return at + (pair ? 2 : 1);
}

// A piece as the reading of the second part leaves it for the calling thread.
struct PieceRead {
    std::size_t start = 0;
    std::size_t end = 0;
    bool high = false;
    bool ended = false;
};

// The second part of a document read in place: counted and scanned piece by piece in a
// thread of its own, while the calling thread reads the first part.
class SecondPart {
public:
    SecondPart(std::string_view bytes, std::size_t from, std::size_t pieceBytes,
               DocumentFile::InPlaceScan &scan)
        : bytes_(bytes), counter_(bytes, from, bytes.size(), pieceBytes), scan_(scan),
          thread_([this] { run(); })
    {
    }
    ~SecondPart() { stop(); }
    SecondPart(const SecondPart &) = delete;
    SecondPart &operator=(const SecondPart &) = delete;

    // Piece i of the part once it is read; none after the last.
    std::optional<PieceRead> waitFor(std::size_t i)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return read_.size() > i || finished_; });
        if (read_.size() > i)
            return read_[i];
        return std::nullopt;
    }

    // After the last piece: the map of the part. Throws what the thread failed with.
    PositionMap finish()
    {
        thread_.join();
        if (failure_)
            std::rethrow_exception(failure_);
        return counter_.finish();
    }

    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    void run()
    {
        try {
            const CountedPiece *before = nullptr;
            while (!stop_) {
                const CountedPiece *piece = counter_.next();
                if (!piece)
                    break;
                if (piece->end > piece->start) {
                    RecentPieces recent(bytes_, before, *piece);
                    scan_.seen(1, bytes_.substr(0, piece->end), recent);
                }
                before = piece;
                {
                    const std::lock_guard lock(mutex_);
                    read_.push_back({piece->start, piece->end, piece->high, piece->ended});
                }
                changed_.notify_one();
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            finished_ = true;
        }
        changed_.notify_one();
    }

    std::string_view bytes_;
    PieceCounter counter_;
    DocumentFile::InPlaceScan &scan_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PieceRead> read_;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::atomic<bool> stop_ = false;
    std::thread thread_; // last: it starts once the rest is ready
};

} // namespace

DocumentText DocumentFile::readInPlace(std::size_t chunkBytes, InPlaceScan &scan)
{
    if (size_ > SIZE_MAX - 2)
        fail();
    // Two spare bytes for the CR LF of an unfinished last line.
    MappedFile mapped(fd_.get(), static_cast<std::size_t>(size_), 2);
    mapped.adviseSequential(true);
    const std::string_view all = mapped.bytes();
    chunkBytes = chunkBytes ? chunkBytes : 1;
    // From two pieces on, the document is read in two parts at once, parted on the pieces'
    // edges: each piece is counted and told of as when it is read in one part.
    const std::size_t split = all.size() / 2 / chunkBytes * chunkBytes;
    scan.parted(split ? lineStartFrom(all, split) : all.size());
    std::optional<SecondPart> second;
    if (split)
        second.emplace(all, split, chunkBytes, scan);

    const auto told = [&](std::size_t start, std::size_t end, bool high) {
        asciiOnly_ = asciiOnly_ && !high;
        if (high && end > start)
            highStretches_.push_back({start, end});
        read_ = std::min<std::uint64_t>(size_, start + chunkBytes);
        scan.read(read_);
    };
    PieceCounter first(all, 0, split ? split : all.size(), chunkBytes);
    const CountedPiece *before = nullptr;
    bool ended = false;
    while (const CountedPiece *piece = first.next()) {
        if (piece->end > piece->start) {
            RecentPieces recent(all, before, *piece);
            scan.seen(0, all.substr(0, piece->end), recent);
        }
        before = piece;
        told(piece->start, piece->end, piece->high);
        ended = piece->ended;
    }
    PositionMap positions = first.finish();
    std::uint64_t toldBeforeSecond = 0;
    if (second && ended) { // a NUL ended the text in the first part
        second->stop();
    } else if (second) {
        for (std::size_t i = 0;; ++i) {
            const std::optional<PieceRead> piece = second->waitFor(i);
            if (!piece)
                break;
            told(piece->start, piece->end, piece->high);
            if (piece->ended)
                break;
        }
        toldBeforeSecond = positions.join(second->finish());
    }
    // The lock binds no other writer: a page cut off meanwhile read as zeros, and size and
    // time must not have moved by the end.
    checkUnchanged();
    if (mapped.lostBytes())
        failChanged();
    const auto end = static_cast<std::size_t>(positions.rawLength());
    mapped.overwrite(end, positions.closeLastLine());
    mapped.adviseSequential(false);
    const std::string_view text = mapped.withSpare().substr(0, positions.rawLength());
    MapPlacement place(positions, text);
    scan.joined(text, place, toldBeforeSecond);
    return DocumentText(std::move(mapped), std::move(positions), identity_);
}

} // namespace tl::reader
