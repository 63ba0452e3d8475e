#pragma once

#include <string>

#include <QWidget>

class QTextBrowser;

namespace tl::app {

// Shows the contents page of a help file. There is no help viewer for the program's help
// file on this platform, so the program carries its own guide, named after that file, as a
// resource and shows it in a window of its own.
class THelpForm final : public QWidget {
    Q_OBJECT
public:
    explicit THelpForm(QWidget *parent = nullptr);

    // Shows the guide of `helpFile` ("tl.hlp" shows the resource "help/tl.html").
    void showContents(const std::string &helpFile);

    QTextBrowser *contents = nullptr;
};

} // namespace tl::app
