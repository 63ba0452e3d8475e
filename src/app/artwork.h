#pragma once

class QIcon;
class QPixmap;

// The program's pictures, drawn at run time.
namespace tl::app {

QIcon appIcon();     // window icon: a page with lines and a bookmark
QPixmap makerLogo(); // the about window's logo, 117 x 64
QIcon okIcon();      // a tick, with a greyed picture for the disabled state

} // namespace tl::app
