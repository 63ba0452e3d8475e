// SaveDB, LoadDB and a NodeAt walk on catalogues of 1,000 to 65,535 sections, and a plain
// writer of the same bytes with the same flush-and-rename discipline as SaveDB.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"

namespace {

namespace fs = std::filesystem;

// A directory on the same disk as the temporary folder; TOMELET_BENCH_DIR chooses another.
class BenchDir {
public:
    BenchDir()
    {
        const char *base = std::getenv("TOMELET_BENCH_DIR");
        std::string pattern =
            (base ? fs::path(base) : fs::temp_directory_path()).string() + "/tomelet-bench-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern;
    }
    ~BenchDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // A fresh subdirectory, ending in "/".
    std::string make(const std::string &name) const
    {
        fs::create_directories(path_ + "/" + name);
        return path_ + "/" + name + "/";
    }

private:
    std::string path_;
};

const BenchDir &benchDir()
{
    static const BenchDir dir;
    return dir;
}

// Top-level sections of sixteen: the first with fifteen subsections; three entries each.
// The program's trees are always filled by LoadDB, so the catalogue is built, saved and
// loaded back, which also lays its nodes out in memory as the program has them.
std::unique_ptr<tl::catalogue::TCatalogueTree> makeCatalogue(int nodes)
{
    tl::catalogue::TCatalogueTree built;
    tl::catalogue::TSectionNode *top = nullptr;
    for (int i = 0; i < nodes; ++i) {
        const std::string label = "Section " + std::to_string(i);
        tl::catalogue::TSectionNode *node = i % 16 == 0 ? (top = built.AddSection(nullptr, label))
                                                        : built.AddSubsection(top, label);
        for (int j = 0; j < 3; ++j)
            tl::catalogue::AddEntry(*node->record(),
                                    {"Document " + std::to_string(j), "##",
                                     "/home/reader/library/section-" + std::to_string(i) +
                                         "/document-" + std::to_string(j) + ".txt"});
    }
    const std::string dir = benchDir().make("made-" + std::to_string(nodes));
    tl::catalogue::SaveDB(built, dir);
    auto tree = std::make_unique<tl::catalogue::TCatalogueTree>();
    tl::catalogue::LoadDB(*tree, dir);
    return tree;
}

tl::catalogue::TCatalogueTree &catalogue(int nodes)
{
    static std::map<int, std::unique_ptr<tl::catalogue::TCatalogueTree>> made;
    auto &tree = made[nodes];
    if (!tree)
        tree = makeCatalogue(nodes);
    return *tree;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_SaveDB(benchmark::State &state)
{
    const int nodes = static_cast<int>(state.range(0));
    tl::catalogue::TCatalogueTree &tree = catalogue(nodes);
    const std::string dir = benchDir().make("save-" + std::to_string(nodes));
    for (auto _ : state)
        tl::catalogue::SaveDB(tree, dir);
    state.SetItemsProcessed(state.iterations() * nodes);
}

// The same two files' bytes, written to temporary files, flushed, renamed into place and the
// directory flushed: what any safe save costs at least.
void writeFlushed(const std::string &dir, const std::string &name, const std::string &bytes)
{
    const std::string temp = dir + name + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0 || ::close(fd) != 0)
        std::abort();
}

void BM_PlainWrite(benchmark::State &state)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string source = benchDir().make("source-" + std::to_string(nodes));
    tl::catalogue::SaveDB(catalogue(nodes), source);
    const std::string records = readFile(source + "tlrecs.tdb");
    const std::string treeText = readFile(source + "tltree.trc");
    const std::string dir = benchDir().make("plain-" + std::to_string(nodes));
    for (auto _ : state) {
        writeFlushed(dir, "tlrecs.tdb", records);
        writeFlushed(dir, "tltree.trc", treeText);
        if (::rename((dir + "tlrecs.tdb.tmp").c_str(), (dir + "tlrecs.tdb").c_str()) != 0 ||
            ::rename((dir + "tltree.trc.tmp").c_str(), (dir + "tltree.trc").c_str()) != 0)
            std::abort();
        const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(d);
        ::close(d);
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_LoadDB(benchmark::State &state)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string dir = benchDir().make("load-" + std::to_string(nodes));
    tl::catalogue::SaveDB(catalogue(nodes), dir);
    tl::catalogue::TCatalogueTree tree;
    for (auto _ : state) {
        tl::catalogue::LoadDB(tree, dir);
        benchmark::DoNotOptimize(tree.NodeCount());
    }
    if (tree.NodeCount() != nodes)
        state.SkipWithError("the catalogue did not load whole");
    state.SetItemsProcessed(state.iterations() * nodes);
}

// LoadDB into an empty tree: the same, without releasing a previous catalogue first.
void BM_LoadDBEmpty(benchmark::State &state)
{
    const int nodes = static_cast<int>(state.range(0));
    const std::string dir = benchDir().make("load-empty-" + std::to_string(nodes));
    tl::catalogue::SaveDB(catalogue(nodes), dir);
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<tl::catalogue::TCatalogueTree>();
        state.ResumeTiming();
        tl::catalogue::LoadDB(*tree, dir);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * nodes);
}

void BM_NodeAtWalk(benchmark::State &state)
{
    const int nodes = static_cast<int>(state.range(0));
    tl::catalogue::TCatalogueTree &tree = catalogue(nodes);
    for (auto _ : state)
        for (int i = 0; i < nodes; ++i)
            benchmark::DoNotOptimize(tree.NodeAt(i));
    state.SetItemsProcessed(state.iterations() * nodes);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(65535)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_SaveDB)->Apply(sizes);
BENCHMARK(BM_PlainWrite)->Apply(sizes);
BENCHMARK(BM_LoadDB)->Apply(sizes);
BENCHMARK(BM_LoadDBEmpty)->Apply(sizes);
BENCHMARK(BM_NodeAtWalk)->Apply(sizes);

} // namespace

BENCHMARK_MAIN();
