/*
 * Builds the fixed-size modal About dialog on a fixed blue background, with a logo, captions, a
 * read-only centred disclaimer, two link labels that change look on hover, and an OK button. The
 * constructor sets the blue window palette, then createComponents places every widget at fixed
 * pixel positions and finishes with keepCaptionsClear, and only then does connectHandlers wire the
 * signals, since it needs the member pointers set. Caption colours come from the system palette,
 * falling back to its matching text colour when the contrast with the blue is below 3. Each
 * handler runs its work inside widgets::guarded.
 */
#include "app/aboutf.h"

#include <algorithm>

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>
#include <algorithm>
#include <cmath>

#include "app/artwork.h"
#include "app/linklabel.h"
#include "widgets/flatbutton.h"
#include "widgets/messages.h"

namespace tl::app {

const QString TAboutForm::webAddress = QStringLiteral("www.tomelet.example.org");
const QString TAboutForm::mailAddress = QStringLiteral("tomelet@example.org");

namespace {

// The blue is used three times: as the window fill, as Memo1's base, and as the colour that
// onBackground measures every system colour against.
const QColor background(51, 102, 154);
const QColor silver(192, 192, 192);

// The least room between a caption and what follows it on its line.
constexpr int captionGap = 6;

// Joined with newlines into Memo1, so each entry becomes one paragraph block, which
// createComponents then centres.
const char *const disclaimer[] = {
    "THIS PROGRAM IS HANDED OUT", "AS IT STANDS, WITHOUT ANY",   "WARRANTY OF PERFORMANCE,",
    "OF MERCHANTABILITY OR OF",   "FITNESS FOR ANY PARTICULAR",  "PURPOSE, EXPRESSED OR IMPLIED.",
    "AS IT MAY BE PUT INTO MANY", "DIFFERENT KINDS OF HARDWARE", "AND SOFTWARE SURROUNDINGS,",
    "TRY IT OUT THOROUGHLY WITH", "DATA THAT IS NOT CRITICAL",   "BEFORE YOU COME TO RELY ON IT.",
    "THE WHOLE RISK OF USING",    "THIS PROGRAM IS TAKEN ON",    "BY YOU, ITS USER.",
};

// How far apart two colours read: 1 for the same, 21 for black on white (the web's ratio).
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel in 0..1 is linearised, then weighted, with green weighted
    // most.
    const auto luminance = [](const QColor &c) {
        const auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 added to each side keeps the ratio finite for black. White on black gives 1.05 /
    // 0.05 = 21, and swapping the arguments gives the same value.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast at which a text reads on the blue: that of large text.
constexpr double readableContrast = 3.0;

// These system colours are light in a light theme, which the labels count on against the
// fixed blue. A dark theme makes them dark; its matching text colour is light then.
QColor onBackground(const QColor &systemColour, const QColor &itsText)
{
    // For example, the blue's luminance works out to about 0.125, so a white Base colour scores
    // about 1.05 / 0.175 ≈ 6 and is kept as it is.
    return contrast(systemColour, background) >= readableContrast ? systemColour : itsText;
}

QColor windowColour()
{
    const QPalette palette = QApplication::palette();
    return onBackground(palette.color(QPalette::Base), palette.color(QPalette::Text));
}

QColor menuColour()
{
    // The palette that QMenu widgets use, so its Window and WindowText roles follow the menu style
    // rather than the general one.
    const QPalette palette = QApplication::palette("QMenu");
    return onBackground(palette.color(QPalette::Window), palette.color(QPalette::WindowText));
}

// All three text roles are set, so the same call colours the plain labels, the link labels and the
// flat button.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// The parent owns the label. adjustSize runs before move so that the width fits the text in the
// current font, and keepCaptionsClear reads that width through rightOf.
QLabel *placeLabel(QWidget *parent, const char *name, const QString &text, int left, int top,
                   const QColor &colour, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    setTextColour(label, colour);
    label->adjustSize();
    label->move(left, top);
    return label;
}

LinkLabel *placeLink(QWidget *parent, const char *name, const QString &text, int left, int top,
                     const QColor &colour)
{
    auto *link = new LinkLabel(text, parent);
    link->setObjectName(QString::fromLatin1(name));
    setTextColour(link, colour);
    link->adjustSize();
    link->move(left, top);
    return link;
}

int rightOf(const QWidget *widget)
{
    return widget->x() + widget->width();
}

// Hover only adds white text and an underline. unhover turns silver and clears bold, italic,
// underline and strike-out, so after the first leave both links look the same, whatever colour
// they started with.
void hover(QLabel *link)
{
    setTextColour(link, Qt::white);
    QFont font = link->font();
    font.setUnderline(true);
    link->setFont(font);
}

void unhover(QLabel *link)
{
    setTextColour(link, silver);
    QFont font = link->font();
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    link->setFont(font);
}

} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : widgets::ModalDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                       Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About ..."));
    // The size matches the hard-coded geometry of the children below.
    setFixedSize(305, 219);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, background);
    setPalette(palette);
    // Without auto-fill, the Window colour set just above would not be painted behind the
    // children.
    setAutoFillBackground(true);
    createComponents();
    connectHandlers();
}

void TAboutForm::createComponents()
{
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 115, 65);
    // The logo is made for the dialog's device pixel ratio, so it stays sharp on scaled screens.
    Image1->setPixmap(makerLogo(devicePixelRatioF()));
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Label3, Label4 and Label6 take the contrast-checked window colour, while Label5 is always
    // white.
    Label3 =
        placeLabel(this, "Label3", QStringLiteral("Tomelet v. 1.00"), 128, 8, windowColour(), true);
    Label4 =
        placeLabel(this, "Label4", QStringLiteral("\u00A9 2026"), 128, 24, windowColour(), true);
    Label5 = placeLabel(this, "Label5", QStringLiteral("Tomelet Works"), 184, 24, Qt::white, true);
    Label6 = placeLabel(this, "Label6", QStringLiteral("All rights reserved."), 128, 48,
                        windowColour(), false);

    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("About"));
    Memo1->setGeometry(8, 72, 289, 89);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, background);
    memoPalette.setColor(QPalette::Text, Qt::white);
    Memo1->setPalette(memoPalette);
    QStringList lines;
    for (const char *line : disclaimer)
        lines << QString::fromLatin1(line);
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    // Merging a centred block format into a whole-document selection centres every line. It must
    // come after setPlainText, which replaces all blocks.
    QTextCursor all(Memo1->document());
    all.select(QTextCursor::Document);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    all.mergeBlockFormat(centred);

    Label1 = placeLabel(this, "Label1", QStringLiteral("WWW:"), 16, 168, silver, false);
    www_l = placeLink(this, "www_l", webAddress, 56, 168, menuColour());
    Label2 = placeLabel(this, "Label2", QStringLiteral("E-Mail:"), 16, 192, menuColour(), false);
    email_l = placeLink(this, "email_l", mailAddress, 56, 192, silver);

    // Must follow the placing of both captions and both links, since it reads their sized
    // geometry.
    keepCaptionsClear();

    // The button is given ModalResult::None. Closing is done by RxSpeedButton1Click.
    RxSpeedButton1 =
        new widgets::FlatButton(QStringLiteral("OK"), widgets::ModalResult::None, this);
    RxSpeedButton1->setObjectName(QStringLiteral("RxSpeedButton1"));
    RxSpeedButton1->setIcon(okIcon());
    RxSpeedButton1->setGeometry(224, 184, 73, 25);
    setTextColour(RxSpeedButton1, Qt::white);
}

// The places suit the narrow font the window was first drawn with; in a wider one the
// captions would run into what follows them, which then moves right just as far as needed.
// The two links stay one above the other.
void TAboutForm::keepCaptionsClear()
{
    // Example: Label1 ending at 48 and Label2 ending at 58 need at least 54 and 64, so the links
    // move from 56 to 64. Both links take the same left edge, so they stay aligned.
    const int linksLeft =
        std::max({www_l->x(), rightOf(Label1) + captionGap, rightOf(Label2) + captionGap});
    www_l->move(linksLeft, www_l->y());
    email_l->move(linksLeft, email_l->y());
    // Label4 and Label5 share the row at top 24, so only Label5 moves, and only rightward.
    Label5->move(std::max(Label5->x(), rightOf(Label4) + captionGap), Label5->y());
}

void TAboutForm::connectHandlers()
{
    connect(www_l, &LinkLabel::mouseEntered, this, &TAboutForm::www_lMouseEnter);
    connect(www_l, &LinkLabel::mouseLeft, this, &TAboutForm::www_lMouseLeave);
    connect(email_l, &LinkLabel::mouseEntered, this, &TAboutForm::email_lMouseEnter);
    connect(email_l, &LinkLabel::mouseLeft, this, &TAboutForm::email_lMouseLeave);
    connect(www_l, &LinkLabel::clicked, this, &TAboutForm::www_lClick);
    connect(email_l, &LinkLabel::clicked, this, &TAboutForm::email_lClick);
    connect(RxSpeedButton1, &widgets::FlatButton::activated, this,
            &TAboutForm::RxSpeedButton1Click);
}

void TAboutForm::www_lMouseEnter()
{
    widgets::guarded([&] { hover(www_l); });
}

void TAboutForm::www_lMouseLeave()
{
    widgets::guarded([&] { unhover(www_l); });
}

void TAboutForm::email_lMouseEnter()
{
    widgets::guarded([&] { hover(email_l); });
}

void TAboutForm::email_lMouseLeave()
{
    widgets::guarded([&] { unhover(email_l); });
}

void TAboutForm::www_lClick()
{
    // A failure to open is not reported; the window stays open.
    widgets::guarded([&] { QDesktopServices::openUrl(QUrl::fromUserInput(www_l->text())); });
}

void TAboutForm::email_lClick()
{
    // The address is prefixed with the mailto scheme, so the desktop hands it to a mail client
    // instead of a browser.
    widgets::guarded(
        [&] { QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + email_l->text())); });
}

void TAboutForm::RxSpeedButton1Click()
{
    // Closing the dialog is the button's only effect.
    widgets::guarded([&] { close(); });
}

} // namespace tl::app
