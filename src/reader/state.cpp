#include "reader/state.h"

#include <utility>

#include "common/utf8.h"
#include "reader/section.h"

namespace tl::reader {

void ReaderState::open(std::string key, std::string path, ProgressSink &sink,
                       ReadingProgress *reading)
{
    cur_mark_ = std::move(key);
    cur_path_ = std::move(path);
    // Nothing refers to the previous document any more: giving it back before reading the
    // next one keeps the peak to one document.
    releaseDocument();

    ScanResult result = ScanContents(cur_mark_, cur_path_, sink, reading);
    // The read has seen every byte while it was in the cache: a plain ASCII text needs no
    // second pass.
    encoding_ = result.asciiOnly || isValidUtf8(result.text.view()) ? TextEncoding::Utf8
                                                                    : TextEncoding::Latin1;
    doc_text_ = std::move(result.text);
    mark_pos_ = std::move(result.markPos);
    titles_ = std::move(result.titles);
}

void ReaderState::reset()
{
    cur_mark_.clear();
    cur_path_.clear();
    releaseDocument();
}

void ReaderState::releaseDocument()
{
    doc_text_.release();
    mark_pos_ = {};
    titles_ = {};
    encoding_ = TextEncoding::Utf8;
}

std::string_view ReaderState::section(std::size_t k) const
{
    return ShowSection(doc_text_.view(), mark_pos_, cur_mark_.size(), k);
}

} // namespace tl::reader
