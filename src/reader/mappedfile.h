#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tl::reader {

// What tells one file from another at the same path: another file put in its place, or the
// same one cut, extended or written to since, each differ.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileIdentity &) const = default;

    static FileIdentity of(const struct stat &st);
    // The file now at `path`; none when there is none.
    static std::optional<FileIdentity> at(const std::string &path);
};

// A file's bytes mapped for reading, without a copy. The lock binds no other writer: when
// another program cuts the file, the pages past its new end read as zeros instead of ending
// this program with a bus error, from wherever they are read (a contents list painting a
// title, too), and lostBytes() says so from then on. Whoever shows what was read checks that
// before trusting it.
class MappedFile {
public:
    MappedFile() = default;
    // Maps the first `size` bytes of the open file `fd` (which may be closed afterwards),
    // followed by at least `spare` bytes of zeros that belong to this mapping alone. Throws
    // std::bad_alloc when they cannot be mapped.
    MappedFile(int fd, std::size_t size, std::size_t spare = 0);
    ~MappedFile();
    MappedFile(MappedFile &&other) noexcept;
    MappedFile &operator=(MappedFile &&other) noexcept;
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    std::string_view bytes() const { return {data_, size_}; }
    // The file's bytes and the spare ones after them.
    std::string_view withSpare() const { return {data_, size_ + spare_}; }
    // Puts `bytes` at `at` in this mapping only (the file is never written): each page
    // written becomes a private copy.
    void overwrite(std::size_t at, std::string_view bytes);
    // Tells the system that the bytes are about to be read once in order (read ahead, drop
    // behind), or no longer.
    void adviseSequential(bool inOrder) const;
    // Whether a page was found cut off from the file since it was mapped.
    bool lostBytes() const;

private:
    void release();

    const char *data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t spare_ = 0;
    std::size_t mapped_ = 0; // whole pages
    int slot_ = -1;          // in the table the bus-error handler looks in
};

} // namespace tl::reader
