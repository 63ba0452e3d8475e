#pragma once

#include <string>
#include <vector>

namespace tl {

// An ordered list of byte strings: never sorted, duplicates allowed. An index outside the
// list raises "List index out of bounds (%d)" and leaves the list unchanged.
class LineList {
public:
    LineList() = default;
    LineList(std::initializer_list<std::string> lines) : lines_(lines) {}

    int count() const { return static_cast<int>(lines_.size()); }
    bool empty() const { return lines_.empty(); }
    const std::string &at(int index) const;

    void append(std::string text) { lines_.push_back(std::move(text)); }
    void replace(int index, std::string text);
    void remove(int index);
    void clear() { lines_.clear(); }

    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }
    bool operator==(const LineList &) const = default;

private:
    void check(int index) const;

    std::vector<std::string> lines_;
};

} // namespace tl
