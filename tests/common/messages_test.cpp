/*
 * Tests that every message quoting a user's text cuts that text to fit a screen, and tests the
 * number formats of headingsToChoose and keySuggestion. A table pairs each message maker with the
 * fixed text before and after the quoted part, so every cutting case runs against every message.
 */
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>

#include "common/messages.h"

namespace tl::msg {
namespace {

// Repeats text count times; a count of zero or less gives an empty string.
std::string times(int count, const std::string &text)
{
    std::string result;
    for (int i = 0; i < count; ++i)
        result += text;
    return result;
}

const std::string ellipsis = "\xE2\x80\xA6";

// Every message that carries a user's text, as the text before and after it.
struct Message {
    const char *name;
    // Takes only the user's text. Each lambda fixes any other arguments, such as the level 3, the
    // byte counts 70000 and 65535, or an errno, so the loop can call every maker the same way.
    std::function<std::string(std::string_view)> make;
    std::string before;
    std::string after;
};

// For the makers given an errno, the expected after text spells out that error code's description,
// following the colon.
const Message messages[] = {
    {"cannotOpenFile", [](auto t) { return cannotOpenFile(t); }, "Cannot open file ", ""},
    {"cannotCreateFile", [](auto t) { return cannotCreateFile(t); }, "Cannot create file ", ""},
    {"cannotWriteFile", [](auto t) { return cannotWriteFile(t); }, "Cannot write file ", ""},
    {"cannotReadFile", [](auto t) { return cannotReadFile(t); }, "Cannot read file ", ""},
    {"unexpectedEndOfFile", [](auto t) { return unexpectedEndOfFile(t); },
     "Unexpected end of file ", ""},
    {"invalidLevel", [](auto t) { return invalidLevel(3, t); }, "Invalid level (3) for item \"",
     "\""},
    {"deleteQuestion", [](auto t) { return deleteQuestion(t); }, "Delete \"", "\" ?"},
    {"textTooLong", [](auto t) { return textTooLong(t, 70000, 65535); },
     "Text too long (70000 bytes) in section \"",
     "\": the catalogue files hold at most 65535 bytes in one field"},
    {"catalogueInUse", [](auto t) { return catalogueInUse(t); }, "The catalogue in ",
     " is in use by another program"},
    {"folderWriteProtected", [](auto t) { return folderWriteProtected(t); },
     "Cannot save the catalogue in ",
     ": the folder is write-protected, and the catalogue files are only ever replaced whole, "
     "never overwritten"},
    {"cannotFollowLink", [](auto t) { return cannotFollowLink(t, ELOOP); },
     "Cannot follow the symbolic link ", ": Too many levels of symbolic links"},
    {"cannotFinishSave", [](auto t) { return cannotFinishSave(t, EACCES); },
     "Cannot finish the interrupted save of the catalogue in ", ": Permission denied"},
    {"lineBreakInText", [](auto t) { return lineBreakInText(SectionText::Key, t); }, "Section \"",
     "\": the key of an entry holds a line break or a NUL byte, which the catalogue files cannot "
     "keep"},
    {"fileChangedWhileRead", [](auto t) { return fileChangedWhileRead(t); }, "The file ",
     " changed while it was being read"},
    {"unknownOption", [](auto t) { return unknownOption(t); }, "Unknown option --", ""},
    {"folderNotFound", [](auto t) { return folderNotFound(t); }, "Cannot find the folder ", ""},
    {"documentNotFound", [](auto t) { return documentNotFound(t); }, "Cannot find the document ",
     ""},
    {"documentNeedsKey", [](auto t) { return documentNeedsKey(t); }, "To open the document ",
     ", give the key that begins its headings, as in: tomelet --key '##' notes.txt"},
    {"keyForFolder", [](auto t) { return keyForFolder(t); }, "--key is for a document, and ",
     " is a folder"},
    {"neitherFolderNorDocument", [](auto t) { return neitherFolderNorDocument(t); }, "",
     " is neither a folder nor a document"},
    {"cannotLookAt", [](auto t) { return cannotLookAt(t, EACCES); }, "Cannot look at ",
     ": Permission denied"},
    {"cannotOpenFolder", [](auto t) { return cannotOpenFolder(t, ENOENT); },
     "Cannot open the folder ", ": No such file or directory"},
    {"cannotCreateFolder", [](auto t) { return cannotCreateFolder(t, ENOTDIR); },
     "Cannot create the folder ", ": Not a directory"},
};

TEST(Messages, UserTextsAreCutToFitAScreen)
{
    // Each text is 80 characters in its own script, which makes 80, 160, 320 and 80 bytes. For
    // valid UTF-8 the cut counts characters, not bytes.
    const std::string a80(80, 'a');
    const std::string e80 = times(80, "\xC3\xA9");             // é, 2 bytes each
    const std::string smile80 = times(80, "\xF0\x9F\x98\x80"); // 4 bytes each
    const std::string latin80(80, '\xE9');                     // é in Latin-1: not UTF-8
    // Each case gives a user text and how it must show. Valid UTF-8 longer than 80 characters
    // keeps 80 characters and gets ellipsis. Text that is invalid anywhere, even past the cut,
    // keeps 80 bytes and gets three ASCII dots. Text of exactly 80 stays whole either way, and an
    // empty text stays empty.
    const struct {
        const char *name;
        std::string text;
        std::string shown;
    } texts[] = {
        {"empty", "", ""},
        {"80 ASCII characters", a80, a80},
        {"81 ASCII characters", a80 + "b", a80 + ellipsis},
        {"80 two-byte characters", e80, e80},
        {"81 two-byte characters", e80 + "\xC3\xA9", e80 + ellipsis},
        {"80 four-byte characters", smile80, smile80},
        {"a long text of four-byte characters", smile80 + smile80, smile80 + ellipsis},
        {"a three-byte character is the 80th", std::string(79, 'a') + "\xE2\x82\xAC" + "xyz",
         std::string(79, 'a') + "\xE2\x82\xAC" + ellipsis},
        {"80 bytes, not UTF-8", latin80, latin80},
        {"81 bytes, not UTF-8", latin80 + "b", latin80 + "..."},
        {"not UTF-8 only past the cut", std::string(100, 'a') + "\xFF",
         std::string(80, 'a') + "..."},
        {"a two-byte character cut by the byte rule", std::string(79, 'a') + "\xC3\xA9\xFF",
         std::string(79, 'a') + "\xC3..."},
    };
    // Two cases show the rules in numbers. With 79 letters, one three-byte character and "xyz",
    // the first 80 characters take 82 bytes, so only "xyz" is cut. With 79 letters, a two-byte
    // character and a stray byte, the text is not valid UTF-8, so 80 bytes are kept: the letters
    // and the first byte of the pair.
    for (const Message &m : messages) {
        for (const auto &t : texts) {
            // The trace names the message and the case, so a failure shows which of the many pairs
            // went wrong.
            SCOPED_TRACE(std::string(m.name) + ": " + t.name);
            EXPECT_EQ(m.make(t.text), m.before + t.shown + m.after);
        }
    }
}

TEST(Messages, HeadingsToChooseAreCountedInGroupsOfThree)
{
    // Counts are grouped in threes from the right with commas, and only a count of 1 takes the
    // singular.
    const std::pair<std::size_t, std::string> table[] = {
        {1, "1 heading: choose one"},           {2, "2 headings: choose one"},
        {365, "365 headings: choose one"},      {1000, "1,000 headings: choose one"},
        {99999, "99,999 headings: choose one"}, {1048576, "1,048,576 headings: choose one"},
    };
    for (const auto &[count, text] : table)
        EXPECT_EQ(headingsToChoose(count), text) << count;
}

// An offered key: the key as it is, then its headings, an estimate saying so.
TEST(Messages, KeySuggestion)
{
    struct Case {
        const char *key;
        unsigned long long headings;
        bool estimated;
        const char *text;
    };
    // The key is copied unchanged, so the trailing space of "Chapter " leaves two spaces before
    // the parenthesis. An estimate adds "about", and counts use the same comma grouping.
    const Case table[] = {
        {"##", 365, false, "## (365 headings)"},
        {"Chapter ", 1, false, "Chapter  (1 heading)"},
        {"\xC2\xA7", 1234567, true, "\xC2\xA7 (about 1,234,567 headings)"},
    };
    for (const Case &c : table)
        EXPECT_EQ(keySuggestion(c.key, c.headings, c.estimated), c.text) << c.text;
}

} // namespace
} // namespace tl::msg
