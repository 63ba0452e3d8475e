#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "reader/encoding.h"

// Deciding a document's encoding when the user has not chosen one: once per open, from a few
// thousand bytes whatever the document's size.
namespace tl::reader {

// So many first bytes of a document are looked at before it is read.
inline constexpr std::size_t headBytes = 4096;

struct ByteOrderMark {
    TextEncoding encoding; // Utf8, Utf16Le or Utf16Be
    std::size_t length;
};

// The byte-order mark that `head`, a document's first bytes, begins with, if any.
std::optional<ByteOrderMark> byteOrderMark(std::string_view head);

// Whether `head`, a document's first bytes without a byte-order mark, is UTF-16 text and in
// which byte order: enough units (8 at least) whose high byte is zero, as every ASCII
// character and line break has, mostly on the same side of the pair, well-formed pairs of
// surrogates, and no NUL or control character other than the usual white space. A text in
// any other encoding holds no zero byte at all (one would end it), so a single NUL in a
// short file never passes.
std::optional<TextEncoding> utf16WithoutMark(std::string_view head);

// A stretch of a document's text, [from, to) in bytes.
struct TextStretch {
    std::size_t from = 0;
    std::size_t to = 0;
};

// The encoding of a text that is not plain ASCII, from a few of the stretches that hold bytes
// above 127, spread over the whole text (all of them when there are few): UTF-8 when they are
// valid UTF-8; else what ICU's detector finds in lines of theirs with such bytes, with enough
// confidence and evidence, among the encodings known here; else Latin1 (undecided).
TextEncoding decideEncoding(std::string_view text, std::span<const TextStretch> highStretches);

// How much of the text around a stretch the decision may look at.
inline constexpr std::size_t sampleBytesBefore = 200;
inline constexpr std::size_t sampleBytesAfter = 1000;

// The same for a text that is not held in one piece: `around(stretch)` gives the text from
// sampleBytesBefore before the stretch to sampleBytesAfter after it (as far as the text goes)
// and moves the stretch to where it lies in what it gives.
using TextAround = std::function<std::string(TextStretch &stretch)>;
TextEncoding decideEncoding(std::span<const TextStretch> highStretches, const TextAround &around);

} // namespace tl::reader
