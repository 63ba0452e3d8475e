/*
 * Builds the program's user-facing message texts, each returned as a std::string. Paths, labels,
 * folders and option names pass through shown, which limits them to maxShownCharacters characters.
 * Counts appear in plain decimal or, through grouped, with thousands separators. because appends
 * an error number's generic system description. No function keeps state between calls.
 */
#include "common/messages.h"

#include <algorithm>
#include <system_error>

#include "common/utf8.h"

namespace tl::msg {

namespace {

// A user's text as a message shows it: at most maxShownCharacters characters. Valid UTF-8
// is counted and cut by characters and ends in a real ellipsis. Any other text is shown by
// the windows one byte per character, where the ellipsis's three UTF-8 bytes would show as
// three odd characters: it is cut at a byte and ends in three full stops, which read the
// same either way.
std::string shown(std::string_view text)
{
    constexpr size_t limit = maxShownCharacters;
    if (text.size() <= limit) // never more characters than bytes
        return std::string(text);
    // Without valid UTF-8, characters cannot be told apart, so the text is cut at a byte.
    if (!isValidUtf8(text))
        return std::string(text.substr(0, limit)) + "...";
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // A byte of the form 10xxxxxx continues a character, and any other byte starts one. The
        // check fires at the lead byte of character number limit+1, so exactly limit characters
        // are kept. With a limit of 3, for example, "abcdé" is cut at 'd' and gives "abc…".
        const bool startsACharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        if (startsACharacter && characters++ == limit)
            return std::string(text.substr(0, i)) + "\xE2\x80\xA6"; // U+2026
    }
    // Reached when the text has more bytes than the limit but no more characters, as with short
    // text made of multi-byte characters.
    return std::string(text);
}

// Digits in groups of three, as "1,234,567".
std::string grouped(unsigned long long count)
{
    const std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before digit i when the digits left from i are a multiple of three. For
        // 1234567 (7 digits) that happens before '2' (6 left) and '5' (3 left), giving
        // "1,234,567". Because i starts past 0 in this check, "123" gets no leading comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

std::string because(int error)
{
    // An error of 0 adds nothing, so a message can be built with or without a cause.
    return error ? ": " + std::generic_category().message(error) : std::string();
}

} // namespace

std::string cannotOpenFile(std::string_view path)
{
    return "Cannot open file " + shown(path);
}

std::string cannotCreateFile(std::string_view path)
{
    return "Cannot create file " + shown(path);
}

std::string cannotWriteFile(std::string_view path, int error)
{
    return "Cannot write file " + shown(path) + because(error);
}

std::string invalidLevel(long long level, std::string_view label)
{
    return "Invalid level (" + std::to_string(level) + ") for item \"" + shown(label) + "\"";
}

std::string listIndexOutOfBounds(long long index)
{
    return "List index out of bounds (" + std::to_string(index) + ")";
}

std::string deleteQuestion(std::string_view label)
{
    return "Delete \"" + shown(label) + "\" ?";
}

std::string cannotReadFile(std::string_view path, int error)
{
    return "Cannot read file " + shown(path) + because(error);
}

std::string unexpectedEndOfFile(std::string_view path)
{
    return "Unexpected end of file " + shown(path);
}

std::string tooManySections(long long count, long long limit)
{
    return "Too many sections (" + std::to_string(count) + "): the catalogue files hold at most " +
           std::to_string(limit);
}

std::string textTooLong(std::string_view label, long long length, long long limit)
{
    return "Text too long (" + std::to_string(length) + " bytes) in section \"" + shown(label) +
           "\": the catalogue files hold at most " + std::to_string(limit) + " bytes in one field";
}

std::string catalogueInUse(std::string_view folder)
{
    return "The catalogue in " + shown(folder) + " is in use by another program";
}

std::string folderWriteProtected(std::string_view folder)
{
    return "Cannot save the catalogue in " + shown(folder) +
           ": the folder is write-protected, and the catalogue files are only ever replaced "
           "whole, never overwritten";
}

std::string cannotFollowLink(std::string_view path, int error)
{
    return "Cannot follow the symbolic link " + shown(path) + because(error);
}

std::string cannotFinishSave(std::string_view folder, int error)
{
    return "Cannot finish the interrupted save of the catalogue in " + shown(folder) +
           because(error);
}

std::string lineBreakInText(SectionText which, std::string_view label)
{
    // Indexed by the enumerator's value, so the order of this list is tied to the order of
    // SectionText.
    static constexpr std::string_view texts[] = {"its label", "its name", "the name of an entry",
                                                 "the key of an entry", "the path of an entry"};
    // The label may be the faulty text: a blank stands for each of its breaks, so that the
    // message stays on one line and is not cut short at a NUL.
    std::string oneLine = shown(label);
    // Runs after shown has cut the label, and replaces single bytes only, so the cut and the
    // ellipsis stay as they were.
    std::replace_if(
        oneLine.begin(), oneLine.end(), [](char c) { return c == '\r' || c == '\n' || !c; }, ' ');
    return "Section \"" + oneLine + "\": " + std::string(texts[static_cast<int>(which)]) +
           " holds a line break or a NUL byte, which the catalogue files cannot keep";
}

std::string fileChangedWhileRead(std::string_view path)
{
    return "The file " + shown(path) + " changed while it was being read";
}

std::string documentChanged(std::string_view path)
{
    return "The file " + shown(path) + " has changed since it was opened";
}

std::string headingsToChoose(std::size_t count)
{
    // Only a count of exactly 1 is singular: 0 gives "0 headings: choose one".
    return grouped(count) + (count == 1 ? " heading" : " headings") + ": choose one";
}

std::string keySuggestion(std::string_view key, unsigned long long headings, bool estimated)
{
    // The key is used as given, not shortened; an estimated count reads, for example, "## (about
    // 1,200 headings)".
    return std::string(key) + " (" + (estimated ? "about " : "") + grouped(headings) +
           (headings == 1 ? " heading)" : " headings)");
}

std::string unknownOption(std::string_view name)
{
    // A one-character name is shown as a short option, "q" as "-q", and a longer one as
    // "--verbose".
    return "Unknown option " + std::string(name.size() == 1 ? "-" : "--") + shown(name);
}

std::string tooManyArguments(long long count)
{
    return "Give one folder or one document, not " + std::to_string(count);
}

std::string folderNotFound(std::string_view path)
{
    return "Cannot find the folder " + shown(path);
}

std::string documentNotFound(std::string_view path)
{
    return "Cannot find the document " + shown(path);
}

std::string documentNeedsKey(std::string_view path)
{
    return "To open the document " + shown(path) +
           ", give the key that begins its headings, as in: tomelet --key '##' notes.txt";
}

std::string keyForFolder(std::string_view path)
{
    return "--key is for a document, and " + shown(path) + " is a folder";
}

std::string neitherFolderNorDocument(std::string_view path)
{
    return shown(path) + " is neither a folder nor a document";
}

std::string cannotLookAt(std::string_view path, int error)
{
    return "Cannot look at " + shown(path) + because(error);
}

std::string cannotOpenFolder(std::string_view path, int error)
{
    return "Cannot open the folder " + shown(path) + because(error);
}

std::string cannotCreateFolder(std::string_view path, int error)
{
    return "Cannot create the folder " + shown(path) + because(error);
}

std::string headingsKept(unsigned long long kept, unsigned long long all)
{
    // The plural follows the total, not the kept count: "1 of 2 headings", "0 of 1 heading".
    return std::to_string(kept) + " of " + std::to_string(all) +
           (all == 1 ? " heading" : " headings");
}

std::string hitsFound(unsigned long long total)
{
    return std::to_string(total) + (total == 1 ? " hit" : " hits");
}

std::string hitShown(unsigned long long ordinal, unsigned long long total)
{
    // Reuses hitsFound for the total, giving for example "3 of 12 hits" or "1 of 1 hit".
    return std::to_string(ordinal) + " of " + hitsFound(total);
}

} // namespace tl::msg
