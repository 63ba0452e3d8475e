/*
 * Keeps the user's reading state as one versioned JSON object. toJson and fromJson mirror each
 * other: byte strings go through putBytes and getBytes, 64-bit numbers are written as decimal text
 * that getInteger reads back, and each document's place goes through placeToJson and
 * placeFromJson. fromJson checks each part on its own and drops only what is damaged. The places
 * list stays latest-first, with one entry per path and at most maxDocuments entries; findPlace,
 * updatePlace and setEncoding all rely on that.
 */
#include "app/userstate.h"

#include <algorithm>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QStandardPaths>

#include "common/utf8.h"

namespace tl::app {

namespace {

// fromJson refuses a file of any other version and gives default state for it.
constexpr int formatVersion = 1;

// A file larger than this is no state file of ours.
constexpr qint64 maxFileBytes = 16 << 20;

// Paths and keys are bytes. Those that are no UTF-8 are kept in base64 under "<name>Bytes",
// so that they come back as the very same bytes.
void putBytes(QJsonObject &object, const QString &name, const std::string &bytes)
{
    // The explicit length keeps embedded NUL bytes.
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Only valid UTF-8 comes back byte for byte from QString::fromUtf8, so anything else goes
    // through base64; a path that is not UTF-8 is stored as "pathBytes".
    if (isValidUtf8(bytes))
        object.insert(name, QString::fromUtf8(raw));
    else
        object.insert(name + QStringLiteral("Bytes"), QString::fromLatin1(raw.toBase64()));
}

std::optional<std::string> getBytes(const QJsonObject &object, const QString &name)
{
    const QJsonValue text = object.value(name);
    // The plain name is tried first, and toStdString encodes it back to UTF-8.
    if (text.isString())
        return text.toString().toStdString();
    const QJsonValue coded = object.value(name + QStringLiteral("Bytes"));
    if (!coded.isString())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(coded.toString().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return (*decoded).toStdString();
}

// Numbers past 2^53 do not survive a JSON number: times are kept as decimal text.
std::optional<std::int64_t> getInteger(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    if (value.isString()) {
        bool ok = false;
        // Text that is not a decimal number, or that overflows 64 bits, fails toLongLong and gives
        // nothing.
        const qlonglong number = value.toString().toLongLong(&ok);
        return ok ? std::optional<std::int64_t>(number) : std::nullopt;
    }
    if (!value.isDouble())
        return std::nullopt;
    // Plain JSON numbers are accepted too, but only whole ones: for 1.5 the cast gives 1, which
    // differs from 1.5, so nothing is returned. NaN fails the range test.
    const double number = value.toDouble();
    // 2^63 and beyond (or no number at all) fit no 64 bits: cast, they would be undefined.
    if (!(number >= -0x1p63 && number < 0x1p63) ||
        number != static_cast<double>(static_cast<std::int64_t>(number)))
        return std::nullopt;
    return static_cast<std::int64_t>(number);
}

QJsonObject placeToJson(const DocumentPlace &place)
{
    QJsonObject object;
    putBytes(object, QStringLiteral("path"), place.document.path);
    object.insert(QStringLiteral("size"), QString::number(place.document.size));
    object.insert(QStringLiteral("modified"), QString::number(place.document.modified));
    // The section is stored as a JSON number because an int fits exactly.
    object.insert(QStringLiteral("section"), place.section);
    object.insert(QStringLiteral("position"), QString::number(place.position));
    object.insert(QStringLiteral("encoding"), QString::fromStdString(place.encoding));
    return object;
}

std::optional<DocumentPlace> placeFromJson(const QJsonObject &object)
{
    const auto path = getBytes(object, QStringLiteral("path"));
    const auto size = getInteger(object, QStringLiteral("size"));
    const auto modified = getInteger(object, QStringLiteral("modified"));
    // Path, size and modification time are required: without them the place could never match a
    // DocumentId. An empty path is refused, as DocumentId::of refuses it.
    if (!path || path->empty() || !size || !modified)
        return std::nullopt;
    DocumentPlace place;
    place.document = {*path, *size, *modified};
    const auto section = getInteger(object, QStringLiteral("section"));
    const auto position = getInteger(object, QStringLiteral("position"));
    // Section and position are taken only as a pair. If either is missing, negative or out of int
    // range, the defaults -1 and 0 stay while the encoding is still kept; a stored section of -1
    // also lands here.
    if (section && *section >= 0 && *section <= INT32_MAX && position && *position >= 0) {
        place.section = static_cast<int>(*section);
        place.position = *position;
    }
    // A missing encoding gives an empty string, meaning it is decided from the text.
    place.encoding = object.value(QStringLiteral("encoding")).toString().toStdString();
    return place;
}

} // namespace

std::optional<DocumentId> DocumentId::of(const std::string &path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file is accepted with its target's size
    // and time while the path is kept as given.
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const std::int64_t modified =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return DocumentId{path, static_cast<std::int64_t>(info.st_size), modified};
}

QString UserState::defaultFile()
{
    QString folder = qEnvironmentVariable("XDG_STATE_HOME");
    // Relative paths are to be ignored, as the XDG base directory rules say.
    if (folder.isEmpty() || QDir::isRelativePath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation) +
                 QStringLiteral("/.local/state");
    return folder + QStringLiteral("/tomelet/state.json");
}

UserState UserState::load(const QString &file)
{
    QFile in(file);
    // A missing file has size 0 and then fails to open. Reading at most maxFileBytes also caps a
    // file that grew after the size check.
    if (in.size() > maxFileBytes || !in.open(QIODevice::ReadOnly))
        return {};
    return fromJson(in.read(maxFileBytes));
}

bool UserState::save(const QString &file) const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    QSaveFile out(file);
    // Returning without commit() leaves the old file untouched, since QSaveFile discards its
    // temporary.
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray json = toJson();
    if (out.write(json) != json.size())
        return false;
    return out.commit();
}

QByteArray UserState::toJson() const
{
    QJsonObject root;
    root.insert(QStringLiteral("version"), formatVersion);
    // Optional parts are left out when unset, and fromJson treats a missing part as unset.
    if (lastDocument) {
        QJsonObject last;
        putBytes(last, QStringLiteral("key"), lastDocument->key);
        putBytes(last, QStringLiteral("path"), lastDocument->path);
        root.insert(QStringLiteral("lastDocument"), last);
    }
    if (interfaceMode)
        root.insert(QStringLiteral("interface"), *interfaceMode);
    if (!windowGeometry.isEmpty() || !splitterSizes.isEmpty()) {
        QJsonObject window;
        if (!windowGeometry.isEmpty())
            window.insert(QStringLiteral("geometry"),
                          QString::fromLatin1(windowGeometry.toBase64()));
        QJsonArray sizes;
        for (int size : splitterSizes)
            sizes.append(size);
        if (!sizes.isEmpty())
            window.insert(QStringLiteral("splitter"), sizes);
        root.insert(QStringLiteral("window"), window);
    }
    // Text size and line joining are always written, even at their defaults.
    root.insert(QStringLiteral("textSize"), textSize);
    root.insert(QStringLiteral("joinLines"), joinLines);
    QJsonArray documents;
    for (const DocumentPlace &place : places_)
        documents.append(placeToJson(place));
    root.insert(QStringLiteral("documents"), documents);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

UserState UserState::fromJson(const QByteArray &json)
{
    UserState state;
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return state;
    const QJsonObject root = document.object();
    // A file from a later version may mean other things by the same names.
    if (root.value(QStringLiteral("version")).toInt(-1) != formatVersion)
        return state;

    // A missing or non-object value gives an empty object, so getBytes then finds nothing.
    const QJsonObject last = root.value(QStringLiteral("lastDocument")).toObject();
    const auto key = getBytes(last, QStringLiteral("key"));
    const auto path = getBytes(last, QStringLiteral("path"));
    // An empty key is accepted; an empty path is not.
    if (key && path && !path->empty())
        state.lastDocument = LastDocument{*key, *path};

    const int mode = root.value(QStringLiteral("interface")).toInt(-1);
    // Only the two known notebook pages are taken; any other value leaves the mode unset.
    if (mode == 0 || mode == 1)
        state.interfaceMode = mode;

    const QJsonObject window = root.value(QStringLiteral("window")).toObject();
    const auto geometry = QByteArray::fromBase64Encoding(
        window.value(QStringLiteral("geometry")).toString().toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    // Damaged base64 leaves the geometry empty, which means none.
    if (geometry)
        state.windowGeometry = *geometry;
    const QJsonArray sizes = window.value(QStringLiteral("splitter")).toArray();
    for (const QJsonValue &size : sizes) {
        // One negative or non-number size discards the whole list, so a partial splitter layout is
        // never restored.
        if (!size.isDouble() || size.toInt(-1) < 0) {
            state.splitterSizes.clear();
            break;
        }
        state.splitterSizes.append(size.toInt());
    }

    state.textSize = root.value(QStringLiteral("textSize")).toInt(0);
    state.joinLines = root.value(QStringLiteral("joinLines")).toBool(false);

    for (const QJsonValue &value : root.value(QStringLiteral("documents")).toArray()) {
        // Entries past the cap are ignored, and so are entries that fail placeFromJson.
        if (state.places_.size() >= maxDocuments)
            break;
        const auto place = placeFromJson(value.toObject());
        // Because the list is latest-first, the first entry for a path is kept and later
        // duplicates are skipped.
        const bool seen =
            place &&
            std::any_of(state.places_.begin(), state.places_.end(), [&](const DocumentPlace &kept) {
                return kept.document.path == place->document.path;
            });
        if (place && !seen)
            state.places_.push_back(*place);
    }
    return state;
}

std::optional<DocumentPlace> UserState::findPlace(const DocumentId &document) const
{
    for (const DocumentPlace &place : places_)
        if (place.document.path == document.path)
            return place.document == document ? std::optional(place) : std::nullopt;
    return std::nullopt;
}

void UserState::updatePlace(const DocumentPlace &place)
{
    // Forgetting, inserting at the front and then trimming keeps one entry per path, latest first.
    // With 500 kept and a new path added there are 501 entries, and the resize drops the oldest at
    // the end.
    forgetPlace(place.document.path);
    places_.insert(places_.begin(), place);
    if (places_.size() > maxDocuments)
        places_.resize(maxDocuments);
}

void UserState::forgetPlace(const std::string &path)
{
    std::erase_if(places_, [&](const DocumentPlace &kept) { return kept.document.path == path; });
}

std::string UserState::encodingOf(const DocumentId &document) const
{
    const auto place = findPlace(document);
    return place ? place->encoding : std::string();
}

void UserState::setEncoding(const DocumentId &document, std::string encoding)
{
    // A document never kept, or changed since, starts from section -1 and position 0. updatePlace
    // then replaces any stale entry for its path.
    DocumentPlace place = findPlace(document).value_or(DocumentPlace{document, -1, 0, {}});
    place.encoding = std::move(encoding);
    updatePlace(place);
}

} // namespace tl::app
