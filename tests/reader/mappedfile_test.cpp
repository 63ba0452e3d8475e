#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "reader/mappedfile.h"
#include "tempdir.h"

using tl::reader::FileIdentity;
using tl::reader::MappedFile;

namespace {

std::size_t pageBytes()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

MappedFile mapped(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st {};
    EXPECT_EQ(fstat(fd, &st), 0);
    MappedFile file(fd, static_cast<std::size_t>(st.st_size));
    ::close(fd);
    return file;
}

// Reads every byte, as a scan or a cut would, so that no page is left untouched.
std::size_t nonZeroBytes(std::string_view bytes)
{
    std::size_t n = 0;
    for (const char c : bytes)
        n += c != 0;
    return n;
}

TEST(MappedFile, GivesTheFilesBytes)
{
    tl::test::TempDir dir;
    const std::string bytes = "## One\nAlpha\r\n## Two\rBeta";
    const MappedFile file = mapped(dir.write("doc.txt", bytes));
    EXPECT_EQ(file.bytes(), bytes);
    EXPECT_FALSE(file.lostBytes());
    EXPECT_TRUE(MappedFile().bytes().empty());
}

// Another program cuts the file while it is open: reading what was past the new end goes on
// (zeros) instead of ending the program, and the mapping knows that bytes were lost.
TEST(MappedFile, ReadsZerosWhereTheFileWasCut)
{
    tl::test::TempDir dir;
    const std::string bytes(3 * pageBytes() + 100, 'x');
    const std::string path = dir.write("doc.txt", bytes);
    const MappedFile file = mapped(path);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(pageBytes())), 0);
    EXPECT_EQ(nonZeroBytes(file.bytes()), pageBytes());
    EXPECT_TRUE(file.lostBytes());
    EXPECT_EQ(file.bytes().substr(0, 10), "xxxxxxxxxx");
}

TEST(MappedFile, KnowsOfNoLossWhileTheFileStays)
{
    tl::test::TempDir dir;
    const std::string bytes(2 * pageBytes(), 'y');
    const std::string path = dir.write("doc.txt", bytes);
    MappedFile file = mapped(path);
    EXPECT_EQ(nonZeroBytes(file.bytes()), bytes.size());
    EXPECT_FALSE(file.lostBytes());
    // A mapping moved on keeps its place in the handler's table.
    MappedFile moved = std::move(file);
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_EQ(nonZeroBytes(moved.bytes()), 0u);
    EXPECT_TRUE(moved.lostBytes());
}

// A bus error that is not in a document's mapping still ends the program.
TEST(MappedFileDeathTest, LeavesOtherBusErrorsFatal)
{
    tl::test::TempDir dir;
    const std::string path = dir.write("other.txt", std::string(2 * pageBytes(), 'z'));
    const MappedFile ours = mapped(dir.write("doc.txt", "## x\n")); // the handler is in place
    EXPECT_DEATH(
        {
            const int fd = ::open(path.c_str(), O_RDONLY);
            const auto *p = static_cast<const volatile char *>(
                mmap(nullptr, 2 * pageBytes(), PROT_READ, MAP_PRIVATE, fd, 0));
            if (::truncate(path.c_str(), 0) == 0)
                std::printf("%d", p[pageBytes() + 1]);
        },
        "");
}

TEST(FileIdentity, TellsEveryKindOfChange)
{
    tl::test::TempDir dir;
    const std::string path = dir.file("doc.txt");
    // A time long past, so that any write afterwards leaves another time however fast.
    const auto writeOld = [&](const std::string &bytes) {
        dir.write("doc.txt", bytes);
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    const auto rewrite = [&](const char *how, const std::string &bytes) {
        FILE *f = std::fopen(path.c_str(), how);
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    };

    writeOld("## One\nAlpha\n");
    const std::optional<FileIdentity> opened = FileIdentity::at(path);
    ASSERT_TRUE(opened);
    EXPECT_EQ(FileIdentity::at(path), opened);

    rewrite("r+", "## Two\n"); // the same size, written in place
    EXPECT_NE(FileIdentity::at(path), opened);

    writeOld("## One\nAlpha\n");
    rewrite("a", "more\n"); // grown
    EXPECT_NE(FileIdentity::at(path), opened);

    writeOld("## One\nAlpha\n");
    ASSERT_EQ(::truncate(path.c_str(), 3), 0); // cut
    EXPECT_NE(FileIdentity::at(path), opened);

    // Another file of the same bytes and time put in its place.
    writeOld("## One\nAlpha\n");
    const std::optional<FileIdentity> before = FileIdentity::at(path);
    dir.write("new.txt", "## One\nAlpha\n");
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dir.file("new.txt").c_str(), times, 0), 0);
    ASSERT_EQ(std::rename(dir.file("new.txt").c_str(), path.c_str()), 0);
    EXPECT_NE(FileIdentity::at(path), before);

    ASSERT_EQ(std::remove(path.c_str()), 0);
    EXPECT_EQ(FileIdentity::at(path), std::nullopt);
}

} // namespace
