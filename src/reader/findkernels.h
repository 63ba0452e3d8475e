#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte loop of finding text, built once per instruction set like the scan's (see
// kernels.h) and chosen once for the processor at hand.
namespace tl::reader::kernels {

// Passes position p when (byte p | firstMask) == first and (byte p + 1 | secondMask) == second.
// A mask bit set lets that bit of the byte be either; a mask of 0xFF (with the value 0xFF) lets
// any byte pass.
struct BytePair {
    unsigned char first = 0xFF;
    unsigned char firstMask = 0xFF;
    unsigned char second = 0xFF;
    unsigned char secondMask = 0xFF;
};

// Which positions may start a hit: those passing any of the pairs and, when lastOffset is not
// 0, with (byte p + lastOffset | lastMask) == last as well.
struct CandidateFilter {
    static constexpr std::size_t maxPairs = 4;
    BytePair pairs[maxPairs];
    std::size_t pairCount = 1; // one pair that lets every position pass
    std::size_t lastOffset = 0;
    unsigned char last = 0xFF;
    unsigned char lastMask = 0xFF;
};

struct FindKernels {
    // The positions from `*from` up to `last` (both included) that pass `filter`, in order,
    // at most `maxOut` of them. Reads no byte at or past `size`: the caller keeps `last` +
    // lastOffset below it (a second byte past it fails its pair). Moves
    // `*from` to the first position not examined yet; gives the number of positions.
    std::size_t (*candidates)(const char *text, std::size_t size, std::size_t *from,
                              std::size_t last, const CandidateFilter &filter, std::size_t *out,
                              std::size_t maxOut);
    // How many positions from `from` up to `last` pass `filter`; reads as `candidates` does.
    std::uint64_t (*countPassing)(const char *text, std::size_t size, std::size_t from,
                                  std::size_t last, const CandidateFilter &filter);
};

const FindKernels &bestFind();

// Every variant this processor can run, best last (for tests).
std::vector<const FindKernels *> availableFind();

} // namespace tl::reader::kernels
