#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tempdir.h"

// The catalogue's two files written byte by byte, so that a test can give a load exactly
// what it is to read, malformed files included.

namespace tl::test {

inline const std::string recordsName = "tlrecs.tdb";
inline const std::string treeName = "tltree.trc";

// Part of a records file: a 16-bit little-endian number.
inline std::string u16(std::size_t value)
{
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

// Part of a records file: a field, its length and then its bytes.
inline std::string field(std::string_view text)
{
    return u16(text.size()) + std::string(text);
}

// Writes a pair of catalogue files into `dir`, the tree file first.
inline void writeCatalogueFiles(const TempDir &dir, std::string_view tree, std::string_view records)
{
    dir.write(treeName, tree);
    dir.write(recordsName, records);
}

} // namespace tl::test
