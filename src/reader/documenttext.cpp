/*
 * Holds an open document's text, either a mapped file or an owned copy; bytes_ views whichever is
 * kept, and positions_ maps those bytes to normalised offsets.
 */
#include "reader/documenttext.h"

#include <utility>

namespace tl::reader {

DocumentText::DocumentText(MappedFile mapped, PositionMap positions, FileIdentity identity)
    : mapped_(std::move(mapped)), positions_(std::move(positions)),
      bytes_(mapped_.withSpare().substr(0, static_cast<std::size_t>(positions_.rawLength()))),
      identity_(identity)
{
}

DocumentText::DocumentText(DocText copy) : copy_(std::move(copy)), bytes_(copy_.view())
{
    // The copy's bytes are already the normalised text, so the map is built over them in one
    // append and closed at once.
    positions_.append(bytes_);
    positions_.finish();
}

std::string DocumentText::cut(std::uint64_t from, std::uint64_t to) const
{
    std::string out;
    positions_.cut(bytes_, from, to, out);
    return out;
}

bool DocumentText::unchanged(const std::string &path) const
{
    if (!identity_)
        return true;
    return !mapped_.lostBytes() && FileIdentity::at(path) == identity_;
}

void DocumentText::release()
{
    bytes_ = {};
    mapped_ = MappedFile();
    copy_.release();
    positions_ = PositionMap();
    identity_.reset();
}

} // namespace tl::reader
