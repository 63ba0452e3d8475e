#include "reader/docfile.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "common/error.h"
#include "common/messages.h"
#include "common/utf8.h"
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
