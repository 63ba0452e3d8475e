#include "reader/docfile.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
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
#include "reader/normalise.h"

namespace tl::reader {

namespace {

// A piece of the mapped bytes as the counting thread leaves it for the scan.
struct CountedPiece {
    std::size_t start = 0;
    std::size_t end = 0;              // where the text stops in it: its end, or a NUL
    std::uint64_t told = 0;           // lone breaks the bytes before it tell of
    std::vector<std::uint32_t> words; // ... and those before each 64 of its bytes, from there
    bool high = false;                // a byte above 127 in it (after a NUL too)
    bool ended = false;               // a NUL ended the text in it
};

// Places offsets that lie in the last two pieces counted, reading at most 64 bytes.
class RecentPieces final : public Placement {
public:
    RecentPieces(std::string_view bytes, const CountedPiece *before, const CountedPiece &last)
        : bytes_(bytes), before_(before), last_(&last)
    {
    }

    std::optional<std::uint64_t> normalisedOf(std::uint64_t raw) override
    {
        for (const CountedPiece *piece : {last_, before_}) {
            if (!piece || raw < piece->start || raw >= piece->end || piece->words.empty())
                continue;
            const auto word = static_cast<std::size_t>(raw - piece->start) / 64;
            const std::size_t from = piece->start + word * 64;
            bool cr = from > 0 && bytes_[from - 1] == '\r';
            const std::uint64_t told =
                piece->told + piece->words[word] +
                kernels::best().loneBreaks(bytes_.data() + from,
                                           static_cast<std::size_t>(raw) - from, &cr, nullptr,
                                           nullptr);
            // A CR right before is told of by the byte at the offset.
            return raw + told + (cr && bytes_[static_cast<std::size_t>(raw)] != '\n');
        }
        return std::nullopt;
    }

private:
    std::string_view bytes_;
    const CountedPiece *before_;
    const CountedPiece *last_;
};

// Counts the line breaks of the mapped bytes piece by piece in a thread of its own, a few
// pieces ahead of the scan, which takes each piece's counts when it comes to it: the counting,
// which fetches the bytes from memory, overlaps the scan's own work. The scan holds the piece
// it was given last and the one before; the thread never writes over those.
class PieceCounter {
public:
    PieceCounter(std::string_view bytes, std::size_t pieceBytes)
        : bytes_(bytes), pieceBytes_(pieceBytes), thread_([this] { run(); })
    {
    }
    ~PieceCounter() { stop(); }
    PieceCounter(const PieceCounter &) = delete;
    PieceCounter &operator=(const PieceCounter &) = delete;

    // The next piece, once counted; none after the last.
    const CountedPiece *next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return counted_ > taken_ || done_; });
        if (counted_ == taken_)
            return nullptr;
        const CountedPiece *piece = &pieces_[taken_++ % ring];
        lock.unlock();
        changed_.notify_all();
        return piece;
    }

    // After the last piece: the map of all of them.
    PositionMap finish()
    {
        stop();
        if (failure_)
            std::rethrow_exception(failure_);
        return std::move(positions_);
    }

private:
    static constexpr std::size_t ring = 16;

    void stop()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    void run()
    {
        try {
            bool more = true;
            for (std::size_t at = 0, i = 0; more && at < bytes_.size(); at += pieceBytes_, ++i) {
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [&] { return stop_ || i + 2 < taken_ + ring; });
                    if (stop_)
                        break;
                }
                CountedPiece &counted = pieces_[i % ring];
                const std::string_view piece = bytes_.substr(at, pieceBytes_);
                bool high = false;
                more = positions_.append(piece, &high);
                counted.start = at;
                counted.end = static_cast<std::size_t>(positions_.rawLength());
                counted.told = positions_.lastPieceTold();
                counted.words = positions_.lastPieceWords();
                if (!more) // the bytes after the NUL count too
                    high = high || !isAscii(piece.substr(counted.end - at));
                counted.high = high;
                counted.ended = !more;
                {
                    const std::lock_guard lock(mutex_);
                    ++counted_;
                }
                changed_.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
    }

    std::string_view bytes_;
    std::size_t pieceBytes_;
    PositionMap positions_; // the thread's until it has ended
    std::array<CountedPiece, ring> pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t counted_ = 0; // pieces ready
    std::size_t taken_ = 0;   // pieces given to the scan
    bool done_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once the rest is ready
};

} // namespace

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

DocumentText DocumentFile::readInPlace(std::size_t chunkBytes, const BytesSeen &seen)
{
    if (size_ > SIZE_MAX - 2)
        fail();
    // Two spare bytes for the CR LF of an unfinished last line.
    MappedFile mapped(fd_.get(), static_cast<std::size_t>(size_), 2);
    mapped.adviseSequential(true);
    const std::string_view all = mapped.bytes();
    chunkBytes = chunkBytes ? chunkBytes : 1;
    PieceCounter counter(all, chunkBytes);
    const CountedPiece *before = nullptr;
    while (const CountedPiece *piece = counter.next()) {
        asciiOnly_ = asciiOnly_ && !piece->high;
        if (piece->high && piece->end > piece->start)
            highStretches_.push_back({piece->start, piece->end});
        read_ = std::min<std::uint64_t>(size_, piece->start + chunkBytes);
        if (seen && piece->end > piece->start) {
            RecentPieces recent(all, before, *piece);
            seen(all.substr(0, piece->end), recent, false);
        }
        before = piece;
        if (piece->ended)
            break;
    }
    PositionMap positions = counter.finish();
    // The lock binds no other writer: a page cut off meanwhile read as zeros, and size and
    // time must not have moved by the end.
    checkUnchanged();
    if (mapped.lostBytes())
        failChanged();
    const auto end = static_cast<std::size_t>(positions.rawLength());
    mapped.overwrite(end, positions.closeLastLine());
    mapped.adviseSequential(false);
    const std::string_view text = mapped.withSpare().substr(0, positions.rawLength());
    if (seen) {
        MapPlacement place(positions, text);
        seen(text, place, true);
    }
    return DocumentText(std::move(mapped), std::move(positions), identity_);
}

} // namespace tl::reader
