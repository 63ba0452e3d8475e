#include "app/application.h"

#include <QIcon>

#include "app/artwork.h"
#include "app/buildinfo.h"
#include "common/messages.h"
#include "widgets/messages.h"
#include "widgets/textedge.h"

namespace tl::app {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(widgets::catalogueText(msg::appTitle));
    setApplicationVersion(QString::fromLatin1(build::version));
    // Lets the desktop match the windows to the menu entry and its icon.
    setDesktopFileName(QString::fromLatin1(build::appId));
    setWindowIcon(appIcon());
    helpFile_ = std::string(msg::helpFile);
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    widgets::guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace tl::app
