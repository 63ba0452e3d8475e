// Document bytes and a key from one input: the first byte gives the key's length (low three
// bits) and the size of the pieces the bytes arrive in (the rest; 64 times as many for the
// scan from a file), then the key, then the document. Checks the normalised form, the marks and
// titles, the progress events and the sections against plain step-by-step references, read as
// UTF-8; then reads the document in the encoding decided for it and checks what holds for any
// encoding.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/lines.h"
#include "progress_sinks.h"
#include "reader/codec.h"
#include "reader/encoding.h"
#include "reader/kernels.h"
#include "reader/marks.h"
#include "reader/normalise.h"
#include "reader/scan.h"
#include "reader/section.h"

namespace {

void check(bool ok, const char *what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_scan: %s\n", what);
        std::abort();
    }
}

using tl::test::CountingSink;

struct Reference {
    std::vector<tl::reader::Position> marks;
    std::vector<std::string> titles;
    std::uint64_t advances = 0;
};

// The scan loop one visit at a time, 1-based as the positions are.
Reference referenceScan(const std::string &text, const std::string &key)
{
    Reference ref;
    const std::uint64_t length = text.size();
    const std::uint64_t interval = length / 100;
    const bool searchable = key.find_first_of("\r\n") == std::string::npos;
    std::uint64_t counter = 0;
    std::uint64_t i = 0;
    const auto at = [&](std::uint64_t position) { return text[position - 1]; };
    while (i < length) {
        ++i;
        bool mark = searchable && !key.empty() && i + key.size() - 1 <= length;
        for (std::size_t c = 0; mark && c < key.size(); ++c)
            mark = key[c] == at(i + c);
        if (mark) {
            ref.marks.push_back(static_cast<tl::reader::Position>(i));
            std::uint64_t cr = i;
            while (cr <= length && at(cr) != '\r')
                ++cr;
            std::string title = text.substr(i - 1, cr - i).substr(key.size());
            while (!title.empty() && title[0] == ' ')
                title.erase(0, 1);
            ref.titles.push_back(title);
            i = cr > length ? length : cr;
        }
        if (++counter > interval) {
            counter = 0;
            ++ref.advances;
        }
    }
    return ref;
}

std::string referenceSection(const std::string &text,
                             const std::vector<tl::reader::Position> &marks, std::size_t keyLength,
                             std::size_t k)
{
    const std::int64_t start = marks[k] + 1;
    const std::int64_t stop = k + 1 == marks.size()
                                  ? static_cast<std::int64_t>(text.size())
                                  : marks[k + 1] - static_cast<std::int64_t>(keyLength);
    std::string s = stop > start ? text.substr(start - 1, stop - start) : "";
    s.erase(0, keyLength - 1);
    while (!s.empty() && s[0] == ' ')
        s.erase(0, 1);
    return s;
}

void checkNormalForm(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        check(text[i] != '\0', "NUL in the text");
        if (text[i] == '\r')
            check(i + 1 < text.size() && text[i + 1] == '\n', "CR without LF");
        if (text[i] == '\n')
            check(i > 0 && text[i - 1] == '\r', "LF without CR");
    }
    check(text.empty() || text.substr(text.size() - 2) == "\r\n", "text does not end with CR LF");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] & 7u, size - 1);
    const std::size_t pieceBytes = 1 + (data[0] >> 3);
    const std::string key(reinterpret_cast<const char *>(data) + 1, keyLength);
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1 + keyLength,
                                 size - 1 - keyLength);

    // Normalising and scanning piece by piece, with every variant of the byte loops.
    const std::string expected = tl::JoinLines(tl::SplitLines(bytes));
    {
        tl::reader::DocTextBuilder whole(bytes.size());
        whole.append(bytes);
        check(whole.finish().view() == expected, "normalised text differs from the line rules");
    }
    checkNormalForm(expected);
    const Reference ref = referenceScan(expected, key);
    for (const tl::reader::kernels::Kernels *kernels : tl::reader::kernels::available()) {
        tl::reader::DocTextBuilder builder(pieceBytes, *kernels);
        tl::reader::MarkScanner scanner(key, *kernels);
        for (std::size_t at = 0; at < bytes.size(); at += pieceBytes) {
            builder.append(bytes.substr(at, pieceBytes));
            scanner.scan(builder.written(), false);
        }
        const tl::reader::DocText text = builder.finish();
        scanner.scan(text.view(), true);
        check(text.view() == expected, "text read in pieces differs");
        check(scanner.takeMarks().markPos == ref.marks, "marks found piece by piece differ");
        CountingSink sink;
        sink.begin();
        tl::reader::VisitCounter(text.size()).visit(scanner.visits(), sink);
        check(sink.advances == ref.advances, "visits counted piece by piece differ");
        check(sink.begins == 1, "begin told by the visits");
    }

    // The whole scan from a file.
    const int fd = memfd_create("fuzz_scan", 0);
    check(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "memfd");
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // In pieces of whole 64-byte steps, so that a document of two pieces or more is read in
    // two parts at once, parted anywhere in it.
    CountingSink sink;
    const tl::reader::ScanResult result = tl::reader::ScanContents(
        key, path, sink, tl::reader::TextEncoding::Utf8, nullptr, 64 * pieceBytes);
    const tl::reader::DocumentText &read = result.text;
    check(read.cut(0, read.length()) == expected, "scanned text differs");
    check(sink.begins == 1, "begin not told once");
    check(!sink.advancedBeforeBegin, "advance before begin");

    // Marks, titles and progress on a heap copy, so that reading past the text is caught.
    const std::string text(expected);
    check(result.markPos == ref.marks, "marks differ from the step-by-step loop");
    check(sink.advances == ref.advances, "advances differ from the step-by-step loop");
    CountingSink again;
    again.begin();
    tl::reader::MarkScanner inMemory(key);
    inMemory.scan(text, true);
    tl::reader::VisitCounter(text.size()).visit(inMemory.visits(), again);
    const tl::reader::Marks marks = inMemory.takeMarks();
    check(marks.markPos == ref.marks && again.advances == ref.advances, "marks differ in memory");
    check(again.begins == 1, "begin told by the search");
    for (std::size_t k = 0; k < marks.markPos.size(); ++k) {
        check(k == 0 || marks.markPos[k] > marks.markPos[k - 1], "marks not increasing");
        check(text.compare(marks.markPos[k] - 1, key.size(), key) == 0, "mark is no match");
        const tl::reader::Title &title = marks.titles[k];
        check(title.offset + title.length <= text.size(), "title outside the text");
        check(tl::reader::titleText(text, title) == ref.titles[k], "title differs");
        check(tl::reader::titleText(read.bytes(), result.titles[k]) == ref.titles[k],
              "scanned title differs");
        const std::string_view section =
            tl::reader::ShowSection(text, marks.markPos, key.size(), k);
        check(section.empty() || (section.data() >= text.data() &&
                                  section.data() + section.size() <= text.data() + text.size()),
              "section outside the text");
        check(section == referenceSection(text, marks.markPos, key.size(), k), "section differs");
        // The section cut from the bytes read in place, and the bytes it is made from.
        const tl::reader::SectionPlace place =
            tl::reader::sectionPlace(read, result.markPos, result.rawMarkPos, key.size(), k);
        check(read.cut(place.from, place.to) == section, "section read in place differs");
        check(place.rawFrom <= place.rawTo && place.rawTo <= read.bytes().size(),
              "section's bytes outside the document");
        if (!place.empty()) {
            const std::uint64_t rawFrom = read.normalisedOf(place.rawFrom);
            const std::uint64_t rawTo = read.normalisedOf(place.rawTo);
            check(rawFrom <= place.from && place.from - rawFrom <= 1 && rawTo >= place.to &&
                      rawTo - place.to <= 1,
                  "section's bytes do not make the section");
        }
    }

    // A code page of one to four bytes per character, chosen: a key found inside another
    // character is no mark, in either part of the document as in one scan of it.
    {
        const tl::reader::TextEncoding cjk =
            data[0] & 8 ? tl::reader::TextEncoding::Gb18030 : tl::reader::TextEncoding::Big5;
        CountingSink cjkSink;
        const tl::reader::ScanResult inCodePage =
            tl::reader::ScanContents(key, path, cjkSink, cjk, nullptr, 64 * pieceBytes);
        tl::reader::MarkScanner whole(tl::reader::keyInEncoding(key, cjk),
                                      tl::reader::kernels::best(), cjk);
        whole.scan(expected, true);
        CountingSink wholeSink;
        wholeSink.begin();
        tl::reader::VisitCounter(expected.size()).visit(whole.visits(), wholeSink);
        check(inCodePage.markPos == whole.takeMarks().markPos, "marks in a code page differ");
        check(cjkSink.advances == wholeSink.advances, "visits in a code page differ");
    }

    // Decided from the bytes: UTF-16, a legacy code page or UTF-8.
    CountingSink decidedSink;
    const tl::reader::ScanResult decided = tl::reader::ScanContents(key, path, decidedSink);
    close(fd);
    const std::string decidedText = decided.text.cut(0, decided.text.length());
    checkNormalForm(decidedText);
    check(decidedSink.begins == 1 && !decidedSink.advancedBeforeBegin, "decided progress");
    check(decided.titles.size() == decided.markPos.size(), "decided titles and marks differ");
    const std::string searched = tl::reader::keyInEncoding(key, decided.documentEncoding);
    check(decided.keyLength == searched.size(), "decided key length");
    for (std::size_t k = 0; k < decided.markPos.size(); ++k) {
        check(k == 0 || decided.markPos[k] > decided.markPos[k - 1], "decided marks order");
        check(decidedText.compare(decided.markPos[k] - 1, searched.size(), searched) == 0,
              "decided mark is no match");
        const std::string_view section =
            tl::reader::ShowSection(decidedText, decided.markPos, decided.keyLength, k);
        std::u16string shown(section.size(), u'\0');
        check(tl::reader::decodeText(section, decided.encoding, shown.data()) <= section.size(),
              "decoded past its room");
        check(tl::reader::charactersBytes(section, decided.encoding, 40) <= section.size(),
              "leading characters past the section");
        for (std::size_t at = 0; at <= section.size(); at += 7)
            check(tl::reader::characterStart(section, at, decided.encoding) <= at,
                  "character starts after the position");
    }
    return 0;
}
