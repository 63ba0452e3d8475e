#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <utility>

// The program's POSIX file layer, for the documents it reads and the catalogue files it
// keeps. Every call below that opens, reads, writes, flushes, or changes a file's mode or
// names goes through one small seam, so that a test can fail it or stop the program there.

namespace tl::detail {

enum class FileCall { Open, Read, Write, Sync, Chmod, Link, Rename, Unlink };

// Test seam, null in normal runs: called before each call above is made. A non-zero result
// is an errno value with which the call then fails without being made; the hook may also
// end the process, as a crash or a kill would.
using FileCallHook = int (*)(FileCall call);
extern FileCallHook fileCallHook;

} // namespace tl::detail

namespace tl::fileio {

// A descriptor closed when it goes out of scope; closing also drops its lock.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { close(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // False when closing reported an error (errno set); the descriptor is gone either way.
    bool close();

private:
    int fd_ = -1;
};

// Each returns false (or an invalid Fd) with errno set when the call fails.

Fd open(const std::string &path, int flags, mode_t mode = 0); // always close-on-exec

// Takes the descriptor's file without sharing: an exclusive lock, refused at once (never
// waited for) while anyone else holds one. It binds only those who lock too; it lasts until
// the last descriptor of that opening is closed.
bool lockUnshared(int fd);

// A file opened without sharing: a lock held by anyone else makes the open fail.
Fd openUnshared(const std::string &path, int flags, mode_t mode = 0);

// A regular file opened without sharing, to read; `info` is its state at opening. Anything
// but a regular file is refused (errno EINVAL), before it is opened when that can be told
// (opening a device may act on it). The open itself never waits, so that a FIFO cannot hang
// the program; reads then wait as usual.
Fd openToRead(const std::string &path, struct stat &info);

// Reads up to `size` bytes, fewer only at the end of the file; -1 on failure. A piece that
// comes whole is one read call; one that comes short is read on, to its end.
ssize_t readSome(int fd, char *into, size_t size);
bool writeAll(int fd, std::string_view bytes);
bool sync(int fd);
bool chmod(int fd, mode_t mode);
bool link(const std::string &from, const std::string &to);
bool rename(const std::string &from, const std::string &to);
bool unlink(const std::string &path);

} // namespace tl::fileio
