#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/encoding.h"
#include "reader/kernels.h"
#include "reader/scan.h"

namespace tl::reader {

// The first CR or LF at or after `from`, npos when none: the end of a line, its CR in a
// normalised text.
std::size_t lineBreakFrom(std::string_view text, std::size_t from);

// The title of a mark at index `mark` whose line ends with the break at index `lineEnd`: the
// bytes between the key and that break, leading spaces removed.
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

// The scan loop over a normalised text that may still be growing at its end: each call of
// scan() goes on where the last one stopped, so the text can be scanned piece by piece while
// it is still hot from being written, with the same marks as one scan of the whole. Every
// position is visited in turn, a mark is taken where the key starts, and the rest of a marked
// line up to its end is passed over: its CR in a normalised text, else its first CR or LF (so
// the same marks and titles come from a document's own bytes). A key holding CR or LF finds
// no mark. In a text of a CJK
// code page, a key found inside another character is no mark: the scan goes on at the next
// byte, as after any position without a mark.
class MarkScanner {
public:
    explicit MarkScanner(std::string_view key, const kernels::Kernels &k = kernels::best(),
                         TextEncoding encoding = TextEncoding::Utf8);

    // About how long the text scanned will be, so that the lists of marks can be sized once
    // from what the first pieces hold rather than grown by doubling.
    void expectLength(std::uint64_t bytes) { expected_ = bytes; }
    // Scans from `at`, where a line starts, rather than from the start: a part of a text
    // scanned apart from the rest. Before the first scan().
    void startAt(std::size_t at) { start_ = next_ = at; }

    // `text` is the whole text so far (it may have moved since the last call); `complete`
    // when nothing more will follow.
    void scan(std::string_view text, bool complete);

    // Visits so far: every position scanned but those passed over after marks.
    std::uint64_t visits() const { return visits_; }
    // The marks found so far, where they lie in the text scanned.
    const std::vector<Position> &markPositions() const { return marks_.markPos; }
    Marks takeMarks() { return std::move(marks_); }

private:
    const kernels::Kernels &kernels_;
    std::string key_;
    bool searchable_;
    CharacterStarts starts_;
    std::size_t start_ = 0;
    std::size_t next_ = 0; // the next visit, or where the search for a marked line's end goes on
    bool inMarkedLine_ = false; // looking for the break that ends the last mark's line
    std::size_t lastMark_ = 0;
    std::uint64_t visits_ = 0;
    std::uint64_t expected_ = 0;
    std::size_t marksBefore_ = 0; // marks found before the last piece
    std::size_t prefaulted_ = 0;  // marks that fit in pages already asked for
    Marks marks_;

    void reserveAhead();
};

} // namespace tl::reader
