#include "catalogue_ui/filef.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTreeView>

#include "catalogue/typed_text.h"
#include "catalogue_ui/formbuttons.h"
#include "catalogue_ui/keycompleter.h"
#include "widgets/flatbutton.h"
#include "widgets/messages.h"
#include "widgets/textedge.h"

namespace tl::catalogue_ui {

namespace {

// The file-open dialog shows its places and every column of its detailed list at this size.
constexpr QSize fileDialogSize(760, 460);
constexpr int fileDialogPlacesWidth = 150;

QLabel *makeLabel(const QString &caption, const char *name, int x, int y, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize(); // as tall as its text: the default height runs under the field below
    label->move(x, y);
    return label;
}

QLineEdit *makeField(const char *name, QRect geometry, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(geometry);
    return field;
}

} // namespace

// A fixed frame with a caption bar whose only button is the close box.
TFileForm::TFileForm(QWidget *parent)
    : widgets::ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FileForm"));
    setWindowTitle(QStringLiteral("New file"));
    setFixedSize(294, 182);

    Label1 = makeLabel(QStringLiteral("Name"), "Label1", 8, 8, this);
    Label2 = makeLabel(QStringLiteral("Key"), "Label2", 8, 56, this);
    Label3 = makeLabel(QStringLiteral("File path"), "Label3", 8, 104, this);

    RxSpeedButton1 =
        new widgets::FlatButton(QStringLiteral("..."), widgets::ModalResult::None, this);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setGeometry(264, 120, 25, 21);

    const FormButtons buttons =
        addFormButtons(this, QStringLiteral("Add"), QPoint(8, 152),
                       QStringLiteral("RxSpeedButton2"), QStringLiteral("RxSpeedButton3"));
    RxSpeedButton2 = buttons.confirm;
    RxSpeedButton3 = buttons.cancel;

    fname = makeField("fname", QRect(8, 24, 193, 21), this);
    fkey = makeField("fkey", QRect(8, 72, 121, 21), this);
    fpath = makeField("fpath", QRect(8, 120, 249, 21), this);
    setTabOrder(fname, fkey);
    setTabOrder(fkey, fpath);
    lastFocus_ = fname;
    keys_ = new KeyCompleter(fkey, [this] { return widgets::fieldBytes(fpath); });

    // Qt's own dialog, so that it looks the same everywhere and tests can drive it. Any file
    // may be named, also one that does not exist yet.
    OpenDlg1 = new QFileDialog(this);
    OpenDlg1->setObjectName(QStringLiteral("OpenDlg1"));
    OpenDlg1->setOption(QFileDialog::DontUseNativeDialog);
    OpenDlg1->setFileMode(QFileDialog::AnyFile);
    OpenDlg1->setAcceptMode(QFileDialog::AcceptOpen);
    // Titled "Open" by default, like the open window, which is easily taken for it.
    OpenDlg1->setWindowTitle(QStringLiteral("Choose the document file"));
    OpenDlg1->resize(fileDialogSize);
    // The dialog gives its columns fixed widths that cut their texts ("808...tes"); they
    // take what their texts need, and the name the rest.
    if (auto *list = OpenDlg1->findChild<QTreeView *>(QStringLiteral("treeView"))) {
        QHeaderView *columns = list->header();
        columns->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < columns->count(); ++column)
            columns->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    if (auto *places = OpenDlg1->findChild<QSplitter *>(QStringLiteral("splitter")))
        places->setSizes({fileDialogPlacesWidth, fileDialogSize.width() - fileDialogPlacesWidth});

    connect(RxSpeedButton1, &widgets::FlatButton::activated, this, &TFileForm::RxSpeedButton1Click);
}

std::optional<catalogue::CatalogueEntry> TFileForm::askEntry(const QString &caption,
                                                             const QString &confirmCaption,
                                                             const catalogue::CatalogueEntry &entry)
{
    setWindowTitle(caption);
    RxSpeedButton2->setText(confirmCaption);
    widgets::setFieldBytes(fname, entry.name);
    widgets::setFieldBytes(fkey, entry.key);
    widgets::setFieldBytes(fpath, entry.path);
    keys_->forget();
    if (showModal() != widgets::ModalResult::OK)
        return std::nullopt;
    return catalogue::CatalogueEntry{catalogue::typedLine(widgets::fieldBytes(fname)),
                                     catalogue::typedLine(widgets::fieldBytes(fkey)),
                                     catalogue::typedLine(widgets::fieldBytes(fpath))};
}

void TFileForm::RxSpeedButton1Click()
{
    widgets::guarded([&] {
        if (!lastChosen_.isEmpty())
            OpenDlg1->selectFile(lastChosen_);
        if (OpenDlg1->exec() != QDialog::Accepted)
            return;
        const QStringList chosen = OpenDlg1->selectedFiles();
        if (chosen.isEmpty())
            return;
        lastChosen_ = chosen.first();
        const QByteArray path = QFile::encodeName(lastChosen_);
        widgets::setFieldBytes(
            fpath, std::string_view(path.constData(), static_cast<size_t>(path.size())));
    });
}

void TFileForm::showEvent(QShowEvent *event)
{
    widgets::ModalDialog::showEvent(event);
    lastFocus_->setFocus(Qt::OtherFocusReason);
}

void TFileForm::hideEvent(QHideEvent *event)
{
    QWidget *focused = focusWidget();
    if (focused == fname || focused == fkey || focused == fpath)
        lastFocus_ = static_cast<QLineEdit *>(focused);
    move(pos()); // the next showing appears where this one ended, not centred again
    widgets::ModalDialog::hideEvent(event);
}

} // namespace tl::catalogue_ui
