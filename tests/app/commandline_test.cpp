// The command line: each form it takes, each mistake it names, and the program's answers
// to them on a machine without a display.
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "app/buildinfo.h"
#include "app/commandline.h"
#include "common/messages.h"
#include "tempdir.h"

// The test's own environment, which is copied into the child minus the display variables.
extern char **environ;

namespace tl::app {

// gtest uses PrintTo to show a CommandLine in a failed EXPECT_EQ and finds it by
// argument-dependent lookup in the type's namespace. The action is printed as its number.
void PrintTo(const CommandLine &line, std::ostream *os)
{
    *os << "{action " << static_cast<int>(line.action) << (line.desktop ? ", desktop" : "")
        << ", folder \"" << line.folder << "\", key \"" << line.documentKey << "\", document \""
        << line.documentPath << "\", error \"" << line.error << "\", unknown option \""
        << line.unknownOption << "\"}";
}

namespace {

using test::TempDir;
using Action = CommandLine::Action;

// A working directory with a catalogue folder, a document, a link to each and a pipe.
class CommandLineTest : public ::testing::Test {
protected:
    // shelf and jottings are relative links, resolved against their own directory. The pipe exists
    // only so that one path is neither a folder nor a regular file.
    void SetUp() override
    {
        std::filesystem::create_directory(dir.path() / "books");
        dir.write("notes.txt", "## One\n## Two\n");
        dir.write("books/story.txt", "~~ Start\n");
        std::filesystem::create_directory_symlink("books", dir.path() / "shelf");
        std::filesystem::create_symlink("notes.txt", dir.path() / "jottings");
        ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
        // canonical resolves any link in the temporary path itself, so expected paths match what
        // the parser resolves.
        work = std::filesystem::canonical(dir.path()).string();
    }

    // The program name goes first, as in argv. Relative paths are resolved against `work`.
    CommandLine parse(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "tomelet");
        return parseCommandLine(arguments, work);
    }

    TempDir dir;
    std::string work;
};

// A default-constructed CommandLine is what no arguments at all must produce.
CommandLine run()
{
    return {};
}

CommandLine withFolder(std::string folder, bool desktop = false)
{
    CommandLine line;
    line.folder = std::move(folder);
    line.desktop = desktop;
    return line;
}

CommandLine withDocument(std::string key, std::string path, bool desktop = false)
{
    CommandLine line;
    line.documentKey = std::move(key);
    line.documentPath = std::move(path);
    line.desktop = desktop;
    return line;
}

// unknownOption carries the option's name without dashes, for example "bogus" from "--bogus".
CommandLine failure(std::string error, std::string unknownOption = {}, bool desktop = false)
{
    CommandLine line;
    line.action = Action::Fail;
    line.error = std::move(error);
    line.unknownOption = std::move(unknownOption);
    line.desktop = desktop;
    return line;
}

CommandLine answer(Action action, bool desktop = false)
{
    CommandLine line;
    line.action = action;
    line.desktop = desktop;
    return line;
}

// Help wins over version, and either wins over a path that does not exist. A single dash is read
// as letters, so "-style" fails on its first letter "s". The desktop flag is kept even when
// parsing fails.
TEST_F(CommandLineTest, EachFormAndEachMistake)
{
    // "@" in a path or expectation stands for the working directory.
    const struct {
        std::vector<std::string> arguments;
        CommandLine expected;
    } cases[] = {
        {{}, run()},
        {{"--desktop"}, answer(Action::Run, true)},
        {{"-h"}, answer(Action::Help)},
        {{"--help"}, answer(Action::Help)},
        {{"-v"}, answer(Action::Version)},
        {{"--version"}, answer(Action::Version)},
        {{"--help", "--version"}, answer(Action::Help)},
        {{"--version", "no-such-folder"}, answer(Action::Version)},
        {{"--desktop", "--help"}, answer(Action::Help, true)},

        // A folder: relative, absolute, through a link (resolved), as "." and with a slash.
        {{"books"}, withFolder("@/books")},
        {{"@/books"}, withFolder("@/books")},
        {{"shelf"}, withFolder("@/books")},
        {{"."}, withFolder("@")},
        {{"books/"}, withFolder("@/books")},
        {{"--desktop", "books"}, withFolder("@/books", true)},
        {{"no-such-folder"}, failure(msg::folderNotFound("no-such-folder"))},
        {{"--key", "##", "books"}, failure(msg::keyForFolder("books"))},

        // A document with its key, the key before or after it, in any bytes.
        {{"--key", "##", "notes.txt"}, withDocument("##", "@/notes.txt")},
        {{"notes.txt", "--key", "##"}, withDocument("##", "@/notes.txt")},
        {{"--key=##", "notes.txt"}, withDocument("##", "@/notes.txt")},
        {{"--key", "## ", "@/notes.txt"}, withDocument("## ", "@/notes.txt")},
        {{"--key", "\xA7", "books/story.txt"}, withDocument("\xA7", "@/books/story.txt")},
        {{"--key", "", "notes.txt"}, withDocument("", "@/notes.txt")},
        {{"--key", "-", "jottings"}, withDocument("-", "@/notes.txt")},
        {{"--desktop", "--key", "##", "notes.txt"}, withDocument("##", "@/notes.txt", true)},
        {{"--key", "##", "--", "notes.txt"}, withDocument("##", "@/notes.txt")},
        {{"--key", "##", "gone.txt"}, failure(msg::documentNotFound("gone.txt"))},
        {{"notes.txt"}, failure(msg::documentNeedsKey("notes.txt"))},
        {{"--key", "##"}, failure(std::string(msg::keyWithoutDocument))},
        {{"--key"}, failure(std::string(msg::keyValueMissing))},
        {{"pipe"}, failure(msg::neitherFolderNorDocument("pipe"))},
        {{"--key", "##", "pipe"}, failure(msg::neitherFolderNorDocument("pipe"))},

        {{"books", "notes.txt"}, failure(msg::tooManyArguments(2))},
        {{"--key", "##", "notes.txt", "notes.txt", "books"}, failure(msg::tooManyArguments(3))},
        {{"--bogus"}, failure(msg::unknownOption("bogus"), "bogus")},
        {{"-style", "fusion"}, failure(msg::unknownOption("s"), "s")},
        {{"--desktop", "--bogus"}, failure(msg::unknownOption("bogus"), "bogus", true)},
        {{"--desktop", "no-such-folder"}, failure(msg::folderNotFound("no-such-folder"), {}, true)},
    };
    // Replaces a leading "@" with the working directory: "@/books" becomes work + "/books", and a
    // lone "@" becomes work.
    const auto here = [&](std::string text) {
        if (!text.empty() && text.front() == '@')
            text = work + text.substr(1);
        return text;
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments;
        std::string shown;
        for (const std::string &argument : c.arguments) {
            arguments.push_back(here(argument));
            shown += " " + argument;
        }
        SCOPED_TRACE("tomelet" + shown);
        // Only the folder and the document path go through the substitution. Key and error stay as
        // written, so an error names a relative path just as it was typed.
        CommandLine expected = c.expected;
        expected.folder = here(expected.folder);
        expected.documentPath = here(expected.documentPath);
        EXPECT_EQ(parse(arguments), expected);
    }
}

// A byte above 0x7F that is not valid UTF-8 on its own must pass through unchanged in the folder,
// the key and the resolved paths.
TEST_F(CommandLineTest, APathInAnyEncodingIsKeptByteForByte)
{
    const std::string latin1 = "caf\xE9";
    std::filesystem::create_directory(dir.path() / latin1);
    dir.write(latin1 + "/menu.txt", "## Soup\n");
    EXPECT_EQ(parse({latin1}), withFolder(work + "/" + latin1));
    EXPECT_EQ(parse({"--key", "\xE9", latin1 + "/menu.txt"}),
              withDocument("\xE9", work + "/" + latin1 + "/menu.txt"));
    // The appended "x" names a missing folder, and the error repeats the argument as typed.
    EXPECT_EQ(parse({latin1 + "x"}), failure(msg::folderNotFound(latin1 + "x")));
}

// The real program, with nothing in its environment that leads to a display.
struct Answer {
    // Stays -1 when the program could not be spawned or waited for.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built program in a child process with stdout and stderr redirected to files in `dir`,
// then returns its exit code and both outputs.
Answer runProgram(const TempDir &dir, const std::vector<std::string> &arguments)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // Dropping DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM leaves the child no route to a
        // display, so each expected answer has to come without a window system.
        if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM")
            env.push_back(entry);
    }
    std::vector<char *> envp;
    // envp and argv point into the strings of env and args, which must stay alive until
    // posix_spawn has run.
    for (std::string &entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> args = {TL_TOMELET_PROGRAM};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    for (std::string &argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string out = dir.file("out"), err = dir.file("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions reopen descriptors 1 and 2 on these files in the child only, truncating
    // whatever the previous case left.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Answer answer;
    int status = 0;
    // A failed spawn or wait returns the default Answer: exit code -1 and empty output.
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid)
        return answer;
    // A death by signal is reported the way shells do, as 128 plus the signal number. SIGSEGV, 11,
    // gives 139, so it can never be mistaken for 0 or 2.
    answer.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    answer.out = dir.read("out");
    answer.err = dir.read("err");
    return answer;
}

TEST(Program, AnswersTheCommandLineWithoutADisplay)
{
    TempDir dir;
    // Each error is written as "tomelet: " plus the message, then a line break, then the hint on
    // its own line.
    const std::string hint = "\n" + std::string(msg::commandLineHint) + "\n";
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--version"}, 0, "Tomelet " + std::string(build::version) + "\n", ""},
        {{"-v"}, 0, "Tomelet " + std::string(build::version) + "\n", ""},
        {{"--help"}, 0, std::string(msg::commandLineHelp), ""},
        {{dir.file("gone")}, 2, "", "tomelet: " + msg::folderNotFound(dir.file("gone")) + hint},
        {{"--key", "##", dir.file("gone")},
         2,
         "",
         "tomelet: " + msg::documentNotFound(dir.file("gone")) + hint},
        {{"--key"}, 2, "", "tomelet: " + std::string(msg::keyValueMissing) + hint},
    };
    // Version and help must exit with 0 and print only to stdout. Every mistake must exit with 2
    // and print only to stderr.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Answer answer = runProgram(dir, c.arguments);
        EXPECT_EQ(answer.exitCode, c.exitCode);
        EXPECT_EQ(answer.out, c.out);
        EXPECT_EQ(answer.err, c.err);
    }
}

} // namespace
} // namespace tl::app
