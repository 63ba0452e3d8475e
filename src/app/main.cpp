#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/application.h"
#include "app/appwindows.h"
#include "app/commandline.h"
#include "app/mainf.h"
#include "app/placekeeper.h"
#include "app/startup.h"
#include "common/error.h"
#include "common/messages.h"
#include "widgets/messages.h"

namespace {

using tl::app::CommandLine;

std::vector<std::string> argumentsOf(int argc, char **argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

std::string workingDir()
{
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

void print(std::FILE *to, const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), to);
}

// Answers what is not a run: help and version on stdout, a mistake on stderr.
int answer(const CommandLine &line)
{
    switch (line.action) {
    case CommandLine::Action::Help:
        print(stdout, std::string(tl::msg::commandLineHelp));
        return 0;
    case CommandLine::Action::Version:
        print(stdout, tl::app::versionText() + "\n");
        return 0;
    default:
        print(stderr,
              "tomelet: " + line.error + "\n" + std::string(tl::msg::commandLineHint) + "\n");
        return 2;
    }
}

// A failure before any window is up. Started from the desktop menu, nobody reads stderr, so
// there it shows in a box too.
int failAtStart(const CommandLine &line, const std::string &error)
{
    print(stderr, "tomelet: " + error + "\n");
    if (line.desktop)
        tl::widgets::reportError(error);
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Help, version and mistakes in the arguments are answered before Qt starts, so they need
    // no display. An option this program does not know may be one of Qt's own (-style,
    // -session), which only Qt can take out of the arguments, and a mistake in a desktop
    // start is shown in a box: those wait for Qt.
    const CommandLine early = tl::app::parseCommandLine(argumentsOf(argc, argv), workingDir());
    const bool failed = early.action == CommandLine::Action::Fail;
    if (early.action != CommandLine::Action::Run &&
        !(failed && (!early.unknownOption.empty() || early.desktop)))
        return answer(early);

    tl::app::TApplication app(argc, argv);
    const CommandLine line = tl::app::parseCommandLine(argumentsOf(argc, argv), workingDir());
    if (line.action != CommandLine::Action::Run) {
        const int exitCode = answer(line);
        if (line.action == CommandLine::Action::Fail && line.desktop)
            tl::widgets::reportError(line.error);
        return exitCode;
    }

    std::unique_ptr<tl::app::AppWindows> windows;
    try {
        std::string folder = line.folder;
        if (folder.empty() && line.desktop) {
            folder = tl::app::desktopCatalogueFolder();
            tl::app::prepareDesktopCatalogue(folder, tl::app::installedGuide());
        }
        windows = std::make_unique<tl::app::AppWindows>(app.helpFile(), folder);
    } catch (const tl::Error &error) {
        return failAtStart(line, error.what());
    }
    // Made after the windows and gone before them; it puts the last run's window sizes and
    // view on the main window before it shows.
    tl::app::PlaceKeeper keeper(*windows->mainForm(), tl::app::UserState::defaultFile());
    if (line.documentPath.empty()) {
        windows->mainForm()->show();
        keeper.reopenLastDocument();
    } else {
        tl::app::openWhenShown(*windows->mainForm(), line.documentKey, line.documentPath);
    }
    return app.exec();
}
