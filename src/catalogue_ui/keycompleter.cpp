#include "catalogue_ui/keycompleter.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFocusEvent>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStyle>
#include <algorithm>

#include "common/error.h"
#include "common/messages.h"
#include "reader/keysuggest.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

namespace {
// What the field takes from a chosen row: the key alone, not its count.
constexpr int keyRole = Qt::UserRole + 1;
// Room beside an offer's text in the list: the list's frame and the row's own margins.
constexpr int listMargin = 16;
} // namespace

KeyCompleter::KeyCompleter(QLineEdit *keyField, std::function<std::string()> path)
    : QObject(keyField), keyField_(keyField), path_(std::move(path)),
      model_(new QStandardItemModel(this)), completer_(new QCompleter(model_, this))
{
    setObjectName(QStringLiteral("keyCompleter"));
    completer_->setObjectName(QStringLiteral("keyCompletion"));
    completer_->setCompletionRole(keyRole);
    completer_->setCaseSensitivity(Qt::CaseSensitive); // keys are matched byte for byte
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    keyField_->setCompleter(completer_);
    keyField_->installEventFilter(this);
}

void KeyCompleter::forget()
{
    looked_ = false;
}

bool KeyCompleter::eventFilter(QObject *watched, QEvent *event)
{
    // The popup takes the focus while it is open and gives it back on closing: that is no
    // new arrival in the field.
    if (watched == keyField_ && event->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason &&
        keyField_->text().isEmpty()) {
        lookAt(path_());
        if (model_->rowCount() > 0) {
            completer_->setCompletionPrefix(QString());
            completer_->complete();
        }
    }
    return false;
}

void KeyCompleter::lookAt(const std::string &path)
{
    if (looked_ && path == lookedAt_)
        return;
    looked_ = true;
    lookedAt_ = path;
    model_->clear();
    if (path.empty())
        return;
    std::vector<reader::KeySuggestion> keys;
    try {
        keys = reader::suggestKeysFor(path);
    } catch (const Error &) {
        // Offers are a help only: a path still being typed, or a file that cannot be read,
        // offers nothing, without a message in the way. Opening it tells what is wrong.
    }
    QAbstractItemView *list = completer_->popup();
    int widest = 0;
    for (const reader::KeySuggestion &key : keys) {
        const QString shown =
            widgets::catalogueText(msg::keySuggestion(key.key, key.headings, key.estimated));
        auto *row = new QStandardItem(shown);
        row->setData(widgets::catalogueText(key.key), keyRole);
        row->setEditable(false);
        model_->appendRow(row);
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(shown));
    }
    // The list opens as wide as the key field, which is narrow: the counts would be cut off.
    list->setMinimumWidth(widest + listMargin +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

} // namespace tl::catalogue_ui
