/*
 * Tests that normalising a document's bytes (every CR, LF or CR LF made CR LF, the text ended at
 * the first NUL, a last line without a break closed with one) gives what splitting into lines and
 * joining them back gives. The builder is fed in pieces of every size and through every kernel
 * variant, so a break split between two appends must still come out as one break. The DocumentFile
 * tests read a real file in chunks, and expect an error when another descriptor changes the file
 * between two chunks.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include "case_names.h"
#include "common/error.h"
#include "common/lines.h"
#include "reader/docfile.h"
#include "reader/kernels.h"
#include "reader/normalise.h"
#include "tempdir.h"
#include "whole_text.h"

using namespace std::string_literals;

namespace {

// The line rules themselves, against which both the case table and the builder are checked.
std::string reference(std::string_view bytes)
{
    return tl::JoinLines(tl::SplitLines(bytes));
}

// The same number sets both the size of each piece and the builder's constructor argument.
std::string inPieces(std::string_view bytes, std::size_t pieceBytes,
                     const tl::reader::kernels::Kernels &kernels = tl::reader::kernels::best())
{
    tl::reader::DocTextBuilder builder(pieceBytes, kernels);
    // substr clamps the last piece: 10 bytes in pieces of 4 are appended as 4, 4 and 2.
    for (std::size_t at = 0; at < bytes.size(); at += pieceBytes)
        builder.append(bytes.substr(at, pieceBytes));
    return std::string(builder.finish().view());
}

struct NormaliseCase {
    std::string_view name;
    std::string file;
    std::string text;
};

using tl::test::cases::PrintTo;

class NormaliseTest : public testing::TestWithParam<NormaliseCase> {};

TEST_P(NormaliseTest, GivesTheJoinedLinesWhole)
{
    const NormaliseCase &c = GetParam();
    for (std::size_t v = 0; v < tl::test::variants().size(); ++v)
        EXPECT_EQ(tl::test::normalised(c.file, *tl::test::variants()[v]).view(), c.text)
            << "variant " << v;
    EXPECT_EQ(reference(c.file), c.text); // the table agrees with the line rules
}

TEST_P(NormaliseTest, GivesTheSameTextWhereverThePiecesAreCut)
{
    const NormaliseCase &c = GetParam();
    for (std::size_t v = 0; v < tl::test::variants().size(); ++v) {
        SCOPED_TRACE("variant " + std::to_string(v));
        const tl::reader::kernels::Kernels &kernels = *tl::test::variants()[v];
        // The cut runs up to and including the size, so an empty first piece and an empty second
        // piece are both tried; for "A\r\nB" a cut after 2 parts the CR from its LF.
        for (std::size_t cut = 0; cut <= c.file.size(); ++cut) {
            tl::reader::DocTextBuilder builder(1, kernels);
            builder.append(std::string_view(c.file).substr(0, cut));
            builder.append(std::string_view(c.file).substr(cut));
            EXPECT_EQ(builder.finish().view(), c.text) << "cut after " << cut;
        }
        // Pieces of one byte put a boundary after every byte at once.
        EXPECT_EQ(inPieces(c.file, 1, kernels), c.text);
    }
}

// Each case's name becomes its test name; "nul_after_a_cr" shows that a CR right before the NUL
// still closes its line.
INSTANTIATE_TEST_SUITE_P(
    Cases, NormaliseTest,
    testing::Values(
        NormaliseCase{"every_kind_of_break", "A\rB\nC\r\nD", "A\r\nB\r\nC\r\nD\r\n"},
        NormaliseCase{"lf_then_cr", "A\n\rB", "A\r\n\r\nB\r\n"},
        NormaliseCase{"cr_cr_lf", "A\r\r\nB", "A\r\n\r\nB\r\n"},
        NormaliseCase{"nul_ends_the_text", "A\0B"s, "A\r\n"},
        NormaliseCase{"one_empty_line", "\r\n", "\r\n"}, NormaliseCase{"empty_file", "", ""},
        NormaliseCase{"nul_first", "\0## x\r\n"s, ""},
        NormaliseCase{"nul_after_a_cr", "A\r\0\nB"s, "A\r\n"},
        NormaliseCase{"lone_lf", "\n", "\r\n"}, NormaliseCase{"lone_cr", "\r", "\r\n"},
        NormaliseCase{"cr_at_the_end", "A\r", "A\r\n"},
        NormaliseCase{"blank_lines_of_each_kind", "\n\n\r\r\r\n\r\n", "\r\n\r\n\r\n\r\n\r\n\r\n"},
        NormaliseCase{
            "long_lines", "0123456789abcdefghij\rklmnopqrstuvwxyz0123\n" + std::string(40, '#'),
            "0123456789abcdefghij\r\nklmnopqrstuvwxyz0123\r\n" + std::string(40, '#') + "\r\n"},
        NormaliseCase{"high_bytes_and_tabs_kept", "\xe9t\xc3\xa9\t \x7f\n",
                      "\xe9t\xc3\xa9\t \x7f\r\n"},
        NormaliseCase{"already_normal", "a\r\n\r\nb\r\n", "a\r\n\r\nb\r\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// Every instruction-set variant of the byte loops this processor runs, on texts long enough
// for whole blocks, cut into pieces of every kind of size.
TEST(Normalise, AgreesWithTheLineRulesOnArbitraryBytes)
{
    std::mt19937 random(7);
    // CR and LF each appear twice so breaks come often; the NUL is last, so leaving out the final
    // letter leaves it out.
    const std::string alphabet = "ab #\r\n\r\n"s + '\0';
    for (const tl::reader::kernels::Kernels *kernels : tl::reader::kernels::available()) {
        for (int round = 0; round < 3000; ++round) {
            std::string bytes(random() % 400, ' ');
            // Only every third round can hold a NUL, so most texts run to their end.
            const std::size_t letters = round % 3 == 0 ? alphabet.size() : alphabet.size() - 1;
            for (char &c : bytes)
                c = alphabet[random() % (round % 5 == 0 ? 3 : letters)];
            const std::string expected = reference(bytes);
            // Odd rounds cut into pieces of 1 to 7 bytes, even rounds into pieces of 1 to 300.
            const std::size_t piece = 1 + random() % (round % 2 ? 7 : 300);
            ASSERT_EQ(inPieces(bytes, piece, *kernels), expected)
                << testing::PrintToString(bytes) << " in pieces of " << piece;
        }
    }
}

TEST(Normalise, GrowsPastWhatWasExpected)
{
    // Lone LFs only: the text ends up twice the input, far beyond the one byte announced.
    std::string bytes;
    // Each line ends in a lone LF, which grows by one byte into CR LF.
    for (int i = 0; i < 100000; ++i)
        bytes += "line " + std::to_string(i) + "\n";
    EXPECT_EQ(inPieces(bytes, 4096), reference(bytes));
}

TEST(Normalise, StopsTakingBytesAfterTheNul)
{
    tl::reader::DocTextBuilder builder(10);
    EXPECT_TRUE(builder.append("ab\r"));
    // append returns false once it has taken a NUL; the CR left pending by the first append still
    // pairs with this LF.
    EXPECT_FALSE(builder.append("\ncd\0ef"s));
    // Bytes after the NUL are ignored, even a break.
    EXPECT_FALSE(builder.append("gh\n"));
    EXPECT_EQ(builder.finish().view(), "ab\r\ncd\r\n");
}

// Reading a file in chunks: a break split across two chunks is still one break.
TEST(DocumentFileRead, JoinsBreaksAcrossChunks)
{
    tl::test::TempDir dir;
    // Chunk sizes from 1 to one past the size put every boundary, including between CR and LF, at
    // each place; "k\0tail" ends the text at the NUL.
    const std::string bytes = "ab\r\ncd\ref\r\r\ngh\n\nij\r"s + "k\0tail"s;
    const std::string path = dir.write("doc.txt", bytes);
    for (std::size_t chunk = 1; chunk <= bytes.size() + 1; ++chunk) {
        tl::reader::DocumentFile file(path);
        EXPECT_EQ(file.readText(chunk).view(), "ab\r\ncd\r\nef\r\n\r\ngh\r\n\r\nij\r\nk\r\n")
            << "chunk " << chunk;
    }
}

TEST(DocumentFileRead, ReadsAFileLargerThanOneChunk)
{
    // The CR ends the first default chunk and its LF opens the second.
    const std::size_t chunk = tl::reader::DocumentFile::defaultChunkBytes;
    // chunk - 1 bytes of x then CR LF make chunk + 1 output bytes; "next\r\n" and "last\r\n" add 6
    // each.
    std::string bytes(chunk - 1, 'x');
    bytes += "\r\nnext\nlast";
    tl::test::TempDir dir;
    tl::reader::DocumentFile file(dir.write("big.txt", bytes));
    const tl::reader::DocText text = file.readText();
    ASSERT_EQ(text.size(), chunk + 1 + 6 + 6);
    // The x's fill offsets 0 to chunk - 2, so this view starts at the last x.
    EXPECT_EQ(text.view().substr(chunk - 2), "x\r\nnext\r\nlast\r\n");
    EXPECT_EQ(text.view(), reference(bytes));
}

// Another program changes the document between two pieces of the read: the read fails
// instead of giving a shortened or mixed text.
TEST(DocumentFileRead, FailsWhenTheFileChangesWhileItIsRead)
{
    const std::string bytes = "## one\nfirst line\n## two\nsecond line\n## three\nthird line\n";
    const std::size_t chunk = 16;
    const auto size = static_cast<off_t>(bytes.size());
    struct Case {
        const char *name;
        std::function<bool(int fd)> change; // through a descriptor of its own
    };
    const Case cases[] = {
        {"truncated", [](int fd) { return ftruncate(fd, 20) == 0; }},
        {"truncated to what was read", [&](int fd) { return ftruncate(fd, chunk) == 0; }},
        {"emptied", [](int fd) { return ftruncate(fd, 0) == 0; }},
        {"grown", [&](int fd) { return pwrite(fd, "## four\n", 8, size) == 8; }},
        {"grown then cut back to its size",
         [&](int fd) { return pwrite(fd, "x", 1, size) == 1 && ftruncate(fd, size) == 0; }},
        {"rewritten in place", [&](int fd) { return pwrite(fd, "##", 2, size - 8) == 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        tl::test::TempDir dir;
        const std::string path = dir.write("doc.txt", bytes);
        // An old time, so that any write shows as a new one however coarse the clock.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
        tl::reader::DocumentFile file(path);
        const int writer = open(path.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        int pieces = 0;
        try {
            // The change is made after the first piece, so every later piece is read from the
            // changed file.
            file.readText(chunk, [&](std::string_view, bool) {
                if (++pieces == 1) {
                    ASSERT_TRUE(c.change(writer));
                }
            });
            // Reached only if readText returns instead of throwing.
            ADD_FAILURE() << "read the changed file to its end";
        } catch (const tl::Error &e) {
            EXPECT_EQ(std::string(e.what()),
                      "The file " + path + " changed while it was being read");
        }
        // Each case opens its own writer on its own file, so it is closed before the next case.
        close(writer);
    }
}

} // namespace
