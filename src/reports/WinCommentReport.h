// WinCommentReport: the modal window in which the user writes a comment or
// a request and sends it, with the program's and the system's versions, to
// the maker's web server. Only its two buttons close it.
#pragma once

#include <QtWidgets/QDialog>

class QPlainTextEdit;
class QPushButton;

namespace kavio {

class WinCommentReport : public QDialog {
public:
    explicit WinCommentReport(QWidget* parent = nullptr);

    // Sends the comment when send is true, then hides the window. When the
    // comment could not be sent (no report server is set) the window stays
    // open with its text.
    void CloseWithSelected(bool send);

    QPlainTextEdit* EFComment() const { return efComment_; }
    QPushButton* PushButton1() const { return pushButton1_; } // send
    QPushButton* PushButton2() const { return pushButton2_; } // cancel

protected:
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;

private:
    bool closing_ = false;
    QPlainTextEdit* efComment_;
    QPushButton* pushButton1_;
    QPushButton* pushButton2_;
};

} // namespace kavio
