#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include "app/encodingmenu.h"
#include "app/userstate.h"

class QTimer;

namespace tl::app {

class TMainForm;

// Keeps the user's place between runs in the state file: the main window's size, place and
// splitter, the interface mode, the text size and joined lines, the last document, and the
// place in every document read. It restores them when it is made (before the window shows)
// and when a document it knows is opened again, and writes the file a little after a change
// and when the window closes, never on every scroll step. Nothing about the file is ever
// reported: a missing or damaged one reads as nothing kept, and a failed write is tried again
// at the next change.
class PlaceKeeper final : public QObject, public EncodingChoices {
    Q_OBJECT
public:
    // How long after a change the file is written.
    static constexpr int saveDelayMs = 2000;

    // Reads `file` and puts what it keeps on `main`. The keeper must go before `main`.
    PlaceKeeper(TMainForm &main, QString file, QObject *parent = nullptr);
    ~PlaceKeeper() override;
    PlaceKeeper(const PlaceKeeper &) = delete;
    PlaceKeeper &operator=(const PlaceKeeper &) = delete;

    // Opens the document that was open at the end of the last run, from the event loop; a
    // document that is gone, or cannot be read, is passed over without a word.
    void reopenLastDocument();

    // The encoding kept for the document at `path` (relative to the catalogue folder) as it
    // is on disk now; empty when none was chosen, or the document has changed since.
    std::string encodingFor(const std::string &path) const override;
    // Keeps `encoding` for the document at `path` as it is now ("" to let the text decide),
    // and writes soon.
    void setEncodingFor(const std::string &path, std::string encoding) override;

    // What is kept, as of the last change seen.
    const UserState &state();

    // Writes the file now when what is kept differs from what was written.
    void flush();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restoreWindow();
    void connectChanges();
    void changed();
    void documentOpened();
    void notePlace(int page);
    void capture();
    std::string fullPath(const std::string &path) const;

    TMainForm &main_;
    QString file_;
    UserState state_;
    UserState written_;
    QTimer *saveTimer_ = nullptr;
    std::optional<DocumentId> opened_; // the document shown, as it was when opened
};

} // namespace tl::app
