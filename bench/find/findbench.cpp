// Finding in the open document, measured in one process against the open that precedes it:
//   tl_findbench count <key> <path> <query> [words]
//       opens the document (ScanContents, timed), then counts the hits of the query in every
//       section (timed) and prints both, their ratio and the peak memory
//   tl_findbench titles <key> <path> <query>...
//       opens the document, then types each query into the titles filter one character at a
//       time, as the "Go to heading" window does, and prints the time of every keystroke
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "progress_sinks.h"
#include "reader/documentfind.h"
#include "reader/findpattern.h"
#include "reader/state.h"
#include "reader/titlefilter.h"

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double openTimed(tl::reader::ReaderState &state, const char *key, const char *path)
{
    tl::test::NoProgress sink;
    const double start = now();
    state.open(key, path, sink);
    return now() - start;
}

int count(const char *key, const char *path, const char *query, bool wholeWords)
{
    tl::reader::ReaderState state;
    const double scan = openTimed(state, key, path);
    const double afterOpen = peakMiB();
    const double start = now();
    const tl::reader::DocumentFind find(
        state, tl::reader::FindPattern(query, state.encoding(), wholeWords));
    const double counting = now() - start;
    std::printf("doc_text %zu entries %zu query \"%s\"%s hits %llu in %zu sections\n",
                static_cast<std::size_t>(state.textLength()), state.entries(), query,
                wholeWords ? " (words)" : "", static_cast<unsigned long long>(find.total()),
                find.entriesWithHits().size());
    std::printf("scan %.4f count %.4f ratio %.3f peak_mib_open %.1f peak_mib_count %.1f\n", scan,
                counting, counting / scan, afterOpen, peakMiB());
    return 0;
}

int titles(const char *key, const char *path, char **queries, int n)
{
    tl::reader::ReaderState state;
    const double scan = openTimed(state, key, path);
    std::printf("doc_text %zu entries %zu scan %.4f\n",
                static_cast<std::size_t>(state.textLength()), state.entries(), scan);
    double slowest = 0;
    for (int q = 0; q < n; ++q) {
        tl::reader::TitleFilter filter(state);
        const std::string query = queries[q];
        for (std::size_t typed = 1; typed <= query.size(); ++typed) {
            const std::string part = query.substr(0, typed);
            const double start = now();
            const std::vector<std::uint32_t> *kept = filter.narrow(part);
            const double took = now() - start;
            slowest = std::max(slowest, took);
            std::printf("keystroke \"%s\" %.2f ms kept %zu\n", part.c_str(), took * 1e3,
                        kept ? kept->size() : state.entries());
        }
    }
    std::printf("slowest_keystroke_ms %.2f peak_mib %.1f\n", slowest * 1e3, peakMiB());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    try {
        if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "count") == 0)
            return count(argv[2], argv[3], argv[4],
                         argc == 6 && std::strcmp(argv[5], "words") == 0);
        if (argc >= 5 && std::strcmp(argv[1], "titles") == 0)
            return titles(argv[2], argv[3], argv + 4, argc - 4);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: tl_findbench count <key> <path> <query> [words]\n"
                         "       tl_findbench titles <key> <path> <query>...\n");
    return 2;
}
