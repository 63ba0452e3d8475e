#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "reader/encoding.h"

struct UConverter;

// Converting between the encodings of documents and Unicode, by ICU.
namespace tl::reader {

// The key in the bytes of `encoding`, where it is looked for. The key itself for UTF-8, for
// Latin1 (undecided, so matched as typed, as always) and for UTF-16 (whose text is UTF-8 by
// the time it is searched); also when it is no valid UTF-8 (typed in another encoding long
// ago) or holds a character that the encoding lacks, so that it is matched as typed rather
// than in part or in a stand-in character.
std::string keyInEncoding(std::string_view key, TextEncoding encoding);

// Decodes `bytes` into `out`, which has room for bytes.size() UTF-16 units (no encoding here
// needs more, UTF-16 being converted to UTF-8 before); gives the number of units written. A
// broken or unknown character becomes U+FFFD. Not for the UTF-16 encodings.
std::size_t decodeText(std::string_view bytes, TextEncoding encoding, char16_t *out);
std::u16string decodeText(std::string_view bytes, TextEncoding encoding);

// The text of a UTF-16 document as UTF-8, converted piece by piece as it is read, so that
// searching and cutting sections work on it as on any UTF-8 document. This is a copy of the
// text in another form: positions count its bytes, not those of the file. A byte-order mark
// at the start is dropped; a broken character becomes U+FFFD, as does an odd byte at the end.
class Utf16ToUtf8 {
public:
    explicit Utf16ToUtf8(TextEncoding byteOrder); // Utf16Le or Utf16Be
    ~Utf16ToUtf8();
    Utf16ToUtf8(const Utf16ToUtf8 &) = delete;
    Utf16ToUtf8 &operator=(const Utf16ToUtf8 &) = delete;

    // The UTF-8 of the next piece of the file, valid until the next call; `last` when no
    // piece follows.
    std::string_view convert(std::string_view piece, bool last);

private:
    static constexpr std::size_t pivotUnits = 1024;

    TextEncoding byteOrder_;
    UConverter *from_ = nullptr;
    UConverter *to_ = nullptr;
    std::string out_;
    std::string first_; // the first bytes, until it is known whether they are a mark
    char16_t pivot_[pivotUnits];
    char16_t *pivotSource_ = pivot_;
    char16_t *pivotTarget_ = pivot_;
    bool started_ = false;
};

} // namespace tl::reader
