#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>

class QMimeData;
class QWidget;

namespace tl::widgets {

// Lets widgets take one local file dropped from a file manager. `dropped` gets the file's path
// as the file system spells it, after the drop has ended, so that it may show a dialog without
// keeping the file manager waiting. Anything else dragged over them is refused: more than one
// file, a remote address, text, a section of the catalogue.
class FileDrop final : public QObject {
    Q_OBJECT
public:
    FileDrop(std::function<void(const std::string &path)> dropped, QObject *parent);

    // Takes drops on `widget` (for a scrolled view, pass its viewport), before the widget's own
    // handling sees them.
    void attach(QWidget *widget);

    // The one local file that `data` carries, if it carries just that.
    static std::optional<std::string> localFileOf(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const std::string &path)> dropped_;
};

} // namespace tl::widgets
