#pragma once

#include <cstddef>
#include <string>

#include "reader/doctext.h"

namespace tl {

// A document held without sharing: opened by its path unchanged and locked exclusively for
// as long as this object lives, so that no other holder of the lock can open it meanwhile.
// Any failure to open (missing, a folder, no access, held elsewhere) is "Cannot open file %s".
class DocumentFile {
public:
    static constexpr std::size_t defaultChunkBytes = std::size_t(4) << 20;

    explicit DocumentFile(const std::string &path);
    ~DocumentFile();
    DocumentFile(const DocumentFile &) = delete;
    DocumentFile &operator=(const DocumentFile &) = delete;

    // All the file's bytes in their normalised form, read `chunkBytes` at a time. A read
    // error fails like an open error: a partial text is never given as the document.
    DocText readText(std::size_t chunkBytes = defaultChunkBytes);

private:
    [[noreturn]] void fail() const;

    std::string path_;
    int fd_ = -1;
};

} // namespace tl
