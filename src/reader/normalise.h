#pragma once

#include <cstddef>
#include <string_view>

#include "reader/doctext.h"
#include "reader/kernels.h"

namespace tl::reader {

// Builds a DocText from a document's bytes given in any number of pieces: drops everything
// from the first NUL on, turns every CR LF, lone CR and lone LF into CR LF and closes an
// unfinished last line. Writes straight into the text's own buffer, reserved as address
// space for the worst case (every byte a break) so that it fills without copying; the part
// not used is given back by finish().
class DocTextBuilder {
public:
    // Reserves for about `expectedBytes` of input; more input is still taken.
    explicit DocTextBuilder(std::size_t expectedBytes, const kernels::Kernels &k = kernels::best());
    ~DocTextBuilder();
    DocTextBuilder(const DocTextBuilder &) = delete;
    DocTextBuilder &operator=(const DocTextBuilder &) = delete;

    // Takes the next bytes of the document. False once a NUL has ended the text; later
    // bytes are ignored.
    bool append(std::string_view bytes);
    // The text as far as it is normalised; valid until the next call.
    std::string_view written() const { return text_.view(); }

    // The finished text; the builder is empty afterwards.
    DocText finish();

private:
    static constexpr std::size_t blockBytes = 64;

    void ensureRoom(std::size_t inputBytes);
    void prefault(std::size_t upTo);

    const kernels::Kernels &kernels_;
    DocText text_;
    bool ended_ = false;
    bool crLfDone_ = false;      // the last piece ended with a CR whose LF is already written
    std::size_t prefaulted_ = 0; // pages below this offset are in memory already
};

} // namespace tl::reader
