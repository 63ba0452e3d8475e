#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace tl::reader {

// The sections visited in one document, for going back and forward as in a web browser: a
// visit after going back drops the sections ahead. Visiting the section already current
// changes nothing. Keeps the last `limit` visits.
class SectionHistory {
public:
    static constexpr std::size_t defaultLimit = 1000;

    explicit SectionHistory(std::size_t limit = defaultLimit) : limit_(limit < 1 ? 1 : limit) {}

    void visit(std::size_t entry);
    void clear();

    std::optional<std::size_t> current() const;
    bool canGoBack() const { return at_ > 0; }
    bool canGoForward() const { return at_ + 1 < visited_.size(); }
    // The entry gone back (forward) to; nothing at either end.
    std::optional<std::size_t> back();
    std::optional<std::size_t> forward();

private:
    std::size_t limit_;
    std::vector<std::size_t> visited_;
    std::size_t at_ = 0; // the current visit, when there is one
};

} // namespace tl::reader
