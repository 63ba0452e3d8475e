#include "widgets/flatbutton.h"

#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace tl::widgets {

namespace {

// How strongly the button's outline and face show over its window, in the caption's own
// colour, so that a button reads the same on a light panel and on the about window's blue.
struct Look {
    qreal outline;
    qreal face;
};
constexpr Look restLook{0.35, 0.0};
constexpr Look hoverLook{0.65, 0.10};
constexpr Look pressLook{0.75, 0.22};
constexpr Look disabledLook{0.15, 0.0};

constexpr qreal cornerRadius = 3.0;
// Keeps a picture at the left edge off the outline.
constexpr int labelInset = 3;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

} // namespace

FlatButton::FlatButton(const QString &caption, ModalResult result, QWidget *parent)
    : QToolButton(parent), result_(result)
{
    setText(caption);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(this, &QAbstractButton::clicked, this, &FlatButton::onClicked);
}

void FlatButton::onClicked()
{
    QPointer<ModalDialog> dialog = qobject_cast<ModalDialog *>(window());
    if (dialog)
        dialog->setModalResult(result_);
    emit activated();
    if (dialog)
        dialog->endIfResultSet();
}

// Flat, with no bevel, but always outlined, so that it never reads as a bare word on its
// panel; the face darkens under the pointer and more while pressed.
void FlatButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);

    const bool enabled = option.state & QStyle::State_Enabled;
    const bool down = option.state & (QStyle::State_Sunken | QStyle::State_On);
    const Look look = !enabled                                   ? disabledLook
                      : down                                     ? pressLook
                      : (option.state & QStyle::State_MouseOver) ? hoverLook
                                                                 : restLook;
    const QColor ink = option.palette.color(QPalette::ButtonText);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(ink, look.outline), 1));
    painter.setBrush(look.face > 0 ? QBrush(withAlpha(ink, look.face)) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                            cornerRadius);
    painter.restore();

    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }

    // The caption and picture as the style lays them out, clear of the outline, and one
    // pixel down and right while the button is held down.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_On | QStyle::State_Raised);
    option.rect.adjust(labelInset, 0, -labelInset, 0);
    if (down)
        option.rect.translate(1, 1);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

} // namespace tl::widgets
