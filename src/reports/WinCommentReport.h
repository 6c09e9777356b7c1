// WinCommentReport: the modal window in which the user writes a comment or
// a request and sends it, with the program's and the system's versions, to
// the maker's web server. Only its two buttons close it. What the user wrote
// stays in it until the server has taken it: the window waits for the
// answer (its note says it is sending), closes when the report arrived, and
// stays open with the text when it did not. A quit while it holds typed
// text asks first (UnsavedWork): Cancel keeps the window and the text.
#pragma once

#include "widgets/windows/UnsavedWork.h"

#include <QtWidgets/QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavio {

class WinCommentReport : public QDialog, public UnsavedWork {
public:
    explicit WinCommentReport(QWidget* parent = nullptr);

    // Cancel (send false) hides the window. Send starts the upload and waits
    // for its end: the window hides when the server took the comment, and
    // stays open with its text when it could not be sent (no report server
    // is set, or the upload failed; a box says which).
    void CloseWithSelected(bool send);
    // True while the comment is on its way.
    bool IsSending() const { return sending_; }

    // Text typed and not yet taken by the server.
    bool HoldsUnsavedWork() const override;
    // "What you typed has not been sent. Do you want to quit anyway?": true
    // for Quit (the text is given up), false for Cancel.
    bool AskBeforeQuit() override;

    QPlainTextEdit* EFComment() const { return efComment_; }
    QPushButton* PushButton1() const { return pushButton1_; } // send
    QPushButton* PushButton2() const { return pushButton2_; } // cancel
    QLabel* STSending() const { return stSending_; }

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

private:
    void SetSending(bool sending);
    void Finish(bool sent);

    bool closing_ = false;
    bool sending_ = false;
    QLabel* stSending_;
    QPlainTextEdit* efComment_;
    QPushButton* pushButton1_;
    QPushButton* pushButton2_;
};

} // namespace kavio
