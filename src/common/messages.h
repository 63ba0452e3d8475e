#pragma once

#include <string>
#include <string_view>

// Every text the program shows or raises, each in one place.
namespace tl::msg {

std::string cannotOpenFile(std::string_view path);
std::string cannotCreateFile(std::string_view path);
std::string cannotWriteFile(std::string_view path);
std::string invalidLevel(long long level, std::string_view label);
std::string listIndexOutOfBounds(long long index);
std::string deleteQuestion(std::string_view label);
std::string cannotReadFile(std::string_view path);
std::string unexpectedEndOfFile(std::string_view path);
std::string tooManySections(long long count, long long limit);
std::string textTooLong(std::string_view label, long long length, long long limit);

inline constexpr std::string_view invalidIndex = "Invalid index";
inline constexpr std::string_view markNotFound = "Mark not found";
inline constexpr std::string_view reopenAfterModeChange = "After change interface, your need reopen file";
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
