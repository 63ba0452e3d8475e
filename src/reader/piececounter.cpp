#include "reader/piececounter.h"

#include <utility>

#include "common/utf8.h"
#include "reader/kernels.h"

namespace tl::reader {

std::optional<std::uint64_t> RecentPieces::normalisedOf(std::uint64_t raw)
{
    for (const CountedPiece *piece : {last_, before_}) {
        if (!piece || raw < piece->start || raw >= piece->end || piece->words.empty())
            continue;
        const auto word = static_cast<std::size_t>(raw - piece->start) / 64;
        const std::size_t from = piece->start + word * 64;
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

PieceCounter::PieceCounter(std::string_view bytes, std::size_t pieceBytes)
    : bytes_(bytes), pieceBytes_(pieceBytes), thread_([this] { run(); })
{
}

template <class Ready> void PieceCounter::spinFor(Ready ready)
{
    constexpr int spins = 4096;
    for (int i = 0; i < spins && !ready(); ++i) {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
}

const CountedPiece *PieceCounter::next()
{
    spinFor([this] { return counted_.load() > taken_.load() || done_.load(); });
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return counted_ > taken_ || done_; });
    if (counted_ == taken_)
        return nullptr;
    const CountedPiece *piece = &pieces_[taken_++ % ring];
    lock.unlock();
    changed_.notify_all();
    return piece;
}

PositionMap PieceCounter::finish()
{
    stop();
    if (failure_)
        std::rethrow_exception(failure_);
    return std::move(positions_);
}

void PieceCounter::stop()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void PieceCounter::run()
{
    try {
        bool more = true;
        for (std::size_t at = 0, i = 0; more && at < bytes_.size(); at += pieceBytes_, ++i) {
            {
                // Piece i goes where piece i - ring was, which the scan must no longer hold.
                spinFor([&] { return i + 2 < taken_.load() + ring; });
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || i + 2 < taken_ + ring; });
                if (stop_)
                    break;
            }
            CountedPiece &counted = pieces_[i % ring];
            const std::string_view piece = bytes_.substr(at, pieceBytes_);
            bool high = false;
            more = positions_.append(piece, &high);
            counted.start = at;
            counted.end = static_cast<std::size_t>(positions_.rawLength());
            counted.told = positions_.lastPieceTold();
            positions_.takeLastPieceWords(counted.words);
            if (!more) // the bytes after the NUL count too
                high = high || !isAscii(piece.substr(counted.end - at));
            counted.high = high;
            counted.ended = !more;
            {
                const std::lock_guard lock(mutex_);
                ++counted_;
            }
            changed_.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
    }
    {
        const std::lock_guard lock(mutex_);
        done_ = true;
    }
    changed_.notify_all();
}

} // namespace tl::reader
