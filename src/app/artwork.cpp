#include "app/artwork.h"

#include <algorithm>

#include <QIcon>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTransform>

namespace tl::app {

namespace {

void drawPage(QPainter &p, const QRectF &page, const QColor &line, qreal penWidth)
{
    p.setPen(QPen(QColor(40, 40, 60), penWidth));
    p.setBrush(QColor(252, 250, 240));
    p.drawRect(page);
    p.setPen(QPen(line, penWidth));
    const qreal left = page.left() + page.width() * 0.15;
    const qreal right = page.right() - page.width() * 0.15;
    for (qreal y = page.top() + page.height() * 0.2; y < page.bottom() - 2; y += page.height() / 7)
        p.drawLine(QPointF(left, y), QPointF(right, y));
}

// Drawn on a 16-pixel grid, scaled to `size`.
QPixmap tick(const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    p.setPen(QPen(colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(3, 8.5);
    path.lineTo(6.5, 12);
    path.lineTo(13, 4);
    p.drawPath(path);
    return pixmap;
}

} // namespace

void paintAppIcon(QPainter &p, int size)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size / 32.0;
    // Lines one pixel wide up to the window's sizes, then as thick as the picture grows.
    const qreal penWidth = std::max(1.0, size / 48.0);
    drawPage(p, QRectF(5 * s, 2 * s, 22 * s, 28 * s), QColor(51, 102, 154), penWidth);
    // The bookmark: a ribbon hanging from the top edge.
    QPainterPath ribbon;
    ribbon.moveTo(19 * s, 2 * s);
    ribbon.lineTo(24 * s, 2 * s);
    ribbon.lineTo(24 * s, 13 * s);
    ribbon.lineTo(21.5 * s, 10.5 * s);
    ribbon.lineTo(19 * s, 13 * s);
    ribbon.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    p.drawPath(ribbon);
}

QIcon appIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paintAppIcon(p, size);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap makerLogo(qreal pixelRatio)
{
    const QSize size(117, 64);
    QPixmap pixmap(size * pixelRatio);
    pixmap.setDevicePixelRatio(pixelRatio); // drawn on below in the logo's own 117 x 64
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(20, 50, 90));
    sky.setColorAt(1, QColor(51, 102, 154));
    p.fillRect(QRect(QPoint(0, 0), size), sky);
    // An open book: two pages meeting at a spine.
    QPainterPath leftPage;
    leftPage.moveTo(58, 18);
    leftPage.cubicTo(45, 10, 25, 10, 12, 16);
    leftPage.lineTo(12, 54);
    leftPage.cubicTo(25, 48, 45, 48, 58, 56);
    leftPage.closeSubpath();
    // The right page is the left one mirrored about the spine at x = 58.
    const QPainterPath rightPage = QTransform(-1, 0, 0, 1, 116, 0).map(leftPage);
    p.setPen(QPen(QColor(30, 30, 50), 1.2));
    p.setBrush(QColor(250, 246, 232));
    p.drawPath(leftPage);
    p.drawPath(rightPage);
    p.setPen(QPen(QColor(120, 140, 170), 1));
    for (int i = 0; i < 5; ++i) {
        const qreal y = 22 + i * 6;
        p.drawLine(QPointF(18, y + 1), QPointF(52, y + 3));
        p.drawLine(QPointF(64, y + 3), QPointF(98, y + 1));
    }
    // A ribbon marking the place.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 40, 40));
    QPainterPath ribbon;
    ribbon.moveTo(84, 12);
    ribbon.lineTo(90, 12);
    ribbon.lineTo(90, 62);
    ribbon.lineTo(87, 58);
    ribbon.lineTo(84, 62);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
    p.end();
    return pixmap;
}

QIcon okIcon()
{
    // Drawn at each size it is likely shown at, so that it stays sharp on scaled screens.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64}) {
        icon.addPixmap(tick(QColor(230, 240, 255), size), QIcon::Normal);
        icon.addPixmap(tick(QColor(140, 150, 160), size), QIcon::Disabled);
    }
    return icon;
}

} // namespace tl::app
