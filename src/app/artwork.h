#pragma once

#include <QtGlobal>

class QIcon;
class QPainter;
class QPixmap;

// The program's pictures, drawn at run time.
namespace tl::app {

QIcon appIcon(); // window icon: a page with lines and a bookmark
QIcon okIcon();  // a tick, with a greyed picture for the disabled state
// The about window's logo, 117 x 64, drawn for a screen of that pixel ratio.
QPixmap makerLogo(qreal pixelRatio = 1.0);

// The window icon's picture on a square of `size` pixels; the installed icons are drawn
// with it too.
void paintAppIcon(QPainter &painter, int size);

} // namespace tl::app
