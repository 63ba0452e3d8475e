#pragma once

#include <QDialog>

namespace tl::widgets {

enum class ModalResult { None = 0, OK = 1, Cancel = 2 };

// A window shown modally that ends with a result: it runs while its result is None and ends
// as soon as the result is anything else. Closing it by code or by its close box gives
// Cancel. Enter and Escape do nothing by themselves. It only hides when it ends, so it keeps
// its contents; the result stays readable after it has closed.
class ModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit ModalDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // Shows the window modally and returns when it has ended.
    ModalResult showModal();

    ModalResult modalResult() const { return result_; }
    // Sets the result; a result other than None ends a modal showing.
    void setModalResult(ModalResult result);
    // Ends a showing when the result is no longer None (after a button's handler ran).
    void endIfResultSet();

    // Closing by code: the result becomes Cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ModalResult result_ = ModalResult::None;
};

} // namespace tl::widgets
