#include "reader/scan.h"

#include "reader/docfile.h"
#include "reader/marks.h"

namespace tl::reader {

ScanResult ScanContents(std::string_view key, const std::string &path, ProgressSink &sink,
                        ReadingProgress *reading)
{
    DocumentFile file(path); // held until the scan loop has ended
    if (reading)
        reading->read(0, file.size());
    // The scan loop runs over each stretch of text as soon as it is normalised, while it is
    // still in the cache; its visits are told to the sink once the whole text is read and
    // its length, on which the advance interval depends, is known.
    MarkScanner scanner(key);
    scanner.expectLength(file.size());
    ScanResult result;
    result.text =
        file.readText(DocumentFile::defaultChunkBytes, [&](std::string_view text, bool complete) {
            scanner.scan(text, complete);
            if (reading && !complete)
                reading->read(file.bytesRead(), file.size());
        });
    result.asciiOnly = file.asciiOnly();
    sink.begin();
    VisitCounter(result.text.size()).visit(scanner.visits(), sink);
    Marks marks = scanner.takeMarks();
    result.markPos = std::move(marks.markPos);
    result.titles = std::move(marks.titles);
    return result;
}

} // namespace tl::reader
