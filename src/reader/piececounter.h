#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "reader/kernels.h"
#include "reader/positionmap.h"

namespace tl::reader {

// A piece of a document's mapped bytes, counted, as the scan takes it.
struct CountedPiece {
    std::size_t start = 0;
    std::size_t end = 0;              // where the text stops in it: its end, or a NUL
    std::uint64_t told = 0;           // lone breaks the bytes before it tell of
    std::vector<std::uint32_t> words; // ... and those before each 64 of its bytes, from there
    bool high = false;                // a byte above 127 in it (after a NUL too)
    bool ended = false;               // a NUL ended the text in it
};

// Places offsets that lie in the last two pieces counted, reading at most 64 bytes.
class RecentPieces final : public Placement {
public:
    RecentPieces(std::string_view bytes, const CountedPiece *before, const CountedPiece &last)
        : bytes_(bytes), before_(before), last_(&last)
    {
    }
    std::optional<std::uint64_t> normalisedOf(std::uint64_t raw) override;

private:
    const kernels::Kernels &kernels_ = kernels::best();
    std::string_view bytes_;
    const CountedPiece *before_;
    const CountedPiece *last_;
};

// Counts the line breaks of a stretch of a document's mapped bytes piece by piece, each just
// before the scan takes it, so that the scan finds the piece in the cache. The scan holds the
// piece it was given last and the one before.
class PieceCounter {
public:
    // Bytes [from, to) of `bytes`; from a multiple of 64, each piece keeps its 64-byte counts.
    PieceCounter(std::string_view bytes, std::size_t from, std::size_t to, std::size_t pieceBytes);

    // The next piece, counted; none after the last, nor after one a NUL ended the text in.
    const CountedPiece *next();
    // After the last piece: the map of all of them.
    PositionMap finish() { return std::move(positions_); }

private:
    std::string_view bytes_;
    std::size_t at_;
    std::size_t to_;
    std::size_t pieceBytes_;
    PositionMap positions_;
    std::array<CountedPiece, 2> pieces_;
    std::size_t counted_ = 0;
    bool more_ = true;
};

} // namespace tl::reader
