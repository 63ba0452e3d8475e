#pragma once

#include <functional>
#include <string>

#include <QObject>

class QCompleter;
class QLineEdit;
class QStandardItemModel;

namespace tl::catalogue_ui {

// Offers in a key field the keys that the document named elsewhere seems to use, each with
// the headings it gives ("## (365 headings)"); choosing one puts in just the key. The list
// opens when the key field takes the focus while it is empty and there is something to offer;
// a document without a clear key, or one that cannot be read, offers nothing.
class KeyCompleter final : public QObject {
    Q_OBJECT
public:
    // `path` gives the document's path as it stands when the key field takes the focus.
    KeyCompleter(QLineEdit *keyField, std::function<std::string()> path);

    // Looks at the document again at the next chance: it may have changed since.
    void forget();
    QCompleter *completer() const { return completer_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lookAt(const std::string &path);

    QLineEdit *keyField_;
    std::function<std::string()> path_;
    QStandardItemModel *model_;
    QCompleter *completer_;
    std::string lookedAt_; // the path whose keys the model holds
    bool looked_ = false;
};

} // namespace tl::catalogue_ui
