#pragma once

#include <string>
#include <vector>

namespace tl::app {

// What the command line asks of the program. Without arguments: run, with the catalogue in
// the working directory at start-up.
struct CommandLine {
    enum class Action { Run, Help, Version, Fail };

    Action action = Action::Run;
    bool desktop = false;     // --desktop: started from the desktop menu
    std::string folder;       // a catalogue folder given instead of the working directory
    std::string documentKey;  // with documentPath: a document to open at start
    std::string documentPath; // resolved, so it still holds once the folder changes
    std::string error;        // for Fail: what is wrong with the arguments
    // For Fail: the option not understood, which may be one of Qt's own (-style, -session)
    // when the arguments are read before Qt has taken those out.
    std::string unknownOption;

    bool operator==(const CommandLine &) const = default;
};

// Reads the program's arguments (the program's name first) as the bytes they are, so that
// a path or key in any encoding is kept exactly. Relative paths are taken from workingDir.
// A path names a folder or a document by what it is on disk; a document needs --key.
CommandLine parseCommandLine(const std::vector<std::string> &arguments,
                             const std::string &workingDir);

// "Tomelet 1.0", from the project's version.
std::string versionText();

} // namespace tl::app
