#pragma once

// What ScanContents does with a file, done on bytes held in memory with a chosen variant of
// the byte loops, so that a table of cases can run on every variant the processor has.

#include <string>
#include <string_view>
#include <vector>

#include "reader/doctext.h"
#include "reader/documenttext.h"
#include "reader/kernels.h"
#include "reader/marks.h"
#include "reader/normalise.h"

namespace tl::test {

// Every instruction-set variant of the byte loops this processor runs, the baseline first; a
// trace names each by its place here.
inline const std::vector<const reader::kernels::Kernels *> &variants()
{
    static const std::vector<const reader::kernels::Kernels *> all = reader::kernels::available();
    return all;
}

// The normalised form of `bytes`, given in one piece.
inline reader::DocText normalised(std::string_view bytes,
                                  const reader::kernels::Kernels &kernels = reader::kernels::best())
{
    reader::DocTextBuilder builder(bytes.size(), kernels);
    builder.append(bytes);
    return builder.finish();
}

// The whole normalised text of a document read in place, cut out at once.
inline std::string wholeText(const reader::DocumentText &text)
{
    return text.cut(0, text.length());
}

// The scan loop over a whole normalised text, telling the sink "advance" as the visits add up
// ("begin" is the caller's).
inline reader::Marks scanWhole(std::string_view text, std::string_view key,
                               reader::ProgressSink &sink,
                               const reader::kernels::Kernels &kernels = reader::kernels::best())
{
    reader::MarkScanner scanner(key, kernels);
    scanner.scan(text, true);
    reader::VisitCounter(text.size()).visit(scanner.visits(), sink);
    return scanner.takeMarks();
}

} // namespace tl::test
