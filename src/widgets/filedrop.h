#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QSet>

class QMimeData;
class QWidget;

namespace tl::widgets {

// Lets widgets take one local file dropped from a file manager. `dropped` gets the file's path
// as the file system spells it, after the drop has ended, so that it may show a dialog without
// keeping the file manager waiting. Anything else dragged over them (more than one file, a
// remote address, text, a section of the catalogue) is refused, or left to the widget.
class FileDrop final : public QObject {
    Q_OBJECT
public:
    FileDrop(std::function<void(const std::string &path)> dropped, QObject *parent);

    // What becomes of a drag that is not one local file.
    enum class Others { Refuse, LeaveToWidget };

    // Takes drops of a file on `widget` (for a scrolled view, pass its viewport), before the
    // widget's own handling sees them.
    void attach(QWidget *widget, Others others = Others::Refuse);

    // The one local file that `data` carries, if it carries just that.
    static std::optional<std::string> localFileOf(const QMimeData *data);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const std::string &path)> dropped_;
    QSet<const QObject *> leftToWidget_; // widgets that handle other drags as before
};

} // namespace tl::widgets
