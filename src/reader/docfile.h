#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/fileio.h"
#include "reader/detect.h"
#include "reader/doctext.h"
#include "reader/documenttext.h"
#include "reader/mappedfile.h"
#include "reader/positionmap.h"

namespace tl::reader {

// A document held without sharing: opened by its path unchanged and locked exclusively for
// as long as this object lives, so that no other holder of the lock can open it meanwhile.
// Any failure to open (missing, not a regular file, no access, held elsewhere) is "Cannot
// open file %s".
class DocumentFile {
public:
    // Small enough that a piece of text is still in the cache when it is scanned.
    static constexpr std::size_t defaultChunkBytes = std::size_t(256) << 10;

    explicit DocumentFile(const std::string &path);
    ~DocumentFile();
    DocumentFile(const DocumentFile &) = delete;
    DocumentFile &operator=(const DocumentFile &) = delete;

    // Told of the text while it is read: after each piece, the whole text so far (which may
    // have moved since the last call), while its end is still in the cache; at the end once
    // more with `complete` set.
    using TextSeen = std::function<void(std::string_view text, bool complete)>;

    // Turns each piece of the file into the bytes the text is made of (from another
    // encoding); `last` when no piece follows. What it gives is valid until the next call.
    using Recode = std::function<std::string_view(std::string_view piece, bool last)>;

    // The file's size when it was opened.
    std::uint64_t size() const { return size_; }
    // Bytes read so far by readText.
    std::uint64_t bytesRead() const { return read_; }

    // The file's first `bytes` bytes (all of them when it is shorter), read once: readText()
    // goes on after them. Only before readText().
    std::string_view head(std::size_t bytes);

    // All the file's bytes in their normalised form, read `chunkBytes` at a time, through
    // `recode` when it is given. A partial or mixed text is never given as the document: a
    // read error fails like an open error, and a file that another program cuts, extends or
    // rewrites meanwhile fails with its own message.
    DocText readText(std::size_t chunkBytes = defaultChunkBytes, const TextSeen &seen = {},
                     const Recode &recode = {});

    // Takes a document's bytes while they are read in place, in two parts at once on large
    // documents, each part's pieces in a thread of its own.
    class InPlaceScan {
    public:
        virtual ~InPlaceScan() = default;
        // Before any piece: where the first line that starts in the second part begins (the
        // first part's lines end there), the end of the bytes when no line starts there.
        virtual void parted(std::size_t secondFrom) = 0;
        // After each piece of a part: the bytes from the document's start to the piece's end
        // (or to a NUL in it), with where those of the part's last pieces stand in the
        // normalised text, less the lone breaks before the part (joined() tells how many).
        virtual void seen(int part, std::string_view bytes, Placement &place) = 0;
        // In the calling thread, once for each piece read, of either part: how many bytes
        // are read so far.
        virtual void read(std::uint64_t bytes) = 0;
        // Once every part is read: the bytes that make the whole text, where any offset of
        // them stands, and the lone breaks before the second part.
        virtual void joined(std::string_view text, Placement &place,
                            std::uint64_t toldBeforeSecond) = 0;
    };

    // The file's bytes read where they lie, `chunkBytes` at a time, without a copy: mapped,
    // and each piece looked through for where its lines break just before `scan` takes it.
    // Fails as readText() does when the file cannot be read or changes meanwhile.
    DocumentText readInPlace(std::size_t chunkBytes, InPlaceScan &scan);

    // The file as it was opened.
    const FileIdentity &identity() const { return identity_; }

    // After readText or readInPlace: whether every byte read was below 128, so the text is plain
    // ASCII. Checked on each chunk while it is in the cache, which a later pass over a large text
    // would not find.
    bool asciiOnly() const { return asciiOnly_; }
    // After readText: the stretches of the text made from the chunks that held bytes above
    // 127, in order (for deciding its encoding); after readInPlace, those of its bytes.
    const std::vector<TextStretch> &highStretches() const { return highStretches_; }

private:
    [[noreturn]] void fail() const;
    [[noreturn]] void failChanged() const;
    void checkUnchanged() const;

    std::string path_;
    fileio::Fd fd_; // closing it drops the lock
    // Size and modification time at opening, to tell a file that changes while it is read.
    std::uint64_t size_ = 0;
    std::uint64_t read_ = 0;
    std::timespec modified_{};
    FileIdentity identity_;
    std::string head_;
    bool headRead_ = false;
    bool asciiOnly_ = true;
    std::vector<TextStretch> highStretches_;
};

} // namespace tl::reader
