#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "reader/kernels.h"
#include "reader/positionmap.h"

namespace tl::reader {

// A piece of a document's mapped bytes as the counting thread leaves it for the scan.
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

// Counts the line breaks of a document's mapped bytes piece by piece in a thread of its own,
// a few pieces ahead of the scan, which takes each piece's counts when it comes to it: the
// counting, which fetches the bytes from memory, overlaps the scan's own work. The scan holds
// the piece it was given last and the one before; the thread never writes over those.
class PieceCounter {
public:
    PieceCounter(std::string_view bytes, std::size_t pieceBytes);
    ~PieceCounter() { stop(); }
    PieceCounter(const PieceCounter &) = delete;
    PieceCounter &operator=(const PieceCounter &) = delete;

    // The next piece, once counted; none after the last.
    const CountedPiece *next();
    // After the last piece: the map of all of them. Throws what the thread failed with.
    PositionMap finish();

private:
    static constexpr std::size_t ring = 16;

    void stop();
    void run();
    // Waits a little without sleeping until `ready`: a piece takes some microseconds, less
    // than going to sleep and being woken up.
    template <class Ready> static void spinFor(Ready ready);

    std::string_view bytes_;
    std::size_t pieceBytes_;
    PositionMap positions_; // the thread's until it has ended
    std::array<CountedPiece, ring> pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<std::size_t> counted_ = 0; // pieces ready
    std::atomic<std::size_t> taken_ = 0;   // pieces given to the scan
    std::atomic<bool> done_ = false;
    bool stop_ = false;
    std::exception_ptr failure_;
    std::thread thread_; // last: it starts once the rest is ready
};

} // namespace tl::reader
