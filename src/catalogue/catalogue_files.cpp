#include "catalogue/catalogue_files.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "catalogue/catalogue_tree.h"
#include "common/error.h"
#include "common/fileio.h"
#include "common/lines.h"
#include "common/messages.h"

namespace tl::catalogue {

namespace {

// The record count and every field length are 16-bit.
constexpr size_t maxField = 65535;
constexpr int maxNodes = 65535;

using fileio::Fd;

using fileio::openUnshared;

Fd openForReading(const std::string &path)
{
    struct stat st {};
    Fd fd = fileio::openToRead(path, st);
    if (!fd.valid())
        throw Error(msg::cannotOpenFile(path));
    return fd;
}

// Reads up to `size` bytes; fewer only at the end of the file.
size_t readSome(int fd, char *into, size_t size, const std::string &path)
{
    const ssize_t n = fileio::readSome(fd, into, size);
    if (n < 0)
        throw Error(msg::cannotReadFile(path, errno));
    return static_cast<size_t>(n);
}

size_t listTextSize(const LineList &list)
{
    size_t size = 0;
    for (const std::string &line : list)
        size += line.size() + 2;
    return size;
}

bool holdsABreak(std::string_view text)
{
    // One look at each byte: find_first_of would call memchr on the three for every byte.
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

bool holdsABreak(const LineList &list)
{
    return std::any_of(list.begin(), list.end(),
                       [](const std::string &line) { return holdsABreak(line); });
}

// What the files cannot keep, checked before any file is touched: the limits of their
// 16-bit numbers, and texts that would load back different: a label or a list item
// holding CR, LF or NUL (the lines would split), a name holding NUL (it would be cut
// there). A name is one field of its own, so its line breaks load back unchanged: such a
// name, read from files made elsewhere, must not keep the catalogue from being saved.
void checkTexts(TCatalogueTree &tree)
{
    const int count = tree.NodeCount();
    if (count > maxNodes)
        throw Error(msg::tooManySections(count, maxNodes));
    for (int i = 0; i < count; ++i) {
        const TSectionNode *node = tree.NodeAt(i);
        if (holdsABreak(node->label))
            throw Error(msg::lineBreakInText(msg::SectionText::Label, node->label));
        const TFDB *record = node->record();
        if (!record)
            continue;
        for (size_t size : {record->name.size(), listTextSize(record->fnames),
                            listTextSize(record->fkeys), listTextSize(record->fpaths)})
            if (size > maxField)
                throw Error(msg::textTooLong(node->label, static_cast<long long>(size),
                                             static_cast<long long>(maxField)));
        const std::pair<bool, msg::SectionText> texts[] = {
            {record->name.find('\0') != std::string::npos, msg::SectionText::Name},
            {holdsABreak(record->fnames), msg::SectionText::EntryName},
            {holdsABreak(record->fkeys), msg::SectionText::Key},
            {holdsABreak(record->fpaths), msg::SectionText::Path},
        };
        for (const auto &[broken, which] : texts)
            if (broken)
                throw Error(msg::lineBreakInText(which, node->label));
    }
}

std::string folderOf(const std::string &path)
{
    return path.substr(0, path.rfind('/') + 1);
}

// As many links in a row as the system itself follows.
constexpr int maxLinkHops = 40;

// The end of a chain of symbolic links, the path itself when it is none; empty with errno
// set when the chain does not end. The end may not exist yet.
std::string followLinks(std::string path)
{
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string to(static_cast<size_t>(st.st_size) + 1, '\0');
        ssize_t n;
        while ((n = ::readlink(path.c_str(), to.data(), to.size())) ==
               static_cast<ssize_t>(to.size()))
            to.resize(to.size() * 2); // the link changed, or the system gives no length
        if (n <= 0)
            return path;
        to.resize(static_cast<size_t>(n));
        path = to.front() == '/' ? to : folderOf(path) + to;
    }
    errno = ELOOP;
    return {};
}

// One of the two catalogue files.
struct CatalogueFile {
    std::string shown; // the name messages give: the data folder and the file's name
    std::string path;  // the file itself: a symbolic link is followed, and stays a link
};

// Where a save writes the file's new bytes until they take its name.
std::string tempOf(const CatalogueFile &file)
{
    return file.path + ".tmp";
}

// A file to be replaced: the file a link at its name stands for is replaced, in its own
// folder, so that the link stays a link.
CatalogueFile fileToReplace(const std::string &dataDir, std::string_view name)
{
    CatalogueFile file{dataDir + std::string(name), {}};
    file.path = followLinks(file.shown);
    if (file.path.empty())
        throw Error(msg::cannotFollowLink(file.shown, errno));
    return file;
}

// A file to be read: a link at its name is followed by the opening itself; the end of the
// chain only tells which folder to lock.
CatalogueFile fileToRead(const std::string &dataDir, std::string_view name)
{
    CatalogueFile file{dataDir + std::string(name), {}};
    file.path = followLinks(file.shown);
    if (file.path.empty())
        file.path = file.shown; // opening it will fail
    return file;
}

// How long a load or a save waits for another program's lock on the catalogue, and how
// often it looks again meanwhile.
constexpr auto lockWait = std::chrono::seconds(2);
constexpr auto lockRetry = std::chrono::milliseconds(2);

// The folders of the two files, one unless links lead apart, locked as one by a load or a
// save. A lock held by another program is waited for a short while, never for ever, and then
// the catalogue is in use.
class FolderLock {
public:
    using Message = std::string (*)(std::string_view path);

    // `cannotOpen` gives the message for a file whose folder cannot be opened.
    FolderLock(const CatalogueFile &first, const CatalogueFile &second, Message cannotOpen,
               std::string dataDir)
        : dataDir_(std::move(dataDir))
    {
        std::vector<std::pair<dev_t, ino_t>> seen;
        for (const CatalogueFile *file : {&first, &second}) {
            std::string path = folderOf(file->path);
            Fd fd = fileio::open(path, O_RDONLY | O_DIRECTORY);
            struct stat st {};
            if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
                throw Error(cannotOpen(file->shown));
            // A folder is opened once: two locks of one process on it would exclude each other.
            const auto id = std::pair(st.st_dev, st.st_ino);
            const auto index =
                static_cast<size_t>(std::find(seen.begin(), seen.end(), id) - seen.begin());
            if (index == seen.size()) {
                seen.push_back(id);
                folders_.push_back(std::move(fd));
            }
            byPath_.emplace_back(std::move(path), folders_[index].get());
        }
    }

    void take()
    {
        const auto giveUp = std::chrono::steady_clock::now() + lockWait;
        for (;;) {
            release();
            size_t held = 0;
            int error = 0;
            while (held < folders_.size() && (error = tryLock(folders_[held])) == 0)
                ++held;
            if (held == folders_.size())
                return;
            if (error != EWOULDBLOCK) {
                // The file system cannot lock folders: the files' own locks must do.
                release();
                return;
            }
            if (std::chrono::steady_clock::now() >= giveUp) {
                release();
                throw Error(msg::catalogueInUse(dataDir_));
            }
            std::this_thread::sleep_for(lockRetry);
        }
    }

    // Makes the changes of names in the folder that holds `path` durable. Best effort:
    // some file systems cannot flush a folder at all.
    void sync(const std::string &path) const
    {
        const std::string folder = folderOf(path);
        for (const auto &[name, fd] : byPath_)
            if (name == folder) {
                fileio::sync(fd);
                return;
            }
    }

private:
    static int tryLock(const Fd &folder) { return fileio::lockUnshared(folder.get()) ? 0 : errno; }

    void release()
    {
        for (const Fd &folder : folders_)
            ::flock(folder.get(), LOCK_UN);
    }

    std::string dataDir_;
    std::vector<Fd> folders_;                         // each folder once
    std::vector<std::pair<std::string, int>> byPath_; // each file's folder, as named
};

// One catalogue file being replaced: the new bytes go to a temporary file beside it, which
// takes the file's name only once both new files are complete on disk.
class Replacement {
public:
    const CatalogueFile file;
    const std::string temp;
    Fd oldFile; // the file being replaced, held locked until the save ends
    mode_t oldMode = 0;
    Fd tempFile;

    explicit Replacement(CatalogueFile name) : file(std::move(name)), temp(tempOf(file)) {}

    // A file the user may not write is not replaced, nor one whose folder cannot take a new
    // file in its place.
    void checkReplaceable() const
    {
        struct stat st {};
        const bool exists = ::stat(file.path.c_str(), &st) == 0;
        if (exists && (!S_ISREG(st.st_mode) ||
                       ::faccessat(AT_FDCWD, file.path.c_str(), W_OK, AT_EACCESS) != 0))
            throw Error(msg::cannotCreateFile(file.shown));
        const std::string folder = folderOf(file.path);
        struct stat dir {};
        if (::stat(folder.c_str(), &dir) != 0 ||
            ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
            if (exists)
                throw Error(msg::folderWriteProtected(folder));
            throw Error(msg::cannotCreateFile(file.shown));
        }
        // In a folder with the sticky bit, such as a shared one, only the file's owner may
        // replace it.
        const uid_t me = ::geteuid();
        if (exists && (dir.st_mode & S_ISVTX) && me != 0 && st.st_uid != me && dir.st_uid != me)
            throw Error(msg::cannotCreateFile(file.shown));
    }

    // Fails when another program holds the current file, as creating it would.
    void lockOld()
    {
        oldFile = fileio::open(file.path, O_RDONLY | O_NONBLOCK);
        if (!oldFile.valid()) {
            if (errno == ENOENT)
                return;
            throw Error(msg::cannotCreateFile(file.shown));
        }
        struct stat st {};
        if (!fileio::lockUnshared(oldFile.get()) || ::fstat(oldFile.get(), &st) != 0)
            throw Error(msg::cannotCreateFile(file.shown));
        oldMode = st.st_mode & 07777;
    }

    bool hadOld() const { return oldFile.valid(); }

    // Any file still at the temporary's name is not ours: an unfinished save's were removed.
    void createTemp()
    {
        tempFile = openUnshared(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
        if (!tempFile.valid())
            throw Error(msg::cannotCreateFile(file.shown));
        // The new file keeps the permissions the user gave the old one.
        if (hadOld() && !fileio::chmod(tempFile.get(), oldMode))
            throw Error(msg::cannotWriteFile(file.shown, errno));
        buffer_.reset(new char[bufferSize]); // not zero-filled: every byte is written before use
    }

    // Written through a small buffer, so that a large catalogue is never held whole in memory.
    void put(std::string_view bytes)
    {
        if (bytes.empty())
            return; // an empty view may point nowhere, which memcpy must not be given
        if (used_ + bytes.size() > bufferSize) {
            flush();
            if (bytes.size() > bufferSize) {
                if (!fileio::writeAll(tempFile.get(), bytes))
                    throw Error(msg::cannotWriteFile(file.shown, errno));
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
        used_ += bytes.size();
    }

    void put16(size_t value)
    {
        const char bytes[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
        put(std::string_view(bytes, 2));
    }

    void putList(const LineList &list)
    {
        put16(listTextSize(list));
        for (const std::string &line : list) {
            put(line);
            put("\r\n");
        }
    }

    // Everything written reaches the disk before the file may take its name.
    void finish()
    {
        flush();
        if (!fileio::sync(tempFile.get()) || !tempFile.close())
            throw Error(msg::cannotWriteFile(file.shown, errno));
    }

    void commit() const
    {
        if (!fileio::rename(temp, file.path))
            throw Error(msg::cannotCreateFile(file.shown));
    }

private:
    static constexpr size_t bufferSize = 256 * 1024;

    void flush()
    {
        if (!fileio::writeAll(tempFile.get(), std::string_view(buffer_.get(), used_)))
            throw Error(msg::cannotWriteFile(file.shown, errno));
        used_ = 0;
    }

    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

// A save replaces the pair in steps that leave, wherever it may be killed, files from which
// the next load or save (holding the folder lock exclusively) tells whether to finish the
// save or to undo it, before anything else:
//   1. the records temporary is created, then the tree temporary; both are written in full
//      and flushed;
//   2. the old records file gets a second name, the kept records;
//   3. the records temporary takes the records file's name: from here on the save is made;
//   4. the tree temporary takes the tree file's name;
//   5. the kept records go.
// Every change of a name is flushed to its folder before the next. So a tree temporary
// without a records temporary means that step 3 is done and that the tree temporary is
// complete: the save is finished with steps 4 and 5. Any other temporary means that step 3
// was not reached: the temporaries go, the tree's first, so that undoing never leaves a tree
// temporary alone. The kept records go only once no temporary is left, when the old records
// are under their own name again or the new pair is whole.
struct SaveNames {
    SaveNames(const CatalogueFile &records, const CatalogueFile &tree)
        : records(records), tree(tree), recordsTemp(tempOf(records)), treeTemp(tempOf(tree)),
          kept(records.path + ".bak")
    {
    }

    const CatalogueFile &records;
    const CatalogueFile &tree;
    const std::string recordsTemp;
    const std::string treeTemp;
    const std::string kept;
};

// A regular file, links not followed: anything else at a save's names is not the save's.
bool isFile(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string &path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

bool unfinished(const SaveNames &save)
{
    return isFile(save.recordsTemp) || isFile(save.treeTemp) || isFile(save.kept);
}

// Each of these returns false with errno set when a step fails; what is left then is still
// one of the states above, for the next load or save to end.

bool removeKept(const SaveNames &save, const FolderLock &lock)
{
    if (!isFile(save.kept))
        return true;
    if (!fileio::unlink(save.kept))
        return false;
    lock.sync(save.kept);
    return true;
}

// Back to the old pair from anywhere before step 3, or from after it once the new records
// are back under the temporary's name.
bool undoSave(const SaveNames &save, const FolderLock &lock)
{
    if (isFile(save.kept) && !exists(save.records.path)) {
        if (!fileio::rename(save.kept, save.records.path))
            return false;
        lock.sync(save.records.path);
    }
    for (const std::string *temp : {&save.treeTemp, &save.recordsTemp}) {
        if (!isFile(*temp))
            continue;
        if (!fileio::unlink(*temp))
            return false;
        lock.sync(*temp);
    }
    return removeKept(save, lock);
}

bool finishSave(const SaveNames &save, const FolderLock &lock)
{
    if (!fileio::rename(save.treeTemp, save.tree.path))
        return false;
    lock.sync(save.tree.path);
    return removeKept(save, lock);
}

// Ends what a save stopped half-way left behind, if anything. `busy` gives the message for
// a temporary that a save of another program is still writing (one that locks the file but
// not the folder).
template <class BusyMessage>
void endUnfinishedSave(const SaveNames &save, const FolderLock &lock, const std::string &dataDir,
                       BusyMessage busy)
{
    if (!unfinished(save))
        return;
    const bool recordsTempLeft = isFile(save.recordsTemp);
    const bool treeTempLeft = isFile(save.treeTemp);
    Fd recordsTemp, treeTemp; // held locked until the end
    if (recordsTempLeft &&
        !(recordsTemp = openUnshared(save.recordsTemp, O_RDONLY | O_NOFOLLOW)).valid())
        throw Error(busy(save.records));
    if (treeTempLeft && !(treeTemp = openUnshared(save.treeTemp, O_RDONLY | O_NOFOLLOW)).valid())
        throw Error(busy(save.tree));
    const bool ended =
        treeTempLeft && !recordsTempLeft ? finishSave(save, lock) : undoSave(save, lock);
    if (!ended)
        throw Error(msg::cannotFinishSave(dataDir, errno));
}

// Makes one node per line of the tree file, at the level its leading TABs and blanks give.
class TreeBuilder {
public:
    explicit TreeBuilder(TCatalogueTree &tree) : tree_(tree) {}

    void line(std::string_view line)
    {
        size_t level = std::min(line.find_first_not_of("\t "), line.size());
        std::string label(line.substr(level));
        if (path_.empty())
            level = 0;
        else if (level > path_.size())
            throw Error(msg::invalidLevel(static_cast<long long>(level), label));
        TSectionNode *parent = level == 0 ? nullptr : path_[level - 1];
        path_.resize(level);
        path_.push_back(tree_.AppendNode(parent, std::move(label)));
    }

private:
    TCatalogueTree &tree_;
    // path_[l] is the last node made at level l on the way down to the previous line's node.
    std::vector<TSectionNode *> path_;
};

// Reads the tree file piece by piece up to its first NUL, splitting lines as SplitLines
// does, so that a load takes memory for the catalogue and never for the file's size: a
// sparse file may claim gigabytes of NULs.
void readTreeFile(TCatalogueTree &tree, const std::string &path)
{
    constexpr size_t pieceSize = 64 * 1024;
    Fd fd = openForReading(path);
    tree.Clear();
    TreeBuilder builder(tree);
    const std::unique_ptr<char[]> piece(new char[pieceSize]);
    std::string pending;      // the start of a line that goes on in the next piece
    bool lfMayFollow = false; // the last piece ended in a line's CR
    for (;;) {
        const size_t got = readSome(fd.get(), piece.get(), pieceSize, path);
        std::string_view text(piece.get(), got);
        const size_t nul = text.find('\0');
        text = text.substr(0, nul);
        if (lfMayFollow && !text.empty() && text.front() == '\n')
            text.remove_prefix(1);
        lfMayFollow = false;
        for (size_t end; (end = text.find_first_of("\r\n")) != std::string_view::npos;) {
            if (pending.empty()) {
                builder.line(text.substr(0, end));
            } else {
                pending.append(text.substr(0, end));
                builder.line(pending);
                pending.clear();
            }
            const bool cr = text[end] == '\r';
            text.remove_prefix(end + 1);
            if (cr && text.empty())
                lfMayFollow = true;
            else if (cr && text.front() == '\n')
                text.remove_prefix(1);
        }
        pending.append(text);
        if (got < pieceSize || nul != std::string_view::npos)
            break;
    }
    if (!pending.empty())
        builder.line(pending);
}

// Reads the records file through one small buffer, so that a large catalogue's file is
// never held whole in memory (fresh pages are the main cost of a load).
class RecordReader {
public:
    explicit RecordReader(const std::string &path)
        : fd_(openForReading(path)), path_(path), buffer_(64 * 1024)
    {
    }

    bool atEnd() { return pos_ == end_ && !refill(); }

    size_t number()
    {
        unsigned char bytes[2];
        take(reinterpret_cast<char *>(bytes), 2);
        return bytes[0] | static_cast<size_t>(bytes[1]) << 8;
    }

    // A field's text ends at its first NUL; the whole field is consumed in any case. The
    // text stays valid until the next read.
    std::string_view field()
    {
        const size_t length = number();
        std::string_view text;
        if (end_ - pos_ >= length) {
            text = std::string_view(buffer_.data() + pos_, length);
            pos_ += length;
        } else {
            field_.resize(length);
            take(field_.data(), length);
            text = field_;
        }
        return text.substr(0, text.find('\0'));
    }

private:
    bool refill()
    {
        pos_ = 0;
        end_ = readSome(fd_.get(), buffer_.data(), buffer_.size(), path_);
        return end_ > 0;
    }

    void take(char *into, size_t size)
    {
        while (size > 0) {
            if (pos_ == end_ && !refill())
                throw Error(msg::unexpectedEndOfFile(path_));
            const size_t n = std::min(size, end_ - pos_);
            std::copy_n(buffer_.data() + pos_, n, into);
            pos_ += n;
            into += n;
            size -= n;
        }
    }

    Fd fd_;
    const std::string &path_;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t end_ = 0;
    std::string field_;
};

void readRecords(TCatalogueTree &tree, const std::string &path)
{
    RecordReader in(path);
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

// Both operations take the folder with or without its closing separator.
void addSeparator(std::string &dataDir)
{
    if (dataDir.empty() || dataDir.back() != '/')
        dataDir += '/';
}

// Both files' new bytes, in one pre-order pass over the tree.
void writePair(TCatalogueTree &tree, Replacement &recordsFile, Replacement &treeFile)
{
    static const LineList noEntries;
    static const std::string tabs(64, '\t');
    const int count = tree.NodeCount();
    recordsFile.put16(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const TSectionNode *node = tree.NodeAt(i);
        for (size_t level = static_cast<size_t>(TCatalogueTree::Level(node)); level > 0;) {
            const size_t n = std::min(level, tabs.size());
            treeFile.put(std::string_view(tabs).substr(0, n));
            level -= n;
        }
        treeFile.put(node->label);
        treeFile.put("\r\n");
        // A node without a record (from mismatched files) is saved as an empty section.
        const TFDB *record = node->record();
        const std::string_view name = record ? std::string_view(record->name) : std::string_view();
        recordsFile.put16(name.size());
        recordsFile.put(name);
        recordsFile.putList(record ? record->fnames : noEntries);
        recordsFile.putList(record ? record->fkeys : noEntries);
        recordsFile.putList(record ? record->fpaths : noEntries);
    }
}

} // namespace

void SaveDB(TCatalogueTree &tree, std::string dataDir)
{
    checkTexts(tree);
    addSeparator(dataDir);

    Replacement recordsFile(fileToReplace(dataDir, msg::recordsFileName));
    Replacement treeFile(fileToReplace(dataDir, msg::treeFileName));
    FolderLock lock(recordsFile.file, treeFile.file, msg::cannotCreateFile, dataDir);
    lock.take();
    const SaveNames save(recordsFile.file, treeFile.file);
    endUnfinishedSave(save, lock, dataDir,
                      [](const CatalogueFile &file) { return msg::cannotCreateFile(file.shown); });
    recordsFile.checkReplaceable();
    treeFile.checkReplaceable();
    recordsFile.lockOld();
    treeFile.lockOld();

    bool kept = false;
    bool committed = false;
    try {
        recordsFile.createTemp();
        lock.sync(recordsFile.temp); // its name is there before the tree temporary's
        treeFile.createTemp();
        writePair(tree, recordsFile, treeFile);
        recordsFile.finish();
        treeFile.finish();
        // Where the file system has no second names, there is no going back after step 3:
        // a failure then leaves the save to be finished by the next load or save.
        kept = recordsFile.hadOld() && fileio::link(recordsFile.file.path, save.kept);
        if (kept)
            lock.sync(save.kept);
        recordsFile.commit();
        lock.sync(recordsFile.file.path);
        committed = true;
        treeFile.commit();
        lock.sync(treeFile.file.path);
    } catch (...) {
        const bool canUndo =
            !committed || ((kept || !recordsFile.hadOld()) &&
                           fileio::rename(recordsFile.file.path, save.recordsTemp));
        if (canUndo)
            undoSave(save, lock);
        throw;
    }
    removeKept(save, lock); // when this fails, the next load or save removes it
}

void LoadDB(TCatalogueTree &tree, std::string dataDir)
{
    addSeparator(dataDir);
    const CatalogueFile treeFile = fileToRead(dataDir, msg::treeFileName);
    const CatalogueFile recordsFile = fileToRead(dataDir, msg::recordsFileName);
    FolderLock lock(treeFile, recordsFile, msg::cannotOpenFile, dataDir);
    // Exclusive even to read: each file is opened without sharing, so two loads at once would
    // turn one of them away; this way the second waits its turn. Finishing an interrupted
    // save needs it too.
    lock.take();
    const SaveNames save(recordsFile, treeFile);
    if (unfinished(save)) {
        endUnfinishedSave(save, lock, dataDir,
                          [&](const CatalogueFile &) { return msg::catalogueInUse(dataDir); });
    }

    readTreeFile(tree, treeFile.shown);
    readRecords(tree, recordsFile.shown);
}

} // namespace tl::catalogue
