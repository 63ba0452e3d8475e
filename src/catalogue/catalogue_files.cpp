#include "catalogue/catalogue_files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "common/error.h"
#include "common/lines.h"
#include "common/messages.h"

namespace tl {

namespace {

// The record count and every field length are 16-bit.
constexpr size_t maxField = 65535;
constexpr int maxNodes = 65535;

// A descriptor closed when it goes out of scope.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        std::swap(fd_, other.fd_);
        return *this;
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset() { close(); }

private:
    int fd_ = -1;
};

// Opens a file without sharing: a lock held by anyone else makes the open fail.
Fd openUnshared(const std::string &path, int flags, mode_t mode = 0)
{
    Fd fd(::open(path.c_str(), flags | O_CLOEXEC, mode));
    if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        fd.reset();
    return fd;
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string readWhole(const std::string &path)
{
    // Non-blocking, so that a FIFO at the file's name cannot hang the program.
    Fd fd = openUnshared(path, O_RDONLY | O_NONBLOCK);
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(msg::cannotOpenFile(path));
    std::string bytes;
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t have = 0;
    for (;;) {
        if (have == bytes.size())
            bytes.resize(bytes.size() + 4096);
        const ssize_t n = ::read(fd.get(), bytes.data() + have, bytes.size() - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(msg::cannotReadFile(path));
        if (n == 0)
            break;
        have += static_cast<size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

void put16(std::string &out, size_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void putField(std::string &out, std::string_view text, const TSectionNode *node)
{
    if (text.size() > maxField)
        throw Error(msg::textTooLong(node->label, static_cast<long long>(text.size()),
                                     static_cast<long long>(maxField)));
    put16(out, text.size());
    out.append(text);
}

void putList(std::string &out, const LineList &list, const TSectionNode *node)
{
    size_t size = 0;
    for (const std::string &line : list)
        size += line.size() + 2;
    if (size > maxField)
        throw Error(msg::textTooLong(node->label, static_cast<long long>(size),
                                     static_cast<long long>(maxField)));
    put16(out, size);
    for (const std::string &line : list) {
        out += line;
        out += "\r\n";
    }
}

// One catalogue file being replaced: the new bytes go to a temporary file beside it, which
// takes the file's name only once both new files are complete on disk.
struct Replacement {
    std::string target;
    std::string temp;
    Fd oldFile;           // the file being replaced, held locked until the save ends
    bool oldIsFile = false;
    bool ownsTemp = false;

    explicit Replacement(std::string path) : target(std::move(path)), temp(target + ".tmp") {}
    ~Replacement()
    {
        if (ownsTemp)
            ::unlink(temp.c_str());
    }

    // Fails when another program holds the current file, as creating it would.
    void lockOld()
    {
        oldFile = Fd(::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        if (!oldFile.valid()) {
            if (errno == ENOENT)
                return;
            throw Error(msg::cannotCreateFile(target));
        }
        struct stat st {};
        if (::flock(oldFile.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(oldFile.get(), &st) != 0)
            throw Error(msg::cannotCreateFile(target));
        oldIsFile = S_ISREG(st.st_mode);
    }

    void writeTemp(std::string_view bytes)
    {
        // Not truncated at opening: a temporary file locked by another save is not ours.
        Fd fd = openUnshared(temp, O_WRONLY | O_CREAT | O_NOFOLLOW, 0666);
        if (!fd.valid())
            throw Error(msg::cannotCreateFile(target));
        ownsTemp = true;
        if (::ftruncate(fd.get(), 0) != 0 || !writeAll(fd.get(), bytes) ||
            ::fsync(fd.get()) != 0 || !fd.close())
            throw Error(msg::cannotWriteFile(target));
    }

    void commit()
    {
        if (::rename(temp.c_str(), target.c_str()) != 0)
            throw Error(msg::cannotCreateFile(target));
        ownsTemp = false;
    }
};

// Keeps the previous records file reachable until the tree file is in place too, so that a
// failure between the two renames can put it back. When putting it back fails as well, the
// copy stays under the backup name rather than being lost.
class Backup {
public:
    explicit Backup(const Replacement &file) : file_(file), path_(file.target + ".bak") {}

    void take()
    {
        if (!file_.oldIsFile)
            return;
        ::unlink(path_.c_str());
        if (::link(file_.target.c_str(), path_.c_str()) == 0) {
            state_ = State::Linked;
            return;
        }
        // File systems without hard links: move the old file aside instead.
        if (::rename(file_.target.c_str(), path_.c_str()) != 0)
            throw Error(msg::cannotCreateFile(file_.target));
        state_ = State::Moved;
    }

    // The new file did not take the name.
    void undoBeforeCommit()
    {
        if (state_ == State::Linked)
            release();
        else if (state_ == State::Moved && ::rename(path_.c_str(), file_.target.c_str()) == 0)
            state_ = State::None;
    }

    // The new file took the name: the old one replaces it again, or none was there before.
    void undoAfterCommit()
    {
        if (state_ == State::None) {
            if (!file_.oldFile.valid())
                ::unlink(file_.target.c_str());
        } else if (::rename(path_.c_str(), file_.target.c_str()) == 0) {
            state_ = State::None;
        }
    }

    void release()
    {
        if (state_ != State::None)
            ::unlink(path_.c_str());
        state_ = State::None;
    }

private:
    enum class State { None, Linked, Moved };
    const Replacement &file_;
    std::string path_;
    State state_ = State::None;
};

void syncDirectory(const std::string &dataDir)
{
    Fd dir(::open(dataDir.empty() ? "." : dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

void readTree(TCatalogueTree &tree, const std::string &text)
{
    // path[l] is the last node made at level l on the way down to the previous line's node.
    std::vector<TSectionNode *> path;
    for (const std::string &line : SplitLines(text)) {
        size_t level = std::min(line.find_first_not_of("\t "), line.size());
        std::string label = line.substr(level);
        if (path.empty())
            level = 0;
        else if (level > path.size())
            throw Error(msg::invalidLevel(static_cast<long long>(level), label));
        TSectionNode *parent = level == 0 ? nullptr : path[level - 1];
        TSectionNode *node = tree.AppendNode(parent, std::move(label));
        path.resize(level);
        path.push_back(node);
    }
}

class RecordReader {
public:
    RecordReader(std::string_view bytes, const std::string &path) : bytes_(bytes), path_(path) {}

    bool atEnd() const { return bytes_.empty(); }

    size_t number()
    {
        need(2);
        const size_t value = static_cast<unsigned char>(bytes_[0]) |
                             static_cast<size_t>(static_cast<unsigned char>(bytes_[1])) << 8;
        bytes_.remove_prefix(2);
        return value;
    }

    // A field's text ends at its first NUL; the whole field is consumed in any case.
    std::string_view field()
    {
        const size_t length = number();
        need(length);
        std::string_view text = bytes_.substr(0, length);
        bytes_.remove_prefix(length);
        return text.substr(0, text.find('\0'));
    }

private:
    void need(size_t n) const
    {
        if (bytes_.size() < n)
            throw Error(msg::unexpectedEndOfFile(path_));
    }

    std::string_view bytes_;
    const std::string &path_;
};

void readRecords(TCatalogueTree &tree, const std::string &bytes, const std::string &path)
{
    RecordReader in(bytes, path);
    const size_t count = in.atEnd() ? 0 : in.number();
    // Every record that will be looked at is read before the first is attached, so that a
    // file that ends early leaves no node with a record. One record past the last node is
    // read, and then refused by NodeAt.
    const size_t wanted = std::min(count, static_cast<size_t>(tree.NodeCount()) + 1);
    std::vector<std::unique_ptr<TFDB>> records;
    records.reserve(wanted);
    for (size_t i = 0; i < wanted; ++i) {
        auto record = std::make_unique<TFDB>();
        record->name = in.field();
        record->fnames = SplitLines(in.field());
        record->fkeys = SplitLines(in.field());
        record->fpaths = SplitLines(in.field());
        records.push_back(std::move(record));
    }
    for (size_t i = 0; i < wanted; ++i)
        TCatalogueTree::AttachRecord(tree.NodeAt(static_cast<int>(i)), std::move(records[i]));
}

} // namespace

void SaveDB(TCatalogueTree &tree, const std::string &dataDir)
{
    const int count = tree.NodeCount();
    if (count > maxNodes)
        throw Error(msg::tooManySections(count, maxNodes));

    // Both files are made in memory first, so that a catalogue beyond the limits is refused
    // before any file is touched.
    std::string records;
    std::string treeText;
    put16(records, static_cast<size_t>(count));
    static const LineList noEntries;
    for (int i = 0; i < count; ++i) {
        const TSectionNode *node = tree.NodeAt(i);
        treeText.append(static_cast<size_t>(TCatalogueTree::Level(node)), '\t');
        treeText += node->label;
        treeText += "\r\n";
        // A node without a record (from mismatched files) is saved as an empty section.
        const TFDB *record = node->record();
        putField(records, record ? std::string_view(record->name) : std::string_view(), node);
        putList(records, record ? record->fnames : noEntries, node);
        putList(records, record ? record->fkeys : noEntries, node);
        putList(records, record ? record->fpaths : noEntries, node);
    }

    Replacement recordsFile(dataDir + std::string(msg::recordsFileName));
    Replacement treeFile(dataDir + std::string(msg::treeFileName));
    recordsFile.lockOld();
    treeFile.lockOld();
    recordsFile.writeTemp(records);
    treeFile.writeTemp(treeText);

    Backup backup(recordsFile);
    backup.take();
    try {
        recordsFile.commit();
    } catch (...) {
        backup.undoBeforeCommit();
        throw;
    }
    try {
        treeFile.commit();
    } catch (...) {
        backup.undoAfterCommit();
        syncDirectory(dataDir);
        throw;
    }
    backup.release();
    syncDirectory(dataDir);
}

void LoadDB(TCatalogueTree &tree, std::string dataDir)
{
    if (dataDir.empty() || dataDir.back() != '/')
        dataDir += '/';
    const std::string treePath = dataDir + std::string(msg::treeFileName);
    const std::string recordsPath = dataDir + std::string(msg::recordsFileName);

    const std::string treeText = readWhole(treePath);
    tree.Clear();
    readTree(tree, treeText);
    readRecords(tree, readWhole(recordsPath), recordsPath);
}

} // namespace tl
