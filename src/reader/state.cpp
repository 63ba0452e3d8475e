#include "reader/state.h"

#include <utility>

#include "common/messages.h"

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
    text_ = std::move(result.text);
    mark_pos_ = std::move(result.markPos);
    rawMarkPos_ = std::move(result.rawMarkPos);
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
    text_.release();
    mark_pos_ = {};
    rawMarkPos_ = {};
    titles_ = {};
    encoding_ = TextEncoding::Utf8;
    documentEncoding_ = TextEncoding::Utf8;
    keyLength_ = 0;
}

SectionPlace ReaderState::sectionPlace(std::size_t k) const
{
    return reader::sectionPlace(text_, mark_pos_, rawMarkPos_, keyLength_, k);
}

std::string ReaderState::section(std::size_t k) const
{
    if (k >= mark_pos_.size())
        return {};
    // Checked before and after: a file changed while the copy is made may have given some of
    // it from its new bytes (or zeros where it was cut).
    if (!unchanged())
        throw DocumentChanged(msg::documentChanged(cur_path_));
    const SectionPlace place = sectionPlace(k);
    std::string section = text_.cut(place.from, place.to);
    if (!unchanged())
        throw DocumentChanged(msg::documentChanged(cur_path_));
    return section;
}

} // namespace tl::reader
