#pragma once

#include <QPoint>
#include <QString>

class QWidget;

namespace tl::widgets {
class FlatButton;
}

namespace tl::catalogue_ui {

// The confirm button (with a tick) and "Cancel" (with a cross) at the foot of the catalogue's
// small dialogs, side by side from `at`, named as the dialogs name them.
struct FormButtons {
    widgets::FlatButton *confirm = nullptr;
    widgets::FlatButton *cancel = nullptr;
};
FormButtons addFormButtons(QWidget *form, const QString &confirmCaption, QPoint at,
                           const QString &confirmName, const QString &cancelName);

} // namespace tl::catalogue_ui
