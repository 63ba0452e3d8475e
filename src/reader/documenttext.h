#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "reader/doctext.h"
#include "reader/mappedfile.h"
#include "reader/positionmap.h"

namespace tl::reader {

// The text of an open document, read where it lies: the document's own bytes, mapped, with
// what it takes to find any byte of the normalised text among them. Only a section shown is
// ever normalised, into a copy of its own. Titles and searches read the bytes in place; they
// are the normalised text's bytes apart from the line breaks.
//
// The bytes are those up to the first NUL, and an unfinished last line's CR LF follows them
// in the mapping (never in the file), so they make the whole normalised text on their own.
class DocumentText {
public:
    DocumentText() = default;
    // The document's bytes in place; `positions` built over them (closed by closeLastLine()).
    DocumentText(MappedFile mapped, PositionMap positions, FileIdentity identity);
    // A text that cannot be read in place (a UTF-16 document converted while it is read) is
    // kept as a normalised copy: its own bytes are the normalised text.
    explicit DocumentText(DocText copy);

    std::string_view bytes() const { return bytes_; }
    // The length of the normalised text.
    std::uint64_t length() const { return positions_.normalisedLength(); }
    const PositionMap &positions() const { return positions_; }
    // Where the normalised text holds the first byte made from byte `raw` of bytes().
    std::uint64_t normalisedOf(std::uint64_t raw) const
    {
        return positions_.normalisedOf(bytes_, raw);
    }
    // A copy of the normalised bytes [from, to).
    std::string cut(std::uint64_t from, std::uint64_t to) const;

    // Whether the file at `path` is still the one read, with every byte as it was: another
    // program may have cut, extended, rewritten or replaced it since. A copy never changes.
    bool unchanged(const std::string &path) const;

    // Gives the mapping or the copy back; empty afterwards.
    void release();

private:
    MappedFile mapped_;
    DocText copy_;
    PositionMap positions_;
    std::string_view bytes_;
    std::optional<FileIdentity> identity_; // none for a copy
};

} // namespace tl::reader
