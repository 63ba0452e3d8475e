/*
 * Builds the key dialog for a document opened without a catalogue entry. askKey stores the path
 * before showing the dialog, so the completer's path function reads it when the key field takes
 * the focus. The field is cleared and the completer told to forget, so each call looks at the
 * document afresh and the empty field lets the list open.
 */
#include "catalogue_ui/keyf.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

#include "catalogue/typed_text.h"
#include "catalogue_ui/formbuttons.h"
#include "catalogue_ui/keycompleter.h"
#include "widgets/flatbutton.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

TKeyForm::TKeyForm(QWidget *parent)
    : widgets::ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("KeyForm"));
    setWindowTitle(QStringLiteral("Open file"));
    setFixedSize(258, 86);

    Label1 = new QLabel(QStringLiteral("Key"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label spans the field's 241-pixel width so that askKey can elide its caption to exactly
    // that width.
    Label1->setGeometry(8, 8, 241, Label1->sizeHint().height());

    const FormButtons buttons =
        addFormButtons(this, QStringLiteral("Open"), QPoint(8, 56),
                       QStringLiteral("RxSpeedButton1"), QStringLiteral("RxSpeedButton2"));
    RxSpeedButton1 = buttons.confirm;
    RxSpeedButton2 = buttons.cancel;

    fkey = new QLineEdit(this);
    fkey->setObjectName(QStringLiteral("fkey"));
    fkey->setGeometry(8, 24, 241, 21);
    keys_ = new KeyCompleter(fkey, [this] { return path_; });
}

std::optional<std::string> TKeyForm::askKey(const std::string &path)
{
    path_ = path;
    // Only the file name goes into the caption. Elided in the middle, "Key of " stays at the start
    // and the name's end stays visible.
    const QString name = QFileInfo(QFile::decodeName(path.c_str())).fileName();
    Label1->setText(fontMetrics().elidedText(QStringLiteral("Key of ") + name, Qt::ElideMiddle,
                                             Label1->width()));
    fkey->clear();
    keys_->forget();
    if (showModal() != widgets::ModalResult::OK)
        return std::nullopt;
    // The key comes back typed as one line, like the texts of the entry dialog.
    return catalogue::typedLine(widgets::fieldBytes(fkey));
}

void TKeyForm::showEvent(QShowEvent *event)
{
    widgets::ModalDialog::showEvent(event);
    fkey->setFocus(Qt::OtherFocusReason);
}

void TKeyForm::hideEvent(QHideEvent *event)
{
    move(pos()); // the next showing appears where this one ended, not centred again
    widgets::ModalDialog::hideEvent(event);
}

} // namespace tl::catalogue_ui
