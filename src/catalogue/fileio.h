#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

// The file-system calls of the catalogue files, each through one small wrapper so that a
// test can stop the program or fail the call at any of them.

namespace tl::detail {

enum class FileCall { Open, Read, Write, Sync, Chmod, Link, Rename, Unlink };

// Test seam, null in normal runs: called before each call above is made. A non-zero result
// is an errno value with which the call then fails without being made; the hook may also
// end the process, as a crash or a kill would.
using FileCallHook = int (*)(FileCall call);
extern FileCallHook fileCallHook;

} // namespace tl::detail

namespace tl::fileio {

// A descriptor closed when it goes out of scope.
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
bool writeAll(int fd, std::string_view bytes);
// Reads up to `size` bytes, fewer only at the end of the file; -1 on failure.
ssize_t readSome(int fd, char *into, size_t size);
bool sync(int fd);
bool chmod(int fd, mode_t mode);
bool link(const std::string &from, const std::string &to);
bool rename(const std::string &from, const std::string &to);
bool unlink(const std::string &path);

} // namespace tl::fileio
