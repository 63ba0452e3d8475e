#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "reader/scan.h"

namespace tl {

// Index of the first occurrence of `key` in `text` that starts at or after `from`, or npos.
// An empty key occurs nowhere, nor does one that would run past the end.
std::size_t findKey(std::string_view text, std::size_t from, std::string_view key);

// The title of a mark at index `mark` whose line ends with the CR at index `lineEnd`: the
// bytes between the key and that CR, leading spaces removed.
Title cutTitle(std::string_view text, std::size_t mark, std::size_t keyLength, std::size_t lineEnd);

// Counts visits and tells the sink "advance" each time the count passes L div 100.
class VisitCounter {
public:
    explicit VisitCounter(std::uint64_t textLength) : interval_(textLength / 100) {}
    void visit(std::uint64_t visits, ProgressSink &sink);

private:
    std::uint64_t interval_;
    std::uint64_t count_ = 0;
};

struct Marks {
    std::vector<Position> markPos;
    std::vector<Title> titles;
};

// The scan loop over a normalised text: every position is visited in turn, a mark is taken
// where the key starts, and the rest of a marked line up to its CR is passed over. Tells the
// sink "advance" exactly as the visits add up ("begin" is the caller's). A key holding CR or
// LF finds no mark.
Marks FindMarks(std::string_view text, std::string_view key, ProgressSink &sink);

} // namespace tl
