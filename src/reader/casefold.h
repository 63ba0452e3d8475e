#pragma once

#include <vector>

namespace tl::reader {

// Unicode's simple case folding: the character that `c` stands for when case is ignored
// (one character for one, so that 'ß' stays 'ß'; 'Σ', 'σ' and 'ς' all give 'σ').
char32_t foldCase(char32_t c);

// Every character that folds to what `c` folds to, `c` among them, in increasing order.
std::vector<char32_t> caseVariants(char32_t c);

} // namespace tl::reader
