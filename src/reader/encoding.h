#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tl::reader {

// How the bytes of a document become characters on the screen, and in which bytes its key is
// looked for. Every encoding but UTF-16 keeps ASCII as it is, and none of them uses the bytes
// of CR, LF or NUL inside another character, so the normal form of a text and the positions
// in it are the same for all of them.
enum class TextEncoding {
    Utf8,   // the text is UTF-8 (plain ASCII included), or was converted to it from UTF-16
    Latin1, // undecided: one byte per character and the key as typed, so that nothing is lost
    // A document's own encoding only: its text is converted to UTF-8 while it is read.
    Utf16Le,
    Utf16Be,
    // Legacy code pages, one byte per character.
    Windows1252,
    Iso8859_1,
    Windows1250,
    Iso8859_2,
    Windows1251,
    Koi8R,
    Iso8859_5,
    Ibm866,
    Windows1253,
    Iso8859_7,
    Windows1254,
    Iso8859_9,
    Windows1255,
    Iso8859_8,
    Windows1256,
    Iso8859_6,
    // Legacy code pages of one to four bytes per character.
    Gb18030,
    Big5,
    ShiftJis,
    EucJp,
    EucKr,
};

// The name by which an encoding is remembered and converted ("windows-1251"); empty for
// Latin1, which is never chosen but only what is left when nothing could be decided.
std::string_view encodingName(TextEncoding encoding);
// The encoding of that name, as encodingName() gives it.
std::optional<TextEncoding> encodingNamed(std::string_view name);
// For a menu: the script or region and the name ("Cyrillic (Windows-1251)").
std::string_view encodingCaption(TextEncoding encoding);
// Every encoding a user can choose, in the order a menu shows them.
std::span<const TextEncoding> choosableEncodings();

// Whether some characters take more than one byte (UTF-8 and the CJK code pages).
bool isMultiByte(TextEncoding encoding);
// Whether the encoding keeps ASCII and one byte per character.
bool isSingleByte(TextEncoding encoding);

// In `bytes`, which begin with a whole character: where the character lies that `at` points
// into (`at` itself when a character starts there). Every position up to the end of the bytes
// may be asked for.
std::size_t characterStart(std::string_view bytes, std::size_t at, TextEncoding encoding);

// How many bytes of `bytes` (which begin with a whole character) hold its first `characters`
// characters; all of them when there are no more.
std::size_t charactersBytes(std::string_view bytes, TextEncoding encoding, std::size_t characters);

// Tells a key found where a character starts from one found inside another character, as it
// may be in the CJK code pages, whose second bytes can look like the first of another
// character. Asked for positions that never go back, in a text that begins with a whole
// character and may grow at its end, it reads each line at most once up to the last place
// asked for: a line break always ends a character, and the characters of a line are counted
// from its start.
class CharacterStarts {
public:
    explicit CharacterStarts(TextEncoding encoding) : encoding_(encoding) {}

    // Whether checking is needed at all: false for encodings where every match of a whole
    // key is one.
    bool checks() const { return isMultiByte(encoding_) && encoding_ != TextEncoding::Utf8; }
    bool at(std::string_view text, std::size_t position);

private:
    TextEncoding encoding_;
    std::size_t known_ = 0; // a character starts here, at or before the last position asked
};

} // namespace tl::reader
