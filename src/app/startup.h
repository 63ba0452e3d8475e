#pragma once

#include <string>

namespace tl::app {

class TMainForm;

// Where a start from the desktop menu keeps the catalogue: "tomelet" in the user's data
// folder ($XDG_DATA_HOME, by default ~/.local/share).
std::string desktopCatalogueFolder();

// The guide installed with the program, found from where the program itself is.
std::string installedGuide();

// Makes `folder` when it is missing and, when it holds neither catalogue file, writes a
// catalogue of one section with one entry: the guide at `guidePath`. A catalogue already
// there, even half of one, is left as it is. Throws when the folder cannot be made or the
// catalogue cannot be written.
void prepareDesktopCatalogue(const std::string &folder, const std::string &guidePath);

// Shows the main window and opens the document in it once the window is on the screen, so
// that the scan's progress shows; an error is reported in a box, as for the open command.
void openWhenShown(TMainForm &main, const std::string &key, const std::string &path);

} // namespace tl::app
