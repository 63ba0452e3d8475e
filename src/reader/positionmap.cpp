#include "reader/positionmap.h"

#include <algorithm>
#include <cstring>

namespace tl::reader {

namespace {

// Larger pieces are not counted 64 bytes at a time: the counts would not fit.
constexpr std::size_t maxWordPiece = std::size_t(1) << 30;

} // namespace

PositionMap::PositionMap(std::size_t blockBytes, const kernels::Kernels &k)
    : kernels_(&k), blockBytes_(blockBytes ? blockBytes : 1)
{
    before_.push_back(0);
}

PositionMap::PositionMap(std::uint64_t start, bool crBefore, std::size_t blockBytes,
                         const kernels::Kernels &k)
    : PositionMap(blockBytes, k)
{
    start_ = start;
    rawLength_ = start;
    crPending_ = crBefore;
    lastByte_ = crBefore ? '\r' : 0;
    // Counts of the blocks that begin below `start` are the earlier map's.
    before_.resize(std::max<std::size_t>(
        1, static_cast<std::size_t>((start + blockBytes_ - 1) / blockBytes_)));
}

std::uint64_t PositionMap::join(PositionMap &&later)
{
    const std::uint64_t before = lone_;
    if (ended_)
        return before;
    // The later map keeps a place for each count of these, and counts on from its start.
    std::vector<std::uint64_t> counts = std::move(later.before_);
    counts.resize(std::max(counts.size(), before_.size()));
    for (std::size_t j = before_.size(); j < counts.size(); ++j)
        counts[j] += lone_;
    std::copy(before_.begin(), before_.end(), counts.begin());
    before_ = std::move(counts);
    lone_ += later.lone_;
    if (later.rawLength_ > later.start_)
        lastByte_ = later.lastByte_;
    rawLength_ = later.rawLength_;
    crPending_ = later.crPending_;
    ended_ = later.ended_;
    return before;
}

bool PositionMap::append(std::string_view piece, bool *high)
{
    if (ended_ || piece.empty())
        return !ended_;
    const char *p = piece.data();
    const char *const end = p + piece.size();
    std::uint64_t lone = lone_;
    bool cr = crPending_;
    pieceTold_ = lone;
    wordsKept_ = blockBytes_ % 64 == 0 && rawLength_ % 64 == 0 && piece.size() <= maxWordPiece;
    if (wordsKept_)
        words_.resize((piece.size() + 63) / 64);
    while (p < end && !ended_) {
        if (rawLength_ > 0 && rawLength_ % blockBytes_ == 0)
            before_.push_back(lone);
        const std::uint64_t room = blockBytes_ - rawLength_ % blockBytes_;
        std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>(room, static_cast<std::uint64_t>(end - p)));
        const bool crBefore = cr;
        unsigned seen = 0;
        std::uint32_t *words =
            wordsKept_ ? words_.data() + (static_cast<std::size_t>(p - piece.data()) / 64)
                       : nullptr;
        std::uint64_t told = kernels_->loneBreaks(p, n, &cr, &seen, words);
        if (seen & kernels::seenNul) { // the text ends there: counted again up to it
            n = static_cast<std::size_t>(static_cast<const char *>(std::memchr(p, 0, n)) - p);
            cr = crBefore;
            seen = 0;
            told = kernels_->loneBreaks(p, n, &cr, &seen, words);
            ended_ = true;
        }
        if (words) // counted from the start of the piece
            for (std::size_t i = 0, count = (n + 63) / 64; i < count; ++i)
                words[i] += static_cast<std::uint32_t>(lone - pieceTold_);
        if (high && (seen & kernels::seenHigh))
            *high = true;
        lone += told;
        p += n;
        rawLength_ += n;
    }
    lone_ = lone;
    crPending_ = cr;
    if (p > piece.data())
        lastByte_ = p[-1];
    return !ended_;
}

void PositionMap::finish()
{
    // The count at the very end, when the text ends on a block's edge.
    if (rawLength_ > 0 && rawLength_ % blockBytes_ == 0 &&
        before_.size() * blockBytes_ == rawLength_)
        before_.push_back(lone_);
    // Nothing follows a CR at the end: it is lone.
    lone_ += crPending_;
    crPending_ = false;
}

void PositionMap::takeLastPieceWords(std::vector<std::uint32_t> &into)
{
    if (!wordsKept_) {
        into.clear();
        return;
    }
    into.swap(words_);
    wordsKept_ = false; // no longer here
}

std::string_view PositionMap::closeLastLine()
{
    if (!closingBreak()) {
        finish();
        return {};
    }
    constexpr std::string_view closing = "\r\n";
    ended_ = false; // a NUL ended the text: the break goes where it was
    append(closing);
    ended_ = true;
    finish();
    return closing;
}

bool PositionMap::isLone(std::string_view raw, std::uint64_t at) const
{
    const char c = raw[at];
    if (c == '\r')
        return at + 1 >= rawLength_ || raw[at + 1] != '\n';
    if (c == '\n')
        return at == 0 || raw[at - 1] != '\r';
    return false;
}

bool PositionMap::crLoneAt(std::string_view raw, bool cr, std::uint64_t rawOffset) const
{
    return cr && rawOffset > 0 && (rawOffset >= rawLength_ || raw[rawOffset] != '\n');
}

std::uint64_t PositionMap::loneBefore(std::string_view raw, std::uint64_t from, std::uint64_t told,
                                      std::uint64_t rawOffset) const
{
    bool cr = from > 0 && raw[from - 1] == '\r';
    told += kernels_->loneBreaks(raw.data() + from, static_cast<std::size_t>(rawOffset - from), &cr,
                                 nullptr, nullptr);
    return told + crLoneAt(raw, cr, rawOffset);
}

std::uint64_t PositionMap::blockStart(std::string_view raw, std::uint64_t j) const
{
    return j * blockBytes_ + loneBefore(raw, j * blockBytes_, before_[j], j * blockBytes_);
}

std::uint64_t PositionMap::normalisedOf(std::string_view raw, std::uint64_t rawOffset) const
{
    rawOffset = std::min(rawOffset, rawLength_);
    const std::uint64_t block = rawOffset / blockBytes_;
    return rawOffset + loneBefore(raw, block * blockBytes_, before_[block], rawOffset);
}

std::uint64_t PositionMap::Cursor::normalisedOf(std::uint64_t rawOffset)
{
    rawOffset = std::min(rawOffset, map_.rawLength_);
    if (rawOffset < at_)
        return map_.normalisedOf(raw_, rawOffset);
    // Far ahead: on from the count kept at the start of its block.
    const std::uint64_t block = rawOffset / map_.blockBytes_;
    if (block > at_ / map_.blockBytes_ && block < map_.before_.size()) {
        at_ = block * map_.blockBytes_;
        told_ = map_.before_[block];
        crBefore_ = raw_[at_ - 1] == '\r';
    }
    told_ += map_.kernels_->loneBreaks(raw_.data() + at_, static_cast<std::size_t>(rawOffset - at_),
                                       &crBefore_, nullptr, nullptr);
    at_ = rawOffset;
    return rawOffset + told_ + map_.crLoneAt(raw_, crBefore_, rawOffset);
}

PositionMap::RawPlace PositionMap::rawOf(std::string_view raw, std::uint64_t offset) const
{
    // The last block that begins at or before the offset, by where it begins in the text.
    std::uint64_t low = 0;
    std::uint64_t high = before_.size(); // the block sought is below high
    while (high - low > 1) {
        const std::uint64_t mid = low + (high - low) / 2;
        if (blockStart(raw, mid) <= offset)
            low = mid;
        else
            high = mid;
    }
    std::uint64_t at = low * blockBytes_;
    std::uint64_t normalised = blockStart(raw, low);
    for (; at < rawLength_; ++at) {
        const std::uint64_t bytes = 1 + isLone(raw, at);
        if (offset < normalised + bytes)
            return {at, static_cast<unsigned>(offset - normalised)};
        normalised += bytes;
    }
    return {rawLength_, static_cast<unsigned>(std::min<std::uint64_t>(offset - normalised, 1))};
}

void PositionMap::cut(std::string_view raw, std::uint64_t from, std::uint64_t to,
                      std::string &out) const
{
    to = std::min(to, normalisedLength());
    if (from >= to)
        return;
    std::uint64_t left = to - from;
    out.reserve(out.size() + static_cast<std::size_t>(left));
    const RawPlace start = rawOf(raw, from);
    std::uint64_t at = start.offset;
    unsigned skip = start.second; // of the two bytes of a lone break, the first is not wanted
    while (left > 0 && at < rawLength_) {
        // The bytes up to the next break, as they are.
        std::uint64_t run = at;
        const std::uint64_t runEnd = std::min(rawLength_, at + left);
        while (run < runEnd && raw[run] != '\r' && raw[run] != '\n')
            ++run;
        out.append(raw.data() + at, static_cast<std::size_t>(run - at));
        left -= run - at;
        at = run;
        if (left == 0 || at == rawLength_)
            break;
        if (isLone(raw, at)) {
            const std::string_view pair = std::string_view("\r\n").substr(skip);
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(pair.size(), left));
            out.append(pair.data(), n);
            left -= n;
        } else {
            out.push_back(raw[at]);
            --left;
        }
        skip = 0;
        ++at;
    }
    if (left > 0) { // the closing CR LF
        const std::string_view pair = std::string_view("\r\n").substr(skip);
        out.append(pair.data(),
                   static_cast<std::size_t>(std::min<std::uint64_t>(pair.size(), left)));
    }
}

} // namespace tl::reader
