// WinAppErrReport: the modal window shown after an exception that nothing
// caught. Offers to send an error report with a comment and a reply
// address, shows the report on request (the triangle or its label), and ends
// with the user's choice: continue, or quit the program. Only its two
// buttons close it. Without a report server the send box starts unticked;
// ticked, either button says that no server is set and the window stays.
// A report that is sent keeps the window, with what the user wrote, until
// the server has taken it; when it could not be sent the window stays.
// A quit while it holds a comment or reply address to send asks first
// (UnsavedWork): Cancel keeps the window and what was typed.
#pragma once

#include "widgets/windows/UnsavedWork.h"

#include <QtWidgets/QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace kavio {

class WinAppErrReport : public QDialog, public UnsavedWork {
public:
    explicit WinAppErrReport(QWidget* parent = nullptr);

    void SetReport(const QString& text);
    bool GetShouldQuit() const { return shouldQuit_; }
    void SetDetailVisible(bool visible);
    bool IsDetailVisible() const { return isDetailVisivle_; }
    // Records the choice and hides the window; when the box is ticked, only
    // once the server has taken the report (quitting, without the box that
    // says so). A report not sent leaves the window open as it was.
    void CloseWithSelected(bool quit);
    // True while the report is on its way.
    bool IsSending() const { return sending_; }

    // A comment or reply address typed to be sent (the send box ticked),
    // not yet taken by the server.
    bool HoldsUnsavedWork() const override;
    // "What you typed has not been sent. Do you want to quit anyway?": true
    // for Quit (the text is given up), false for Cancel.
    bool AskBeforeQuit() override;

    QCheckBox* CBSendReport() const { return cbSendReport_; }
    QPlainTextEdit* EFComment() const { return efComment_; }
    QLineEdit* TFReply() const { return tfReply_; }
    QPlainTextEdit* EFReport() const { return efReport_; }
    QToolButton* DTDetail() const { return dtDetail_; }
    QLabel* StaticText3() const { return staticText3_; }
    QPushButton* PushButton1() const { return pushButton1_; } // continue
    QPushButton* PushButton2() const { return pushButton2_; } // quit
    QLabel* STSending() const { return stSending_; }

protected:
    void reject() override {}                // Escape does not close it
    void closeEvent(QCloseEvent* e) override; // nor does the title bar
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CBSendReport_Action();
    void PlaceAnchored();
    void SetSending(bool sending);
    void Finish(bool quit);

    bool shouldQuit_ = false;
    bool isDetailVisivle_ = false;
    bool closing_ = false;
    bool sending_ = false;
    QLabel* canvas2_;
    QLabel* stSending_ = nullptr;
    QCheckBox* cbSendReport_;
    QPlainTextEdit* efComment_;
    QLineEdit* tfReply_;
    QToolButton* dtDetail_;
    QLabel* staticText3_;
    QPlainTextEdit* efReport_;
    QPushButton* pushButton1_;
    QPushButton* pushButton2_;
};

} // namespace kavio
