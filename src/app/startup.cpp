/*
 * Prepares a start from the desktop menu: it works out the catalogue folder and the installed
 * guide's path as file-name bytes, seeds an empty folder with a one-entry catalogue that points at
 * the guide, and puts off opening a document until the main window is on screen. OpenOnExpose
 * belongs to the main form. It watches the window handle for its first expose, then posts the open
 * to the event loop with a zero-delay timer and deletes itself after the open has run.
 */
#include "app/startup.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

#include "app/buildinfo.h"
#include "app/mainf.h"
#include "catalogue/catalogue_files.h"
#include "catalogue/catalogue_tree.h"
#include "catalogue/fdb.h"
#include "common/error.h"
#include "common/messages.h"
#include "widgets/messages.h"

namespace tl::app {

namespace {

// QFile::encodeName gives the local 8-bit file-name encoding, so the bytes match what
// std::filesystem and the POSIX calls expect.
std::string bytesOf(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// Waits for the first expose of the main window, then opens the document from the event
// loop rather than inside the expose, since the scan may show a box.
class OpenOnExpose final : public QObject {
public:
    // Parenting to the main form destroys the opener with the form if the window is never exposed.
    OpenOnExpose(TMainForm &main, std::string key, std::string path)
        : QObject(&main), main_(main), key_(std::move(key)), path_(std::move(path))
    {
    }

    void openSoon()
    {
        // The zero-delay shot runs after the current event has been handled. Because it is tied to
        // `this`, it is dropped if the opener goes first.
        QTimer::singleShot(0, this, [this] {
            widgets::guarded([&] { main_.openEntry(key_, path_); });
            deleteLater();
        });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            // Removing the filter first makes only the first expose open the document; later
            // exposes pass through untouched.
            window->removeEventFilter(this);
            openSoon();
        }
        // Returning false lets the window still handle the expose itself.
        return false;
    }

private:
    TMainForm &main_;
    std::string key_;
    std::string path_;
};

} // namespace

std::string desktopCatalogueFolder()
{
    return bytesOf(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   QStringLiteral("/tomelet"));
}

std::string installedGuide()
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                         QLatin1String(build::dataFromProgram) + QLatin1Char('/') +
                         QLatin1String(msg::guideFileName);
    return bytesOf(QDir::cleanPath(path));
}

void prepareDesktopCatalogue(const std::string &folder, const std::string &guidePath)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // An existing folder is no error for create_directories, so only a real failure throws.
    fs::create_directories(folder, error);
    if (error)
        throw Error(msg::cannotCreateFolder(folder, error.value()));
    const fs::path dir(folder);
    for (std::string_view name : {msg::recordsFileName, msg::treeFileName}) {
        const fs::file_status status = fs::symlink_status(dir / name, error);
        // A missing file moves on to the other name. Anything else found, even a dangling link
        // (symlink_status does not follow it), counts as a catalogue and stops the seeding.
        if (status.type() == fs::file_type::not_found)
            continue;
        if (error)
            throw Error(msg::cannotLookAt((dir / name).string(), error.value()));
        return;
    }
    // A parent of nullptr makes the welcome section top-level, and its record receives the single
    // entry.
    catalogue::TCatalogueTree tree;
    catalogue::TSectionNode *welcome =
        tree.AddSubsection(nullptr, std::string(msg::welcomeSection));
    catalogue::AddEntry(*welcome->record(),
                        {std::string(msg::welcomeEntry), std::string(msg::welcomeKey), guidePath});
    catalogue::SaveDB(tree, folder);
}

void openWhenShown(TMainForm &main, const std::string &key, const std::string &path)
{
    main.show();
    auto *opener = new OpenOnExpose(main, key, path);
    // show() creates the native window first, so windowHandle() is not null here. An already
    // exposed window would never send the awaited expose, so the open is posted at once.
    if (main.windowHandle()->isExposed())
        opener->openSoon();
    else
        main.windowHandle()->installEventFilter(opener);
}

} // namespace tl::app
