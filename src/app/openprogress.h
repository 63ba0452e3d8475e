#pragma once

#include <optional>
#include <string>

#include "reader/encoding.h"

class QWidget;

namespace tl::reader {
class ReaderState;
}

namespace tl::app {

class TGradProgress;

// Opens a document into `state`, in the encoding `chosen` if any, inside a command while `window`
// stays alive (see OpenGuard): the window repaints first, so that nothing of a window closed just
// before stays drawn over it; `bar` shows at 0 as soon as the document is open and follows the
// reading, which the scan keeps pace with, up to 99. The sink's begin and advances, which come once
// the text is read, never move the bar back, and it paints only when its position changes: at most
// 100 times here, the window side's final 100 included in the 101.
//
// Returns false when Escape stopped the reading: the state then holds the key and path and
// nothing else, as after a document that cannot be read, and the bar is hidden. Throws as
// the state's open() does, with the bar hidden. After a whole read the bar is left showing.
bool openShowingProgress(reader::ReaderState &state, const std::string &key,
                         const std::string &path, std::optional<reader::TextEncoding> chosen,
                         QWidget *window, TGradProgress *bar);

} // namespace tl::app
