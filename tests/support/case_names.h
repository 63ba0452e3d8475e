#pragma once

#include <ostream>

namespace tl::test::cases {

// Names a case of a table-driven test by its `name` wherever GoogleTest prints it. A test
// file takes it with `using tl::test::cases::PrintTo;` in the namespace of its case types.
template <class Case>
requires requires(std::ostream &os, const Case &c)
{
    os << c.name;
}
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace tl::test::cases
