#pragma once

#include "widgets/modaldialog.h"

class QLabel;
class QTextEdit;

namespace tl::widgets {
class FlatButton;
}

namespace tl::app {

class LinkLabel;

// The about window: product, maker, a warranty disclaimer and two links that react to the
// pointer and open in the desktop's own programs.
class TAboutForm final : public widgets::ModalDialog {
    Q_OBJECT
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    // The addresses the two links show and open.
    static const QString webAddress;
    static const QString mailAddress;

    QLabel *Image1 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QTextEdit *Memo1 = nullptr;
    QLabel *Label1 = nullptr;
    LinkLabel *www_l = nullptr;
    QLabel *Label2 = nullptr;
    LinkLabel *email_l = nullptr;
    widgets::FlatButton *RxSpeedButton1 = nullptr;

private:
    void createComponents();
    void keepCaptionsClear();
    void connectHandlers();

    void www_lMouseEnter();
    void www_lMouseLeave();
    void email_lMouseEnter();
    void email_lMouseLeave();
    void www_lClick();
    void email_lClick();
    void RxSpeedButton1Click();
};

} // namespace tl::app
