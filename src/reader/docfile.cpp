#include "reader/docfile.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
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

// A piece as a part's thread leaves it for the calling thread.
struct PieceRead {
    std::size_t start = 0;
    std::size_t end = 0;
    bool high = false;
    bool ended = false;
};

// What the threads reading the parts of a document tell the calling thread.
struct PartsRead {
    std::mutex mutex;
    std::condition_variable changed;
    std::array<std::vector<PieceRead>, 2> pieces;
    int running = 0;
    std::exception_ptr failure;
    std::atomic<bool> stop = false;
};

// One part of a document read in place: counted and scanned piece by piece in a thread of
// its own, each piece counted just before it is scanned, so that the scan finds it in the
// cache.
class PartReader {
public:
    PartReader(std::string_view bytes, int part, std::size_t from, std::size_t to,
               std::size_t pieceBytes, DocumentFile::InPlaceScan &scan, PartsRead &read)
        : bytes_(bytes), part_(part), counter_(bytes, from, to, pieceBytes), scan_(scan),
          read_(read)
    {
        {
            const std::lock_guard lock(read_.mutex);
            ++read_.running;
        }
        thread_ = std::thread([this] { run(); });
    }
    ~PartReader()
    {
        read_.stop = true;
        if (thread_.joinable())
            thread_.join();
    }
    PartReader(const PartReader &) = delete;
    PartReader &operator=(const PartReader &) = delete;

    // Once the thread has ended: the map of the part.
    PositionMap finish()
    {
        thread_.join();
        return counter_.finish();
    }

private:
    // The calling thread is woken this many pieces at a time: often enough for the progress
    // it shows, seldom enough to cost nothing.
    static constexpr std::size_t piecesPerWake = 8;

    void run()
    {
        try {
            const CountedPiece *before = nullptr;
            for (std::size_t n = 1; !read_.stop; ++n) {
                const CountedPiece *piece = counter_.next();
                if (!piece)
                    break;
                if (piece->end > piece->start) {
                    RecentPieces recent(bytes_, before, *piece);
                    scan_.seen(part_, bytes_.substr(0, piece->end), recent);
                }
                before = piece;
                {
                    const std::lock_guard lock(read_.mutex);
                    read_.pieces[part_].push_back(
                        {piece->start, piece->end, piece->high, piece->ended});
                }
                if (n % piecesPerWake == 0)
                    read_.changed.notify_one();
            }
        } catch (...) {
            read_.stop = true; // the other part is of no use either
            const std::lock_guard lock(read_.mutex);
            if (!read_.failure)
                read_.failure = std::current_exception();
        }
        {
            const std::lock_guard lock(read_.mutex);
            --read_.running;
        }
        read_.changed.notify_one();
    }

    std::string_view bytes_;
    int part_;
    PieceCounter counter_;
    DocumentFile::InPlaceScan &scan_;
    PartsRead &read_;
    std::thread thread_;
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
    // edges: each piece is counted and told of as when it is read in one part. The calling
    // thread only tells how far the reading has come, so that what that costs (the window
    // showing it) overlaps the reading.
    const std::size_t split = all.size() / 2 / chunkBytes * chunkBytes;
    scan.parted(split ? lineStartFrom(all, split) : all.size());
    PartsRead read;
    std::optional<PartReader> parts[2];
    parts[0].emplace(all, 0, 0, split ? split : all.size(), chunkBytes, scan, read);
    if (split)
        parts[1].emplace(all, 1, split, all.size(), chunkBytes, scan, read);

    // Each piece is told of once, as it comes, with all the bytes read so far in both parts.
    std::size_t told[2] = {0, 0};
    std::uint64_t bytesRead = 0;
    std::vector<PieceRead> come;
    for (bool running = true; running;) {
        come.clear();
        {
            std::unique_lock lock(read.mutex);
            read.changed.wait(lock, [&] {
                return read.running == 0 || read.pieces[0].size() > told[0] ||
                       read.pieces[1].size() > told[1];
            });
            running = read.running > 0;
            for (int part : {0, 1}) {
                come.insert(come.end(), read.pieces[part].begin() + told[part],
                            read.pieces[part].end());
                told[part] = read.pieces[part].size();
            }
            if (!read.pieces[0].empty() && read.pieces[0].back().ended)
                read.stop = true; // a NUL ended the text in the first part
        }
        for (const PieceRead &piece : come) {
            bytesRead += std::min<std::uint64_t>(size_ - piece.start, chunkBytes);
            scan.read(bytesRead);
        }
    }
    // The threads have ended: what they left is read without the lock.
    if (read.failure)
        std::rethrow_exception(read.failure);
    PositionMap positions = parts[0]->finish();
    const bool endedFirst = !read.pieces[0].empty() && read.pieces[0].back().ended;
    std::uint64_t toldBeforeSecond = 0;
    if (parts[1] && !endedFirst)
        toldBeforeSecond = positions.join(parts[1]->finish());
    else
        read.pieces[1].clear();
    for (const auto &part : read.pieces) {
        for (const PieceRead &piece : part) {
            asciiOnly_ = asciiOnly_ && !piece.high;
            if (piece.high && piece.end > piece.start)
                highStretches_.push_back({piece.start, piece.end});
        }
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
