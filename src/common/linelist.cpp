/*
 * Checks every index against the current count before reading, replacing or erasing, so a bad
 * index throws Error before the vector is touched.
 */
#include "common/linelist.h"

#include "common/error.h"
#include "common/messages.h"

namespace tl {

void LineList::check(int index) const
{
    if (index < 0 || index >= count())
        throw Error(msg::listIndexOutOfBounds(index));
}

const std::string &LineList::at(int index) const
{
    check(index);
    return lines_[static_cast<size_t>(index)];
}

void LineList::replace(int index, std::string text)
{
    check(index);
    lines_[static_cast<size_t>(index)] = std::move(text);
}

void LineList::remove(int index)
{
    check(index);
    lines_.erase(lines_.begin() + index);
}

} // namespace tl
