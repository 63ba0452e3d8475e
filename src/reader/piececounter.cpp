/*
 * Counts a stretch of mapped bytes through a PositionMap one piece at a time, keeping the last two
 * pieces in a two-slot ring. next() appends each piece to the map and stores the lone breaks told
 * before it and before each of its 64-byte words. RecentPieces then places a raw offset from those
 * counts, adding only the breaks between the start of the offset's word and the offset.
 */
#include "reader/piececounter.h"

#include <algorithm>

#include "common/utf8.h"
#include "reader/kernels.h"

namespace tl::reader {

std::optional<std::uint64_t> RecentPieces::normalisedOf(std::uint64_t raw)
{
    for (const CountedPiece *piece : {last_, before_}) {
        if (!piece || raw < piece->start || raw >= piece->end || piece->words.empty())
            continue;
        // For raw = start + 130: word 2, from = start + 128, and n = 2 bytes are counted.
        const auto word = static_cast<std::size_t>(raw - piece->start) / 64;
        const std::size_t from = piece->start + word * 64;
        // A CR just before the word makes an LF at its first byte part of a pair, not lone.
        bool cr = from > 0 && bytes_[from - 1] == '\r';
        const auto n = static_cast<std::size_t>(raw) - from;
        // The 64 bytes from `from` lie in the mapping unless they run past its last page.
        const std::uint64_t rest =
            from + 64 <= bytes_.size()
                ? kernels_.loneBreaksInBlock(bytes_.data() + from, n, &cr)
                : kernels_.loneBreaks(bytes_.data() + from, n, &cr, nullptr, nullptr);
        const std::uint64_t told = piece->told + piece->words[word] + rest;
        // A CR right before is told of by the byte at the offset.
        return raw + told + (cr && bytes_[static_cast<std::size_t>(raw)] != '\n');
    }
    return std::nullopt;
}

PieceCounter::PieceCounter(std::string_view bytes, std::size_t from, std::size_t to,
                           std::size_t pieceBytes)
    : bytes_(bytes), at_(from), to_(to), pieceBytes_(pieceBytes ? pieceBytes : 1),
      positions_(from, from > 0 && bytes[from - 1] == '\r')
{
    positions_.expect(to);
}

const CountedPiece *PieceCounter::next()
{
    if (!more_ || at_ >= to_)
        return nullptr;
    // Slots alternate, so the piece returned two calls ago is overwritten here.
    CountedPiece &counted = pieces_[counted_++ % pieces_.size()];
    const std::string_view piece = bytes_.substr(at_, std::min(pieceBytes_, to_ - at_));
    bool high = false;
    more_ = positions_.append(piece, &high);
    counted.start = at_;
    counted.end = static_cast<std::size_t>(positions_.rawLength());
    counted.told = positions_.lastPieceTold();
    positions_.takeLastPieceWords(counted.words);
    if (!more_) // the bytes after the NUL count too
        high = high || !isAscii(piece.substr(counted.end - at_));
    counted.high = high;
    counted.ended = !more_;
    at_ += piece.size();
    return &counted;
}

} // namespace tl::reader
