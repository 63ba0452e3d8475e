#include "reader/state.h"

#include <utility>

#include "reader/section.h"

namespace tl::reader {

void ReaderState::open(std::string key, std::string path, ProgressSink &sink,
                       std::optional<TextEncoding> chosen, ReadingProgress *reading)
{
    cur_mark_ = std::move(key);
    cur_path_ = std::move(path);
    // Nothing refers to the previous document any more: giving it back before reading the
    // next one keeps the peak to one document.
    releaseDocument();

    chosen_ = chosen;
    ScanResult result = ScanContents(cur_mark_, cur_path_, sink, chosen, reading);
    encoding_ = result.encoding;
    documentEncoding_ = result.documentEncoding;
    keyLength_ = result.keyLength;
    doc_text_ = std::move(result.text);
    mark_pos_ = std::move(result.markPos);
    titles_ = std::move(result.titles);
}

void ReaderState::reset()
{
    cur_mark_.clear();
    cur_path_.clear();
    chosen_.reset();
    releaseDocument();
}

void ReaderState::releaseDocument()
{
    doc_text_.release();
    mark_pos_ = {};
    titles_ = {};
    encoding_ = TextEncoding::Utf8;
    documentEncoding_ = TextEncoding::Utf8;
    keyLength_ = 0;
}

std::string_view ReaderState::section(std::size_t k) const
{
    return ShowSection(doc_text_.view(), mark_pos_, keyLength_, k);
}

} // namespace tl::reader
