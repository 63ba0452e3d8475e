#include "reader/scan.h"

#include "reader/docfile.h"
#include "reader/marks.h"

namespace tl {

ScanResult ScanContents(std::string_view key, const std::string &path, ProgressSink &sink)
{
    DocumentFile file(path); // held until the scan loop has ended
    ScanResult result;
    result.text = file.readText();
    sink.begin();
    Marks marks = FindMarks(result.text.view(), key, sink);
    result.markPos = std::move(marks.markPos);
    result.titles = std::move(marks.titles);
    return result;
}

} // namespace tl
