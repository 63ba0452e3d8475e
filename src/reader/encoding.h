#pragma once

namespace tl::reader {

// How the bytes of a document become characters on the screen.
enum class TextEncoding {
    Utf8,  // the whole text is valid UTF-8 (plain ASCII included)
    Latin1 // one byte per character, so that no byte is ever lost or shown as mojibake
};

} // namespace tl::reader
