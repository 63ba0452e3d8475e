/*
 * Wraps the POSIX calls the program uses for its files so that each one reports failure as false
 * or an invalid Fd, with errno set. Before a call is made, failedByHook gives the test hook a
 * chance to fail it with an errno of its choosing. Opening always adds close-on-exec. The unshared
 * variants take a non-blocking exclusive flock right after opening and drop the descriptor when
 * the lock is refused. openToRead checks the file's type both before and after opening.
 */
#include "common/fileio.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tl::detail {
// Null unless a test installs a hook, so normal runs make every call directly.
FileCallHook fileCallHook = nullptr;
} // namespace tl::detail

namespace tl::fileio {

namespace {

// True when the test seam fails the call (errno set).
bool failedByHook(detail::FileCall call)
{
    if (!detail::fileCallHook)
        return false;
    const int error = detail::fileCallHook(call);
    if (error == 0)
        return false;
    // The hook's errno stands in for the call's own, so callers report it the same way as a real
    // failure.
    errno = error;
    return true;
}

} // namespace

bool Fd::close()
{
    // Marks the Fd empty before closing, so a second close, or the destructor after one, does
    // nothing and returns true.
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
}

Fd open(const std::string &path, int flags, mode_t mode)
{
    if (failedByHook(detail::FileCall::Open))
        return Fd();
    return Fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
}

bool lockUnshared(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

Fd openUnshared(const std::string &path, int flags, mode_t mode)
{
    Fd fd = open(path, flags, mode);
    // Closing on a refused lock leaves the returned Fd invalid, which is how callers learn the
    // file is held elsewhere.
    if (fd.valid() && !lockUnshared(fd.get()))
        fd.close();
    return fd;
}

Fd openToRead(const std::string &path, struct stat &info)
{
    // A path that stat cannot reach, such as a missing file, is not refused here: open then fails
    // and sets its own errno.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return Fd();
    }
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_NOCTTY keeps a terminal
    // from becoming the process's controlling terminal.
    Fd fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (!fd.valid())
        return fd;
    // Its type again: the name may have been given to something else meanwhile.
    if (::fstat(fd.get(), &info) != 0)
        return Fd();
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return Fd();
    }
    if (!lockUnshared(fd.get()))
        return Fd();
    // Clears O_NONBLOCK again so that later reads wait for data as usual.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Fd();
    return fd;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        if (failedByHook(detail::FileCall::Write))
            return false;
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes would loop forever, so it counts as an I/O error, giving
            // the caller an errno to report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

ssize_t readSome(int fd, char *into, size_t size)
{
    size_t have = 0;
    while (have < size) {
        if (failedByHook(detail::FileCall::Read))
            return -1;
        // Short reads are continued: asked for 10 bytes, a read of 4 then 6 gives 10, and a read
        // of 4 then end of file gives 4.
        const ssize_t n = ::read(fd, into + have, size - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(have);
}

bool sync(int fd)
{
    // When the hook fails the call, fsync is never made.
    return !failedByHook(detail::FileCall::Sync) && ::fsync(fd) == 0;
}

bool chmod(int fd, mode_t mode)
{
    return !failedByHook(detail::FileCall::Chmod) && ::fchmod(fd, mode) == 0;
}

bool link(const std::string &from, const std::string &to)
{
    return !failedByHook(detail::FileCall::Link) && ::link(from.c_str(), to.c_str()) == 0;
}

bool rename(const std::string &from, const std::string &to)
{
    return !failedByHook(detail::FileCall::Rename) && ::rename(from.c_str(), to.c_str()) == 0;
}

bool unlink(const std::string &path)
{
    return !failedByHook(detail::FileCall::Unlink) && ::unlink(path.c_str()) == 0;
}

} // namespace tl::fileio
