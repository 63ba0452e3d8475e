#include "app/application.h"

#include <QIcon>

#include "app/artwork.h"
#include "common/messages.h"
#include "widgets/messages.h"
#include "widgets/textedge.h"

namespace tl::app {

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(widgets::catalogueText(msg::appTitle));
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
