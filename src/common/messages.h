#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Every text the program shows or raises, each in one place.
//
// A user's text inside a message (a label, a name, a path) shows at most
// `maxShownCharacters` of its characters, followed by an ellipsis when it is longer, so
// that no message outgrows the screen. Where a function takes `error`, a non-zero errno
// value adds the system's reason ("...: No space left on device").
namespace tl::msg {

inline constexpr int maxShownCharacters = 80;

std::string cannotOpenFile(std::string_view path);
std::string cannotCreateFile(std::string_view path);
std::string cannotWriteFile(std::string_view path, int error = 0);
std::string invalidLevel(long long level, std::string_view label);
std::string listIndexOutOfBounds(long long index);
std::string deleteQuestion(std::string_view label);
std::string cannotReadFile(std::string_view path, int error = 0);
std::string unexpectedEndOfFile(std::string_view path);
std::string tooManySections(long long count, long long limit);
std::string textTooLong(std::string_view label, long long length, long long limit);

// The catalogue files of a data folder: in use, write-protected, behind a link, half saved.
std::string catalogueInUse(std::string_view folder);
std::string folderWriteProtected(std::string_view folder);
std::string cannotFollowLink(std::string_view path, int error);
std::string cannotFinishSave(std::string_view folder, int error);

// A text of a section that holds CR, LF or NUL, which the catalogue files cannot keep.
enum class SectionText { Label, Name, EntryName, Key, Path };
std::string lineBreakInText(SectionText which, std::string_view label);

inline constexpr std::string_view invalidIndex = "Invalid index";
inline constexpr std::string_view markNotFound = "Mark not found";
inline constexpr std::string_view reopenAfterModeChange =
    "After change interface, your need reopen file";
inline constexpr std::string_view unselectedName = "Unselected name";
inline constexpr std::string_view deleteSubfolders = "This folder exists subfolders!\r\n Delete?";
inline constexpr std::string_view selectSectionFirst = "Select the section for the new file first";
inline constexpr std::string_view sectionWithoutRecord =
    "This section has no record in the catalogue files, so it cannot hold files";

inline constexpr std::string_view appTitle = "Tomelet";
inline constexpr std::string_view helpFile = "tl.hlp";
inline constexpr std::string_view recordsFileName = "tlrecs.tdb";
inline constexpr std::string_view treeFileName = "tltree.trc";

std::string fileChangedWhileRead(std::string_view path);
// Another program changed an open document: what is shown is asked to be read again.
std::string documentChanged(std::string_view path);
inline constexpr std::string_view openAgainQuestion = "Open it again?";

// Hints of the main window: where to start while nothing is open, and how many headings the
// closed drop-down box holds ("1,234 headings: choose one").
inline constexpr std::string_view openHint =
    "Open a document: DB Explorer \xE2\x80\xBA Show DB Explorer"; // U+203A between the two
std::string headingsToChoose(std::size_t count);

// A key offered for a document, as the key field's list shows it: "## (365 headings)", or
// "(about 365 headings)" when counted in the document's first part only.
std::string keySuggestion(std::string_view key, unsigned long long headings, bool estimated);

// The command line: what --help says, and what is wrong with the arguments. The program's
// name on the command line is "tomelet", whatever the file is called.
inline constexpr std::string_view commandLineHelp =
    "Usage: tomelet [--desktop] [FOLDER]\n"
    "       tomelet [--desktop] --key KEY DOCUMENT\n"
    "Tomelet reads long plain-text documents by their contents.\n"
    "\n"
    "Started without arguments, Tomelet keeps its catalogue (tlrecs.tdb and tltree.trc)\n"
    "in the folder it is started in.\n"
    "\n"
    "Arguments:\n"
    "  FOLDER         keep the catalogue in FOLDER instead; relative document paths\n"
    "                 in the catalogue are read from there\n"
    "  DOCUMENT       a text file to open at start, as an entry of the catalogue\n"
    "\n"
    "Options:\n"
    "  --key KEY      the key that begins every heading of DOCUMENT, such as '##'\n"
    "  --desktop      start as the desktop menu does: keep the catalogue in\n"
    "                 $XDG_DATA_HOME/tomelet (~/.local/share/tomelet), which the\n"
    "                 first start makes, with an entry for the guide\n"
    "  -h, --help     show this help and end\n"
    "  -v, --version  show the version and end\n";
inline constexpr std::string_view commandLineHint = "Try 'tomelet --help' for more information.";
std::string unknownOption(std::string_view name);
inline constexpr std::string_view keyValueMissing =
    "--key needs the key that begins every heading, as in: tomelet --key '##' notes.txt";
inline constexpr std::string_view keyWithoutDocument =
    "--key needs a document to open, as in: tomelet --key '##' notes.txt";
std::string tooManyArguments(long long count);
std::string folderNotFound(std::string_view path);
std::string documentNotFound(std::string_view path);
std::string documentNeedsKey(std::string_view path);
std::string keyForFolder(std::string_view path);
std::string neitherFolderNorDocument(std::string_view path);
std::string cannotLookAt(std::string_view path, int error);
std::string cannotOpenFolder(std::string_view path, int error);
std::string cannotCreateFolder(std::string_view path, int error);

// The catalogue that a desktop start makes on first use: one section, one entry, the guide.
inline constexpr std::string_view welcomeSection = "Welcome";
inline constexpr std::string_view welcomeEntry = "Tomelet guide";
inline constexpr std::string_view welcomeKey = "## ";
inline constexpr std::string_view guideFileName = "guide.txt";

// "Go to heading": how many headings the typed part of a title leaves ("12 of 365 headings").
std::string headingsKept(unsigned long long kept, unsigned long long all);

// The find bar: the hits of the query in the whole document ("12 hits"), and which one is
// shown ("3 of 12 hits").
std::string hitsFound(unsigned long long total);
std::string hitShown(unsigned long long ordinal, unsigned long long total);
inline constexpr std::string_view noHits = "No hits";
// A document too large to count again at every key: the count waits for Enter.
inline constexpr std::string_view countOnEnter = "Enter counts the hits";

} // namespace tl::msg
