// A document's bytes: the keys offered for it, each with the headings it gives, against a scan
// of the same file with that key; the same document as the first part of a longer one is only
// read, never trusted for counts.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "progress_sinks.h"
#include "reader/keysuggest.h"
#include "reader/scan.h"

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_keysuggest: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view document(reinterpret_cast<const char *>(data), size);
    const std::vector<tl::reader::KeySuggestion> keys =
        tl::reader::suggestKeys(document, document.size());
    check(keys.size() <= tl::reader::maxKeySuggestions, "too many keys offered");

    const int fd = memfd_create("fuzz_keysuggest", 0);
    check(fd >= 0 &&
              write(fd, document.data(), document.size()) == static_cast<ssize_t>(document.size()),
          "memfd");
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    check(tl::reader::suggestKeysFor(path) == keys, "keys offered for the file differ");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const tl::reader::KeySuggestion &offered = keys[i];
        check(!offered.key.empty() && !offered.estimated, "key offered for the whole text");
        for (std::size_t j = 0; j < i; ++j)
            check(keys[j].key != offered.key, "key offered twice");
        tl::test::NoProgress sink;
        const tl::reader::ScanResult scan = tl::reader::ScanContents(offered.key, path, sink);
        check(scan.markPos.size() == offered.headings, "headings differ from the scan's");
    }
    close(fd);

    // The same bytes as the start of a longer document: counts scaled up, nothing read past.
    // A NUL ends the text wherever the document goes on.
    const bool ended = document.find('\0') != std::string_view::npos;
    for (const std::uint64_t whole : {std::uint64_t(size) + 1, std::uint64_t(size) * 1000 + 7}) {
        for (const tl::reader::KeySuggestion &offered : tl::reader::suggestKeys(document, whole))
            check(offered.estimated != ended && !offered.key.empty(), "estimated key");
    }
    return 0;
}
