#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The byte loops of normalising and searching, built once per instruction set (x86-64: the
// baseline, AVX2, AVX-512BW) and chosen once for the processor at hand.
namespace tl::reader::kernels {

struct NormaliseState {
    bool crBefore = false; // the byte before the next block is a CR of the same piece
    bool ended = false;    // a NUL has ended the text
};

struct MarkHit {
    std::size_t mark;    // index of the key's first byte
    std::size_t lineEnd; // index of the break ending its line, or npos when none came yet
};

// What loneBreaks saw: a byte above 127, a NUL.
inline constexpr unsigned seenHigh = 1;
inline constexpr unsigned seenNul = 2;

struct Kernels {
    // Normalises the block of `n` (1 to 64) bytes at `in`, of which 128 may be read, into
    // `out`, of which 64 bytes past the result may be written; gives the new end of `out`.
    char *(*normaliseBlock)(const char *in, std::size_t n, char *out, NormaliseState &state);
    // Normalises whole blocks from `*in` while at least 128 bytes are left before `end`.
    char *(*normaliseBlocks)(const char **in, const char *end, char *out, NormaliseState &state);
    // From `*from` on: up to `maxHits` marks of the key (k >= 1, no CR or LF in it), each with
    // the first CR or LF after it, which ends its line (the CR of a normalised text), the rest
    // of which is passed over. Moves `*from` to the first position not examined yet: to `size`
    // after a last hit whose line has no end yet, to at least size - k + 1 once no key can
    // start any more. Gives the number of hits.
    std::size_t (*scanMarks)(const char *text, std::size_t size, std::size_t *from, const char *key,
                             std::size_t k, MarkHit *hits, std::size_t maxHits);
    // Over the `n` bytes at `in` (no more are read): how many of them tell that a line break is
    // lone, as each byte decides the one before it: an LF with no CR before it, or any byte
    // but LF after a CR. `*crBefore` says whether the byte before `in` is a CR, and is left
    // saying whether the last byte is (that CR is decided by the byte after). When `seen` is
    // given, seenHigh and seenNul are added to it for the kinds of bytes among them: one
    // pass over the bytes for all of it. When `words` is given, words[i] is set to how many
    // the bytes before in + 64 * i tell of, for each i up to (n + 63) / 64.
    std::uint64_t (*loneBreaks)(const char *in, std::size_t n, bool *crBefore, unsigned *seen,
                                std::uint32_t *words);
    // loneBreaks() over the first `n` (below 64) of the 64 bytes at `in`, all of which may be
    // read: one step of the byte loop rather than a byte at a time.
    std::uint64_t (*loneBreaksInBlock)(const char *in, std::size_t n, bool *crBefore);
};

const Kernels &best();

// Every variant this processor can run, best last (for tests).
std::vector<const Kernels *> available();

} // namespace tl::reader::kernels
