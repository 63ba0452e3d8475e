/*
 * Keeps the visited sections as a list with a cursor `at_`. `visit` drops the entries after the
 * cursor and appends the new one. `back` and `forward` move the cursor one step and give the entry
 * there.
 */
#include "reader/history.h"

namespace tl::reader {

void SectionHistory::visit(std::size_t entry)
{
    if (!visited_.empty()) {
        // `at_` indexes an entry only when the list is non-empty, hence the check inside.
        if (visited_[at_] == entry)
            return;
        visited_.resize(at_ + 1);
    }
    // At the limit the oldest entry goes first; e.g. limit 3 and [1,2,3], visiting 4 leaves
    // [2,3,4] with `at_` 2.
    if (visited_.size() == limit_)
        visited_.erase(visited_.begin());
    visited_.push_back(entry);
    at_ = visited_.size() - 1;
}

void SectionHistory::clear()
{
    visited_.clear();
    at_ = 0;
}

std::optional<std::size_t> SectionHistory::current() const
{
    if (visited_.empty())
        return std::nullopt;
    return visited_[at_];
}

std::optional<std::size_t> SectionHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return visited_[--at_];
}

std::optional<std::size_t> SectionHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return visited_[++at_];
}

} // namespace tl::reader
