#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tl::reader {

// A key the document itself seems to use: a prefix that begins many of its lines.
struct KeySuggestion {
    std::string key;
    std::uint64_t headings = 0; // the contents entries the key gives
    bool estimated = false;     // counted in the document's first part and scaled up to all of it

    bool operator==(const KeySuggestion &) const = default;
};

// How much of a document is looked at: enough for thousands of headings, little enough to
// read while a dialog waits.
inline constexpr std::size_t keySampleBytes = std::size_t(4) << 20;
inline constexpr std::size_t maxKeySuggestions = 5;

// The likely keys of a document whose first bytes are `text`, out of `documentBytes` in all
// (text.size() when `text` is the whole document), the most frequent first. A prefix counts
// when it begins, after blanks, at least two lines with a title after it; when those lines
// are clearly shorter than the text's lines on average, as headings are, or, for a run of
// signs, mostly stand above a blank line; and when at least half of the lines it would mark
// begin with it. Quotation marks, brackets and a lone dash, which open speech and list items,
// are never offered. Only UTF-8 (and so ASCII) texts are looked at: keys are typed and kept as
// UTF-8, and in another encoding a prefix's bytes would not be the key's.
std::vector<KeySuggestion> suggestKeys(std::string_view text, std::uint64_t documentBytes);

// The same for the document at `path`, of which at most keySampleBytes are read. Anything but
// a readable regular file is "Cannot open file %s".
std::vector<KeySuggestion> suggestKeysFor(const std::string &path);

} // namespace tl::reader
