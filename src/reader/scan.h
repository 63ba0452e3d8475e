#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reader/documenttext.h"
#include "reader/encoding.h"

namespace tl::reader {

// 1-based byte position in the normalised document text.
using Position = std::int64_t;

// A contents title: a stretch of the document's bytes (DocumentText::bytes(), or a normalised
// text), by 0-based offset and length. A title holds no line break, so its bytes are the
// same in both.
struct Title {
    std::size_t offset = 0;
    std::size_t length = 0;
};

inline std::string_view titleText(std::string_view text, const Title &title)
{
    return text.substr(title.offset, title.length);
}

// Receives the progress of one scan: begin once the text is read, then one advance per
// (L div 100 + 1) visits.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void begin() = 0;
    virtual void advance() = 0;
};

// Told how far the reading of a document has come, apart from the sink: once the file is
// open (nothing read yet), then after each piece read with all the bytes read so far (two
// parts of a large document are read at once), all before the sink's begin. The scan loop
// keeps pace with the reading, so this is the scan's progress too. Whatever read()
// throws ends the scan and leaves ScanContents, the document closed and nothing kept.
class ReadingProgress {
public:
    virtual ~ReadingProgress() = default;
    virtual void read(std::uint64_t bytes, std::uint64_t fileSize) = 0;
};

struct ScanResult {
    DocumentText text;             // doc_text, read in place
    std::vector<Position> markPos; // strictly increasing
    // Where each mark lies in text.bytes(), 1-based as markPos.
    std::vector<Position> rawMarkPos;
    std::vector<Title> titles; // titles[k] belongs to markPos[k], in text.bytes()
    bool asciiOnly = false;    // true when every byte of the file is below 128
    // How the text's bytes are decoded: the document's encoding, but UTF-8 for UTF-16, whose
    // text is converted while it is read.
    TextEncoding encoding = TextEncoding::Utf8;
    TextEncoding documentEncoding = TextEncoding::Utf8; // as chosen, or as decided
    std::size_t keyLength = 0;                          // bytes of the key in the text's encoding
};

// Reads the document at `path` (held without sharing while it is read and scanned) in place,
// `pieceBytes` at a time (0: the usual size; a multiple of 64 keeps its counts), and finds
// every mark of `key` in its encoding: `chosen`, or else decided from its bytes. The key is given
// as typed (UTF-8, or bytes of old) and looked for in the document's encoding. Throws "Cannot open
// file %s" when the file cannot be opened; the sink and `reading` then receive nothing.
//
// Undecided, UTF-8 and plain ASCII documents are read and searched byte for byte as they
// are, where they lie; a UTF-16 one is converted to UTF-8 while it is read, into a copy, and
// its positions count the bytes of that text. Positions are those of the normalised text
// either way.
ScanResult ScanContents(std::string_view key, const std::string &path, ProgressSink &sink,
                        std::optional<TextEncoding> chosen = std::nullopt,
                        ReadingProgress *reading = nullptr, std::size_t pieceBytes = 0);

} // namespace tl::reader
