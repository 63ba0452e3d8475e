#pragma once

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

} // namespace tl::msg
