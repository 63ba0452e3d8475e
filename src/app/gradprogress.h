#pragma once

#include <QWidget>

namespace tl::app {

// A progress bar painted as a black-to-blue gradient with the percentage in its middle. It
// repaints at once whenever its position changes, so it shows progress while a long command
// keeps the event loop from running.
class TGradProgress final : public QWidget {
    Q_OBJECT
public:
    explicit TGradProgress(QWidget *parent = nullptr);

    static constexpr int MaxValue = 100;

    int position() const { return position_; }
    // Negative values are ignored, values above MaxValue taken as MaxValue.
    void setPosition(int position);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int position_ = MaxValue;
};

} // namespace tl::app
