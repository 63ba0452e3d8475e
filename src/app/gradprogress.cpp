/*
 * A fixed-height progress bar painted by hand: a one-pixel lowered bevel, a black-to-blue gradient
 * over the done part and the percentage in the middle. setPosition() clamps the value and repaints
 * synchronously, so the bar moves even while the event loop is blocked.
 */
#include "app/gradprogress.h"

#include <algorithm>

#include <QLinearGradient>
#include <QPainter>

namespace tl::app {

TGradProgress::TGradProgress(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(16);
}

QSize TGradProgress::sizeHint() const
{
    return {100, 16};
}

void TGradProgress::setPosition(int position)
{
    // A negative value leaves the old position unchanged.
    if (position < 0)
        return;
    position_ = std::min(position, MaxValue);
    repaint(); // now: the event loop may not run until the command ends
}

void TGradProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect outer = rect();
    // Lowered bevel, one pixel wide.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(outer.topLeft(), outer.topRight());
    painter.drawLine(outer.topLeft(), outer.bottomLeft());
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(outer.bottomLeft(), outer.bottomRight());
    painter.drawLine(outer.topRight(), outer.bottomRight());

    const QRect inner = outer.adjusted(1, 1, -1, -1);
    // Integer division rounds down: with an inner width of 98 and position 50, 98 * 50 / 100 = 49
    // pixels are filled, and the whole width only at 100.
    const int filled = inner.width() * position_ / MaxValue;
    const QRect done(inner.left(), inner.top(), filled, inner.height());
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());
    // At position 0 the done rectangle has no width, so no gradient is made.
    if (filled > 0) {
        QLinearGradient gradient(done.topLeft(), done.topRight());
        gradient.setColorAt(0, Qt::black);
        gradient.setColorAt(1, Qt::blue);
        painter.fillRect(done, gradient);
    }
    painter.fillRect(rest, palette().color(QPalette::Button));

    painter.setPen(Qt::white);
    painter.drawText(inner, Qt::AlignCenter, QString::number(position_) + QLatin1Char('%'));
}

} // namespace tl::app
