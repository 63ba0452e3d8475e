#include "reader/docfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "common/error.h"
#include "common/messages.h"
#include "common/utf8.h"
#include "reader/normalise.h"

namespace tl {

DocumentFile::DocumentFile(const std::string &path) : path_(path)
{
    // Non-blocking only for the open itself, so that a FIFO without a writer cannot hang it.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0)
        fail();
    // Only a regular file has an end to read to: a FIFO or a device may keep the read
    // waiting for ever or never end, and a folder holds no text.
    struct stat st {};
    const bool ok = ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::flock(fd_, LOCK_EX | LOCK_NB) == 0 &&
                    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK) == 0;
    if (!ok) {
        ::close(fd_);
        fail();
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

DocumentFile::~DocumentFile()
{
    ::close(fd_); // also drops the lock
}

void DocumentFile::fail() const
{
    throw Error(msg::cannotOpenFile(path_));
}

DocText DocumentFile::readText(std::size_t chunkBytes, const TextSeen &seen)
{
    DocTextBuilder builder(static_cast<std::size_t>(size_));
    chunkBytes = chunkBytes ? chunkBytes : 1;
    const std::unique_ptr<char[]> chunk(new char[chunkBytes]);
    for (;;) {
        const ssize_t got = ::read(fd_, chunk.get(), chunkBytes);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail();
        }
        if (got == 0)
            break;
        asciiOnly_ = asciiOnly_ && isAscii({chunk.get(), static_cast<std::size_t>(got)});
        const bool more = builder.append({chunk.get(), static_cast<std::size_t>(got)});
        if (seen)
            seen(builder.written(), false);
        if (!more)
            break;
    }
    DocText text = builder.finish();
    if (seen)
        seen(text.view(), true);
    return text;
}

} // namespace tl
