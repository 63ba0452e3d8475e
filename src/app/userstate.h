#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>

namespace tl::app {

// What makes a document the same one again: its path, size and modification time.
struct DocumentId {
    std::string path;
    std::int64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since the epoch

    // The document at `path` as it is on disk now; nothing when it cannot be looked at or is
    // no regular file.
    static std::optional<DocumentId> of(const std::string &path);

    bool operator==(const DocumentId &) const = default;
};

// Where the reader was in one document, and how its text is decoded.
struct DocumentPlace {
    DocumentId document;
    int section = -1;          // the contents entry shown; -1 when none was
    std::int64_t position = 0; // characters into that section at the top of its pane
    std::string encoding;      // chosen by the user; empty: decided from the text

    bool operator==(const DocumentPlace &) const = default;
};

// The document open at the end of the last run.
struct LastDocument {
    std::string key;
    std::string path;

    bool operator==(const LastDocument &) const = default;
};

// What the program keeps of the user's reading between runs, and its file. Reading never
// fails: a missing, unreadable or damaged file, or a damaged part of one, gives what the
// program has without it.
class UserState {
public:
    // The places of this many documents are kept, the latest used first.
    static constexpr std::size_t maxDocuments = 500;

    // "tomelet/state.json" in the user's state folder: $XDG_STATE_HOME, by default
    // ~/.local/state.
    static QString defaultFile();

    static UserState load(const QString &file);
    // Writes the whole file atomically, making its folder when missing; false when it could
    // not be written (the old file, if any, is then left as it was).
    bool save(const QString &file) const;

    QByteArray toJson() const;
    static UserState fromJson(const QByteArray &json);

    // The place kept for the document as it is now; nothing when it was never kept or the
    // document has changed since (another size or modification time).
    std::optional<DocumentPlace> findPlace(const DocumentId &document) const;
    // Keeps `place` as the latest used one, in place of anything kept for the same path.
    void updatePlace(const DocumentPlace &place);
    void forgetPlace(const std::string &path);
    const std::vector<DocumentPlace> &places() const { return places_; }

    // The encoding chosen for the document as it is now; empty when none was.
    std::string encodingOf(const DocumentId &document) const;
    // Keeps `encoding` for the document; its section and position stay unless the document
    // has changed since they were kept.
    void setEncoding(const DocumentId &document, std::string encoding);

    std::optional<LastDocument> lastDocument;
    std::optional<int> interfaceMode; // notebook page: 0 list mode, 1 drop-down mode
    QByteArray windowGeometry;        // as QWidget::saveGeometry() gives it; empty: none
    QList<int> splitterSizes;         // the list mode's splitter; empty: none
    int textSize = 0;                 // steps larger (or, below 0, smaller) than normal
    bool joinLines = false;

    bool operator==(const UserState &) const = default;

private:
    std::vector<DocumentPlace> places_; // the latest used first
};

} // namespace tl::app
