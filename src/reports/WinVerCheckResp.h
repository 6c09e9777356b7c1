// WinVerCheckResp: the update window, shown when a version check found a
// newer version: the program's icon, the running and the newest version, the
// reply's message (plain text), the download page, the box not to be told
// about this version again and the buttons Close (Escape) and Open Download
// URL (Return), in the user's language. It holds its checker (as its child) until it
// closes; closing with the box ticked records the offered code as
// VerCheckMng::IgnoreVer. The address opens in the web browser only when it
// is an http or https address; otherwise the button is disabled.
//
// A floating window, 481 x 404, resizable down to 400 x 339: the message
// area grows with it, the rows below move with its bottom edge. Deleted when
// closed. Main thread only.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavio {

class AppVerChecker;

class WinVerCheckResp : public QWidget {
    Q_OBJECT
public:
    WinVerCheckResp();

    // Fills the window from the checker, keeps it and shows the window:
    // interactive at the centre of the front window's screen, else at the
    // bottom right of the main screen (20 from its edges), fading in.
    void InitWithChecker(AppVerChecker* checker, bool interactive);

    AppVerChecker* Checker() const { return checker_; }
    QLabel* Canvas1() const { return canvas_; }
    QLabel* STCrVer() const { return crVer_; }
    QLabel* STNewVer() const { return newVer_; }
    QPlainTextEdit* Msg() const { return msg_; }
    QLabel* STUrl() const { return url_; }
    QCheckBox* CBIgnore() const { return ignore_; }
    QPushButton* PBClose() const { return close_; }
    QPushButton* PBOpenUrl() const { return openUrl_; }

    void PBOpenUrl_Action();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();

    QPointer<AppVerChecker> checker_;
    QLabel* canvas_;
    QLabel* title_;
    QLabel* crVerCaption_;
    QLabel* crVer_;
    QLabel* newVerCaption_;
    QLabel* newVer_;
    QPlainTextEdit* msg_;
    QLabel* urlCaption_;
    QLabel* url_;
    QFrame* separator_;
    QCheckBox* ignore_;
    QPushButton* close_;
    QPushButton* openUrl_;
};

} // namespace kavio
