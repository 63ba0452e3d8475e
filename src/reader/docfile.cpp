#include "reader/docfile.h"

#include <sys/stat.h>

#include <memory>

#include "common/error.h"
#include "common/messages.h"
#include "common/utf8.h"
#include "reader/normalise.h"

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

DocText DocumentFile::readText(std::size_t chunkBytes, const TextSeen &seen)
{
    DocTextBuilder builder(static_cast<std::size_t>(size_));
    chunkBytes = chunkBytes ? chunkBytes : 1;
    const std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    // The lock binds no other writer: the bytes read must come to the size at opening, with
    // the end of the file exactly there, and size and time must not have moved by the end.
    read_ = 0;
    for (;;) {
        const ssize_t got = fileio::readSome(fd_.get(), chunk.get(), chunkBytes);
        if (got < 0)
            fail();
        read_ += static_cast<std::uint64_t>(got);
        if (read_ > size_)
            failChanged(); // extended: stop before it grows any further
        const std::string_view piece(chunk.get(), static_cast<std::size_t>(got));
        if (!piece.empty()) {
            asciiOnly_ = asciiOnly_ && isAscii(piece);
            const bool more = builder.append(piece);
            if (seen)
                seen(builder.written(), false);
            if (!more)
                break;
        }
        if (piece.size() < chunkBytes) { // the end of the file
            if (read_ != size_)
                failChanged(); // cut
            break;
        }
    }
    checkUnchanged(); // rewritten in place, or cut after the last read
    DocText text = builder.finish();
    if (seen)
        seen(text.view(), true);
    return text;
}

} // namespace tl::reader
