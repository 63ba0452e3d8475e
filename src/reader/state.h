#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "reader/documenttext.h"
#include "reader/encoding.h"
#include "reader/scan.h"
#include "reader/section.h"

namespace tl::reader {

// The open document's file is no longer the one read: another program cut, extended,
// rewrote or replaced it.
class DocumentChanged : public Error {
public:
    using Error::Error;
};

// The open document, one for the whole run: the key and path of the entry opened last, its
// text, the positions of its marks with their titles, and how the text is to be decoded.
//
// - A document is read in the encoding chosen for it, or else in the one decided from its
//   bytes (see ScanContents), and its key is looked for in that encoding.
// - At first and after reset() nothing is open: no key, no path, no text, no marks.
// - open() stores the key and path, then gives the previous text and marks back before it
//   reads the next document, so that no more than one document is held at a time. When the
//   document cannot be read it throws as ScanContents does, and the key and path are all that
//   is left.
// - Entry k (from 0, below entries()) has the mark at mark_pos()[k], its title(k) and its
//   section(k); section() answers empty outside the entries.
// - The text is read where it lies (see DocumentText); text() and title() are views into
//   it, valid until the next open(), reset() or the end of this object. Whoever keeps one (a
//   contents list) lets go of it first. section() is a copy, normalised on its own, and made
//   only from the file as it was read.
class ReaderState {
public:
    ReaderState() = default;
    ReaderState(const ReaderState &) = delete;
    ReaderState &operator=(const ReaderState &) = delete;

    // Reads the document at `path` in the encoding `chosen` (decided from its bytes when
    // none is) and finds every mark of `key`, telling `sink` the progress, and `reading` how
    // far the reading has come. Throws "Cannot open file %s" when the document cannot be
    // opened; whatever `reading` throws leaves the same way.
    void open(std::string key, std::string path, ProgressSink &sink,
              std::optional<TextEncoding> chosen = std::nullopt,
              ReadingProgress *reading = nullptr);
    // Back to nothing open; the text and marks are given back.
    void reset();

    const std::string &cur_mark() const { return cur_mark_; }
    const std::string &cur_path() const { return cur_path_; }
    // The document's text, read in place: doc_text, without a copy of it.
    const DocumentText &text() const { return text_; }
    // The length of the normalised text.
    std::uint64_t textLength() const { return text_.length(); }
    const std::vector<Position> &mark_pos() const { return mark_pos_; }
    // Where each mark lies in text().bytes(), 1-based as mark_pos().
    const std::vector<Position> &rawMarkPos() const { return rawMarkPos_; }
    // How the text's bytes are decoded: the document's encoding, but UTF-8 for a UTF-16
    // document, whose text is converted while it is read.
    TextEncoding encoding() const { return encoding_; }
    // The document's own encoding, as chosen or as decided once per open.
    TextEncoding documentEncoding() const { return documentEncoding_; }
    // The encoding chosen for the document; none when it was decided from its bytes.
    std::optional<TextEncoding> chosenEncoding() const { return chosen_; }
    // The bytes of the key as found in the text (cur_mark() is the key as typed).
    std::size_t keyLength() const { return keyLength_; }

    // The contents entries: one per mark.
    std::size_t entries() const { return mark_pos_.size(); }
    // Where each title lies in text().bytes(); titles()[k] belongs to entry k.
    const std::vector<Title> &titles() const { return titles_; }
    // Unchecked: a contents list asks for titles row after row.
    std::string_view title(std::size_t k) const { return titleText(text_.bytes(), titles_[k]); }
    // Where entry k's section lies (empty outside the entries).
    SectionPlace sectionPlace(std::size_t k) const;
    // From just after the key of entry k's mark to K bytes before the next mark (or one byte
    // before the end for the last entry), leading spaces removed. Throws DocumentChanged when
    // the file is no longer the one read, before the copy or while it was made.
    std::string section(std::size_t k) const;
    // Whether the open document's file is still the one read.
    bool unchanged() const { return text_.unchanged(cur_path_); }

private:
    void releaseDocument();

    std::string cur_mark_;
    std::string cur_path_;
    DocumentText text_;
    std::vector<Position> mark_pos_;
    std::vector<Position> rawMarkPos_;
    std::vector<Title> titles_; // titles_[k] belongs to mark_pos_[k]
    TextEncoding encoding_ = TextEncoding::Utf8;
    TextEncoding documentEncoding_ = TextEncoding::Utf8;
    std::optional<TextEncoding> chosen_;
    std::size_t keyLength_ = 0;
};

} // namespace tl::reader
