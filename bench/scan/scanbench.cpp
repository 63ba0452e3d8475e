// One measurement per process, so that its peak memory is its own:
//   tl_scanbench scan <key> <path>   ScanContents end to end
//   tl_scanbench decide <path>       deciding the encoding alone, on the text read beforehand
//   tl_scanbench floor <path>        read() of the whole file into a fresh buffer of its size
//   tl_scanbench map <path>          the file mapped and its position map built, no copy
//   tl_scanbench last <key> <path> <out>  the document opened as the window opens it, then its
//                                    last section written to <out>: times, memory held, and
//                                    where the last mark lies in the file (for grep -b)
//   tl_scanbench time <command...>   runs the command; prints its wall time, peak memory and
//                                    peak private memory (resident pages not backed by a file)
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "common/utf8.h"
#include "progress_sinks.h"
#include "reader/detect.h"
#include "reader/docfile.h"
#include "reader/mappedfile.h"
#include "reader/positionmap.h"
#include "reader/scan.h"
#include "reader/state.h"

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// RssAnon of /proc/<pid>/status in KiB: resident memory of the process that no file backs
// (heap, anonymous mappings), what a mapped document does not count in. -1 once it is gone.
long privateKib(const std::string &pid)
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0)
            return std::strtol(line.c_str() + 8, nullptr, 10);
    return -1;
}

int scan(const char *key, const char *path)
{
    tl::test::CountingSink sink;
    const tl::reader::ScanResult result = tl::reader::ScanContents(key, path, sink);
    // What an open document keeps, with the result still held.
    std::printf("doc_text %zu marks %zu advances %llu held_private_kib %ld\n",
                static_cast<std::size_t>(result.text.length()), result.markPos.size(),
                static_cast<unsigned long long>(sink.advances), privateKib("self"));
    return 0;
}

int last(const char *key, const char *path, const char *out)
{
    tl::reader::ReaderState state;
    tl::test::CountingSink sink;
    const double start = now();
    state.open(key, path, sink);
    const double opened = now();
    const long held = privateKib("self");
    if (state.entries() == 0) {
        std::printf("no marks\n");
        return 1;
    }
    const std::size_t k = state.entries() - 1;
    const std::string section = state.section(k);
    const double shown = now();
    std::ofstream(out, std::ios::binary)
        .write(section.data(), static_cast<std::streamsize>(section.size()));
    std::printf("open %.3f s entries %zu text %llu held_private_kib %ld last_mark_byte %lld "
                "section %zu bytes in %.4f s\n",
                opened - start, state.entries(),
                static_cast<unsigned long long>(state.textLength()), held,
                static_cast<long long>(state.rawMarkPos()[k] - 1), section.size(), shown - opened);
    return 0;
}

// What ScanContents does to decide a document's encoding, timed apart from the reading: the
// look at the first bytes, then for a text that is not plain ASCII the check of a few
// stretches and the detector. The read itself tells plain ASCII chunk by chunk while each is
// in the cache; that check is timed here too, over the whole text at once, which is more than
// it costs during the read.
int decide(const char *path)
{
    using namespace tl::reader;
    constexpr int runs = 5; // the best of them
    DocumentFile file(path);
    const std::string head(file.head(headBytes));
    const DocText text = file.readText();
    double decideSeconds = 1e9;
    double asciiSeconds = 1e9;
    TextEncoding decided = TextEncoding::Utf8;
    for (int run = 0; run < runs; ++run) {
        double start = now();
        const std::optional<ByteOrderMark> mark = byteOrderMark(head);
        const std::optional<TextEncoding> utf16 = mark ? std::nullopt : utf16WithoutMark(head);
        decided = mark               ? mark->encoding
                  : utf16            ? *utf16
                  : file.asciiOnly() ? TextEncoding::Utf8
                                     : decideEncoding(text.view(), file.highStretches());
        decideSeconds = std::min(decideSeconds, now() - start);
        start = now();
        const bool ascii = tl::isAscii(text.view());
        asciiSeconds = std::min(asciiSeconds, now() - start);
        if (ascii != file.asciiOnly() && !mark && !utf16)
            std::printf("the whole text and its chunks disagree on ASCII\n");
    }
    const std::string_view name = encodingName(decided);
    std::printf("decided %s decide_seconds %.6f ascii_check_seconds %.6f\n",
                name.empty() ? "one-byte-per-character" : std::string(name).c_str(), decideSeconds,
                asciiSeconds);
    return 0;
}

// Opens `path` for reading and tells its size; -1, the reason printed, when it cannot.
int openSized(const char *path, std::size_t &size)
{
    const int fd = open(path, O_RDONLY);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0) {
        std::perror(path);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    size = static_cast<std::size_t>(st.st_size);
    return fd;
}

int floor(const char *path)
{
    std::size_t size = 0;
    const int fd = openSized(path, size);
    if (fd < 0)
        return 1;
    const std::unique_ptr<char[]> buffer(new char[size]);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, buffer.get() + got, size - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    close(fd);
    std::printf("read %zu\n", got);
    return got == size ? 0 : 1;
}

// What opening costs without the copy, before any key is looked for: the file mapped and read
// once, in the pieces a scan takes, to build the map from normalised to raw positions.
int map(const char *path)
{
    std::size_t size = 0;
    const int fd = openSized(path, size);
    if (fd < 0)
        return 1;
    const tl::reader::MappedFile mapped(fd, size);
    close(fd);
    const std::string_view raw = mapped.bytes();
    tl::reader::PositionMap positions;
    for (std::size_t at = 0; at < size; at += tl::reader::DocumentFile::defaultChunkBytes)
        if (!positions.append(raw.substr(at, tl::reader::DocumentFile::defaultChunkBytes)))
            break;
    positions.finish();
    std::printf("doc_text %llu raw %llu held_private_kib %ld\n",
                static_cast<unsigned long long>(positions.normalisedLength()),
                static_cast<unsigned long long>(positions.rawLength()), privateKib("self"));
    return 0;
}

int timed(char **command)
{
    const double start = now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(command[0], command);
        std::perror(command[0]);
        _exit(127);
    }
    if (child < 0)
        return 1;
    // The kernel keeps no peak of private memory: it is looked at every 2 ms while the
    // command runs, which may miss a short peak but not a document held in memory. The wait
    // between looks ends as soon as the command does, so the time stays exact.
    const std::string pid = std::to_string(child);
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    long privatePeak = 0;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (done < 0)
            return 1;
        privatePeak = std::max(privatePeak, privateKib(pid));
        if (exited >= 0) {
            pollfd watch{exited, POLLIN, 0};
            poll(&watch, 1, 2);
        } else {
            const timespec pause{0, 2'000'000};
            nanosleep(&pause, nullptr);
        }
    }
    if (exited >= 0)
        close(exited);
    const double seconds = now() - start;
    std::fflush(stdout);
    std::printf("time %.4f rss_kib %ld private_kib %ld\n", seconds, usage.ru_maxrss, privatePeak);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1 ? 0 : 1; // grep -c says 1 for none
}

} // namespace

int main(int argc, char **argv)
{
    try {
        if (argc == 4 && std::strcmp(argv[1], "scan") == 0)
            return scan(argv[2], argv[3]);
        if (argc == 5 && std::strcmp(argv[1], "last") == 0)
            return last(argv[2], argv[3], argv[4]);
        if (argc == 3 && std::strcmp(argv[1], "floor") == 0)
            return floor(argv[2]);
        if (argc == 3 && std::strcmp(argv[1], "map") == 0)
            return map(argv[2]);
        if (argc == 3 && std::strcmp(argv[1], "decide") == 0)
            return decide(argv[2]);
        if (argc >= 3 && std::strcmp(argv[1], "time") == 0)
            return timed(argv + 2);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: tl_scanbench scan <key> <path> | decide <path> | floor <path> | "
                         "map <path> | time <command...>\n");
    return 2;
}
