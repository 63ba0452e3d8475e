#pragma once

#include <string>

#include <QApplication>

namespace tl::app {

// The application object: title "Tomelet", the help file, and the last line of the error
// report for anything that escapes a command's own guard.
class TApplication final : public QApplication {
    Q_OBJECT
public:
    TApplication(int &argc, char **argv);

    const std::string &helpFile() const { return helpFile_; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    std::string helpFile_;
};

} // namespace tl::app
