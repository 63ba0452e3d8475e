#pragma once

#include <QToolButton>

#include "widgets/modaldialog.h"

namespace tl::widgets {

// A flat button that never takes the keyboard focus and carries a modal result. A click
// gives that result to its window, then emits activated() for the button's own handler,
// and then ends the window if its result is no longer None. It has no bevel, but a thin
// outline at all times, and shows when the pointer is over it and when it is pressed.
class FlatButton final : public QToolButton {
    Q_OBJECT
public:
    FlatButton(const QString &caption, ModalResult result, QWidget *parent = nullptr);

    ModalResult modalResult() const { return result_; }

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onClicked();

    ModalResult result_;
};

} // namespace tl::widgets
