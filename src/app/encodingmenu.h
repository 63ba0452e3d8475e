#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "reader/encoding.h"

class QAction;
class QActionGroup;
class QMenu;

namespace tl::app {

class ContentsModel;
class TMainForm;

// Where the encoding a user chose for a document is kept, outside the catalogue files: by the
// document's path as its entry gives it. An empty name lets the document's bytes decide.
class EncodingChoices {
public:
    virtual ~EncodingChoices() = default;
    virtual std::string encodingFor(const std::string &path) const = 0;
    virtual void setEncodingFor(const std::string &path, std::string encoding) = 0;
};

// Keeps the choices for as long as the program runs.
class SessionEncodingChoices final : public EncodingChoices {
public:
    std::string encodingFor(const std::string &path) const override;
    void setEncodingFor(const std::string &path, std::string encoding) override;

private:
    std::map<std::string, std::string> chosen_;
};

// The main window's "Encoding" submenu: "Automatic", whose caption names the encoding decided
// for the open document, then every encoding a user can choose, the one in use checked. A
// choice is kept for the document and reopens it: its text is read and its key looked for in
// that encoding, and the section shown stays shown if it still exists: if a mark is still at
// the same place in the text.
class EncodingMenu final : public QObject {
    Q_OBJECT
public:
    // Fills `menu`, which stays the main window's.
    EncodingMenu(TMainForm &main, QMenu *menu);

    // Until another store is set, the choices are kept for this run.
    void setChoices(EncodingChoices *choices);
    // The encoding kept for the document at `path`; none when its bytes decide.
    std::optional<reader::TextEncoding> choiceFor(const std::string &path) const;

    // Shows how the main window's open document is read.
    void showDocument();
    // No document is open: there is nothing to choose for.
    void showNothing();

    QAction *automatic() const { return automatic_; }
    QAction *actionFor(reader::TextEncoding encoding) const;

private:
    void choose(QAction *action);
    void reopen();
    int shownEntry(int page) const;
    void showEntry(int page, int entry);
    const ContentsModel *contents(int page) const;

    TMainForm &main_;
    QMenu *menu_;
    QActionGroup *group_ = nullptr;
    QAction *automatic_ = nullptr;
    std::vector<QAction *> encodings_; // in the order of reader::choosableEncodings()
    SessionEncodingChoices sessionChoices_;
    EncodingChoices *choices_ = &sessionChoices_;
};

} // namespace tl::app
