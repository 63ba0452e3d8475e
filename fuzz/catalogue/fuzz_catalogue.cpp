// Arbitrary bytes as the pair of catalogue files. The first two bytes say where the input is
// cut: the tree file before the cut, the records file after it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "common/error.h"
#include "common/lines.h"

namespace {

namespace fs = std::filesystem;

// A private directory for the files, in memory where the system offers it, removed at exit.
class WorkDir {
public:
    WorkDir()
    {
        const std::string base =
            fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
        std::string pattern = base + "/tomelet-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        path_ = pattern + "/";
    }
    ~WorkDir()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

const std::string &workDir()
{
    static const WorkDir dir;
    return dir.path();
}

void writeFile(const std::string &path, std::string_view bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        std::abort();
}

// Shape, labels, names and lists, node by node in pre-order.
std::string describe(tl::catalogue::TCatalogueTree &tree)
{
    std::string text;
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const tl::catalogue::TSectionNode *node = tree.NodeAt(i);
        text +=
            std::to_string(tl::catalogue::TCatalogueTree::Level(node)) + ':' + node->label + '\0';
        if (const tl::catalogue::TFDB *r = node->record()) {
            text += r->name + '\0';
            for (const tl::LineList *list : {&r->fnames, &r->fkeys, &r->fpaths})
                text += tl::JoinLines(*list) + '\0';
        }
    }
    return text;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The tree's kept count and remembered position agree with its actual nodes.
void checkStructure(tl::catalogue::TCatalogueTree &tree)
{
    std::vector<const tl::catalogue::TSectionNode *> nodes;
    const tl::catalogue::TSectionNode *node =
        tree.topLevel().empty() ? nullptr : tree.topLevel().front().get();
    for (; node; node = tl::catalogue::TCatalogueTree::NextNode(node)) {
        check(tree.NodeAt(static_cast<int>(nodes.size())) == node);
        nodes.push_back(node);
    }
    check(static_cast<int>(nodes.size()) == tree.NodeCount());
    // Backwards, each answer is one step back from the remembered one.
    for (int i = tree.NodeCount() - 1; i >= 0; --i)
        check(tree.NodeAt(i) == nodes[static_cast<size_t>(i)]);
}

bool fitsTheFiles(tl::catalogue::TCatalogueTree &tree)
{
    for (int i = 0; i < tree.NodeCount(); ++i) {
        const tl::catalogue::TFDB *r = tree.NodeAt(i)->record();
        for (const tl::LineList *list : {&r->fnames, &r->fkeys, &r->fpaths})
            if (tl::JoinLines(*list).size() > 65535)
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view input(reinterpret_cast<const char *>(data), size);
    size_t cut = 0;
    if (input.size() >= 2) {
        cut = static_cast<size_t>(data[0] | data[1] << 8);
        input.remove_prefix(2);
    }
    cut = std::min(cut, input.size());
    const std::string &dir = workDir();
    writeFile(dir + "tltree.trc", input.substr(0, cut));
    writeFile(dir + "tlrecs.tdb", input.substr(cut));

    tl::catalogue::TCatalogueTree tree;
    bool loaded = true;
    try {
        tl::catalogue::LoadDB(tree, dir);
    } catch (const tl::Error &) {
        loaded = false;
    }
    checkStructure(tree);
    if (!loaded)
        return 0;
    for (int i = 0; i < tree.NodeCount(); ++i)
        if (!tree.NodeAt(i)->record())
            return 0;

    // One load normalises what the files allow (leading blanks of labels become levels, a
    // NUL ends a field, any line break becomes CR LF); from then on a save and a load must
    // give back exactly the same tree.
    if (!fitsTheFiles(tree))
        return 0;
    const std::string before = describe(tree);
    tl::catalogue::SaveDB(tree, dir);
    tl::catalogue::TCatalogueTree again;
    tl::catalogue::LoadDB(again, dir);
    checkStructure(again);
    check(describe(again) == before);
    return 0;
}
