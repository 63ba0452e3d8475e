/*
 * Builds the confirm and Cancel pair at the foot of the catalogue's small dialogs. Each is a
 * FlatButton carrying its modal result, OK or Cancel, so that a click ends the dialog with that
 * result.
 */
#include "catalogue_ui/formbuttons.h"

#include <QStyle>
#include <QWidget>

#include "widgets/flatbutton.h"

namespace tl::catalogue_ui {

FormButtons addFormButtons(QWidget *form, const QString &confirmCaption, QPoint at,
                           const QString &confirmName, const QString &cancelName)
{
    FormButtons buttons;
    buttons.confirm = new widgets::FlatButton(confirmCaption, widgets::ModalResult::OK, form);
    buttons.confirm->setObjectName(confirmName);
    buttons.confirm->setGeometry(at.x(), at.y(), 81, 25);
    buttons.confirm->setIcon(form->style()->standardIcon(QStyle::SP_DialogApplyButton));
    buttons.confirm->setIconSize(QSize(16, 16));

    buttons.cancel =
        new widgets::FlatButton(QStringLiteral("Cancel"), widgets::ModalResult::Cancel, form);
    buttons.cancel->setObjectName(cancelName);
    // Cancel sits 88 pixels right of confirm: its 81-pixel width plus a 7-pixel gap. From (8, 56)
    // it lands at (96, 56).
    buttons.cancel->setGeometry(at.x() + 88, at.y(), 81, 25);
    buttons.cancel->setIcon(form->style()->standardIcon(QStyle::SP_DialogCancelButton));
    buttons.cancel->setIconSize(QSize(18, 18));
    return buttons;
}

} // namespace tl::catalogue_ui
