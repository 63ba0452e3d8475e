#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tl::reader {

class ReaderState;

// Narrows the contents entries to those whose titles hold a query, case ignored as in
// FindPattern, as the query is typed: a query that goes on from one asked before is looked for
// only among the entries that one kept. Reads the titles in the document text and copies none.
//
// Reads the state's text: valid while the state keeps the same document.
class TitleFilter {
public:
    explicit TitleFilter(const ReaderState &state) : state_(state) {}

    // The entries whose titles hold `utf8Query`, in order, or null for an empty query: every
    // entry. Valid until the next call.
    const std::vector<std::uint32_t> *narrow(std::string_view utf8Query);

private:
    struct Step {
        std::string query;
        std::vector<std::uint32_t> entries;
    };

    const ReaderState &state_;
    std::vector<Step> steps_; // each query going on from the one before it
};

} // namespace tl::reader
