/*
 * A top-level help window holding a text browser; showContents() turns a help file name into a
 * page of the built-in guide resource, loads it, and brings the window to the front.
 */
#include "app/helpf.h"

#include <QBoxLayout>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "widgets/textedge.h"

// The guide lives in this library; naming its resource keeps the linker from dropping it.
static void initHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace tl::app {

THelpForm::THelpForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    // Registers the resource before the browser can load any page from it.
    initHelpResource();
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Tomelet Help"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    contents = new QTextBrowser(this);
    contents->setObjectName(QStringLiteral("contents"));
    contents->setAccessibleName(QStringLiteral("Help"));
    contents->setOpenExternalLinks(true);
    layout->addWidget(contents);
    resize(520, 480);
}

void THelpForm::showContents(const std::string &helpFile)
{
    // completeBaseName() drops the folder and the last suffix, so a name ending in tl.hlp gives
    // qrc:/help/tl.html.
    const QString page = QStringLiteral("qrc:/help/") +
                         QFileInfo(widgets::catalogueText(helpFile)).completeBaseName() +
                         QStringLiteral(".html");
    contents->setSource(QUrl(page));
    show();
    // raise() and activateWindow() bring an already open help window to the front.
    raise();
    activateWindow();
}

} // namespace tl::app
