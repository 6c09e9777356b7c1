// WinKavioOpeningOption: the start-up options, a modal dialog shown before
// anything else is initialised. The choices, top to bottom: launch as usual
// (0, selected when it opens), launch with the developer tools (3), reset
// the settings and launch (1), uninstall and quit (2); the Quit button
// answers -1. OK (also Return) answers the choice clicked last, 0 when none
// was. Escape does nothing and the window has no close button; a close the
// window manager forces counts as Quit.
//
// Made anew for each use: the caller runs it (exec), reads GetResult and
// deletes it. Main thread only.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kavio {

class WinKavioOpeningOption : public QDialog {
    Q_OBJECT
public:
    explicit WinKavioOpeningOption(QWidget* parent = nullptr);

    // The choice once the dialog closed (see the file comment).
    int64_t GetResult() const { return result_; }

    QLabel* StaticText1() const { return text_; }
    // The choice of that index (0 to 3).
    QRadioButton* RBOp(int index) const;
    QButtonGroup* Choices() const { return choices_; }
    QPushButton* PushButton1() const { return ok_; }
    QPushButton* PushButton2() const { return quit_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RBOp_Action(int index);
    void PushButton1_Action();
    void PushButton2_Action();

    QLabel* text_ = nullptr;
    QButtonGroup* choices_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* quit_ = nullptr;
    int64_t result_ = 0;
    bool answered_ = false;
};

} // namespace kavio
