/*
 * Turns the program's arguments into a CommandLine. The raw bytes pass through Qt's parser as
 * Latin-1 text and come back as bytes, and the parser's result picks the action. The one path
 * allowed is joined to the working directory when relative, then sorted by placePath into a folder
 * or a document by what it is on disk. Every failure goes through failed, which keeps the desktop
 * flag next to the message.
 */
#include "app/commandline.h"

#include <filesystem>
#include <system_error>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include "app/buildinfo.h"
#include "common/messages.h"

namespace tl::app {

namespace {

// Latin-1 maps every byte to one character and back, so arguments pass through Qt's parser
// unchanged whatever their encoding.
QString fromBytes(const std::string &bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString &text)
{
    // Undoes fromBytes: every character here came from fromBytes, so each turns back into its own
    // byte.
    return text.toLatin1().toStdString();
}

// A failure keeps only what its report needs.
CommandLine failed(const CommandLine &line, std::string error)
{
    // A fresh CommandLine, so folder, key and document path stay empty; only desktop carries over
    // from line.
    CommandLine failure;
    failure.action = CommandLine::Action::Fail;
    failure.desktop = line.desktop;
    failure.error = std::move(error);
    return failure;
}

// Puts the path into `line` as a folder or a document, by what it is on disk. Messages
// show the path as it was given.
CommandLine placePath(CommandLine line, const std::string &given, const std::string &path,
                      bool hasKey)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A missing path also sets error, so not_found is tested before error to give the not-found
    // message rather than cannotLookAt.
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return failed(line, hasKey ? msg::documentNotFound(given) : msg::folderNotFound(given));
    if (error)
        return failed(line, msg::cannotLookAt(given, error.value()));
    // canonical makes the path absolute, so it still names the same place after AppWindows changes
    // the working directory.
    const fs::path resolved = fs::canonical(path, error);
    if (error)
        return failed(line, msg::cannotLookAt(given, error.value()));
    // A folder must come without --key and a regular file with one; anything else on disk fails.
    if (status.type() == fs::file_type::directory) {
        if (hasKey)
            return failed(line, msg::keyForFolder(given));
        line.folder = resolved.string();
    } else if (status.type() == fs::file_type::regular) {
        if (!hasKey)
            return failed(line, msg::documentNeedsKey(given));
        line.documentPath = resolved.string();
    } else {
        return failed(line, msg::neitherFolderNorDocument(given));
    }
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<std::string> &arguments,
                             const std::string &workingDir)
{
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // The key takes a value; --key given last with nothing after it makes parse fail with no
    // unknown option, the case at 451.
    const QCommandLineOption key(QStringLiteral("key"), QString(), QStringLiteral("KEY"));
    const QCommandLineOption desktop(QStringLiteral("desktop"));
    parser.addOptions({help, version, key, desktop});

    QStringList list;
    for (const std::string &argument : arguments)
        list << fromBytes(argument);
    // The parser takes the first entry as the program's name, so an empty list gets a placeholder.
    if (list.isEmpty())
        list << QStringLiteral("tomelet");

    CommandLine line;
    const bool parsed = parser.parse(list);
    // Read before the parse result is checked, so a failure still reports how the program was
    // started.
    line.desktop = parser.isSet(desktop);
    if (!parsed) {
        const QStringList unknown = parser.unknownOptionNames();
        if (unknown.isEmpty())
            return failed(line, std::string(msg::keyValueMissing));
        // Only the first unknown option is reported, and it is also kept on its own in
        // unknownOption.
        CommandLine failure = failed(line, msg::unknownOption(toBytes(unknown.first())));
        failure.unknownOption = toBytes(unknown.first());
        return failure;
    }
    // Help wins over version, and both come before the path checks, so stray arguments beside -h
    // do not fail.
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        return line;
    }

    const QStringList positional = parser.positionalArguments();
    const bool hasKey = parser.isSet(key);
    if (positional.size() > 1)
        return failed(line, msg::tooManyArguments(positional.size()));
    if (positional.isEmpty())
        return hasKey ? failed(line, std::string(msg::keyWithoutDocument)) : line;
    if (hasKey)
        line.documentKey = toBytes(parser.value(key));
    const std::string given = toBytes(positional.first());
    // Relative means not starting with '/'; an empty argument or empty workingDir leaves it as
    // given. For example, docs/a.txt in /data becomes /data/docs/a.txt.
    const bool relative = !given.empty() && given.front() != '/' && !workingDir.empty();
    const std::string path = relative ? workingDir + "/" + given : given;
    return placePath(std::move(line), given, path, hasKey);
}

std::string versionText()
{
    return std::string(msg::appTitle) + " " + build::version;
}

} // namespace tl::app
