#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/kernels.h"

namespace tl::reader {

// Where each byte of the normalised text comes from in the document's own bytes, without
// keeping the normalised text. The two differ only in their line breaks: the text ends at the
// first NUL, a lone CR or lone LF becomes CR LF (one byte more), and an unfinished last line
// gets CR LF. So a byte's normalised offset is its raw offset plus the lone breaks before it;
// the count kept at the start of every block of raw bytes leaves at most one block to look
// through for any offset, at 8 bytes per block.
//
// Built from the raw bytes in order, in pieces of any size, then finished. The lookups take
// the raw bytes again (at least rawLength() of them, the same as were built from) and give
// 0-based offsets.
class PositionMap {
public:
    // One block's count is 8 bytes: 512 KiB of counts per GiB of document, and a lookup
    // looks through no more than 16 KiB.
    static constexpr std::size_t defaultBlockBytes = std::size_t(16) << 10;

    explicit PositionMap(std::size_t blockBytes = defaultBlockBytes,
                         const kernels::Kernels &k = kernels::best());
    // The map of the raw bytes from `start` on (on a 64-byte step, its pieces keep their
    // 64-byte counts), built while those before it are mapped elsewhere, then joined to their
    // map; `crBefore` says whether the byte before `start` is a CR. Until then its counts
    // leave out the lone breaks before `start`.
    PositionMap(std::uint64_t start, bool crBefore, std::size_t blockBytes = defaultBlockBytes,
                const kernels::Kernels &k = kernels::best());

    // Takes over the map of the bytes that follow these, built from where these end (and
    // with the same block size): unless a NUL ended the text here, this becomes the map of
    // both. Gives the lone breaks that the bytes before `later` tell of.
    std::uint64_t join(PositionMap &&later);

    // Room for the counts of this many raw bytes in all, taken at once rather than grown.
    void expect(std::uint64_t rawBytes)
    {
        before_.reserve(static_cast<std::size_t>(rawBytes / blockBytes_ + 2));
    }

    // Takes the next raw bytes. False once a NUL has ended the text; later bytes are ignored.
    // Sets `high` (when given) if any byte taken is above 127.
    bool append(std::string_view piece, bool *high = nullptr);
    // After the last piece: a CR at the very end is a lone one.
    void finish();
    // In place of finish() where the raw bytes have room for two more: an unfinished last
    // line gets its CR LF as raw bytes of their own, at rawLength() before the call. Gives
    // the bytes that the caller puts there (none when the last line is finished), so that
    // the raw bytes alone make the whole normalised text.
    std::string_view closeLastLine();

    // The raw bytes that make the text: all of them up to the first NUL.
    std::uint64_t rawLength() const { return rawLength_; }
    // The length of the normalised text (after finish()).
    std::uint64_t normalisedLength() const { return rawLength_ + lone_ + (closingBreak() ? 2 : 0); }

    // The normalised offset of the first byte made from raw byte `rawOffset` (up to
    // rawLength(), which gives where the closing CR LF begins, or the end).
    std::uint64_t normalisedOf(std::string_view raw, std::uint64_t rawOffset) const;

    // The raw byte that normalised byte `offset` (below normalisedLength()) is made from, and
    // which of the bytes made from it it is: 1 for the LF after a lone CR and for the LF of a
    // lone LF (whose CR is the added one). The closing CR LF comes from rawLength().
    struct RawPlace {
        std::uint64_t offset = 0;
        unsigned second = 0;
        bool operator==(const RawPlace &) const = default;
    };
    RawPlace rawOf(std::string_view raw, std::uint64_t offset) const;

    // Appends the normalised bytes from `from` up to, not including, `to` (both at most
    // normalisedLength()) to `out`.
    void cut(std::string_view raw, std::uint64_t from, std::uint64_t to, std::string &out) const;

    // The piece taken last: the lone breaks told of before it, and (handed over without a
    // copy, taking `into`'s memory for the next piece's) those told of before each 64 of its
    // bytes, counted from its start; none when the piece does not start on a 64-byte step.
    std::uint64_t lastPieceTold() const { return pieceTold_; }
    void takeLastPieceWords(std::vector<std::uint32_t> &into);

    // Whether raw byte `at` (below rawLength()) is a lone CR or LF: two normalised bytes.
    bool loneAt(std::string_view raw, std::uint64_t at) const { return isLone(raw, at); }

    // normalisedOf() for raw offsets asked in increasing order, as a scan finds its marks:
    // each counts on from the one before rather than from its block's start.
    class Cursor {
    public:
        Cursor(const PositionMap &map, std::string_view raw) : map_(map), raw_(raw) {}
        std::uint64_t normalisedOf(std::uint64_t rawOffset);

    private:
        const PositionMap &map_;
        std::string_view raw_;
        std::uint64_t at_ = 0;
        std::uint64_t told_ = 0; // lone breaks the bytes below at_ tell of
        bool crBefore_ = false;
    };

private:
    bool closingBreak() const { return rawLength_ > 0 && lastByte_ != '\r' && lastByte_ != '\n'; }
    bool isLone(std::string_view raw, std::uint64_t at) const;
    // Whether a CR (`cr`) right before `rawOffset` is lone, as the byte at it tells.
    bool crLoneAt(std::string_view raw, bool cr, std::uint64_t rawOffset) const;
    // Lone breaks below `rawOffset`, given those that the bytes below `from` tell of.
    std::uint64_t loneBefore(std::string_view raw, std::uint64_t from, std::uint64_t told,
                             std::uint64_t rawOffset) const;
    // Where block j begins in the normalised text.
    std::uint64_t blockStart(std::string_view raw, std::uint64_t j) const;

    const kernels::Kernels *kernels_;
    std::uint64_t blockBytes_;
    std::uint64_t start_ = 0; // the first raw byte taken
    // before_[j]: the lone breaks that the bytes below j blocks tell of (a CR that ends the
    // block before is told of by the block's first byte).
    std::vector<std::uint64_t> before_;
    std::uint64_t rawLength_ = 0;
    std::uint64_t lone_ = 0; // lone breaks told of so far; all of them after finish()
    bool crPending_ = false; // the last byte taken is a CR whose LF may be in the next piece
    bool ended_ = false;
    char lastByte_ = 0;
    // The piece taken last: the lone breaks told of before it and before each 64 of its bytes
    // (when kept), so that the marks found in it are placed without reading it again.
    std::uint64_t pieceTold_ = 0;
    std::vector<std::uint32_t> words_;
    bool wordsKept_ = false;
};

// Where raw offsets of a text being read stand in its normalised text, asked in increasing
// order; none for one that cannot be told yet.
class Placement {
public:
    virtual ~Placement() = default;
    virtual std::optional<std::uint64_t> normalisedOf(std::uint64_t rawOffset) = 0;
};

// Placement by a map, for any offset below its rawLength().
class MapPlacement final : public Placement {
public:
    MapPlacement(const PositionMap &map, std::string_view raw) : cursor_(map, raw) {}
    std::optional<std::uint64_t> normalisedOf(std::uint64_t rawOffset) override
    {
        return cursor_.normalisedOf(rawOffset);
    }

private:
    PositionMap::Cursor cursor_;
};

} // namespace tl::reader
