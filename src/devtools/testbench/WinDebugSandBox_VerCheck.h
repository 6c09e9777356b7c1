// WinDebugSandBox_VerCheck ("名称未設定"): the version check's settings as
// VerCheckMng holds them, and its two ways of starting a check.
//
//   EFInterval  the automatic-check interval in days;
//   EFIgnore    the version the user chose not to be told about;
//   STLast      the time of the last answered check, in the system's short
//               date and time formats ("(none)" only while the settings
//               were never loaded; "no check yet" is a date like any other);
//   "SetToPref"   writes both fields into VerCheckMng: the ignored version
//                 as typed, the interval read as a number and truncated
//                 (BenchFieldInteger), unclamped. The module saves them when
//                 the program quits; nothing is written here;
//   "CheckIfNeed" the automatic check's rule (VerCheckMng::CheckIfNeed);
//   "CheckNow"    an interactive check with its progress window and its
//                 outcome shown (VerCheckMng::CheckNow(true, true)).
//
// The fields show the values of the moment the window was made; they do not
// follow later changes. One window at a time (Shared). Main thread only.
#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class WinDebugSandBox_VerCheck : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_VerCheck* Shared();
    static WinDebugSandBox_VerCheck* Instance();

    WinDebugSandBox_VerCheck();

    QLineEdit* EFInterval() const { return efInterval_; }
    QLineEdit* EFIgnore() const { return efIgnore_; }
    QLabel* STLast() const { return stLast_; }
    // "CheckNow", "CheckIfNeed", "SetToPref".
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QPushButton* PushButton3() const { return pushButton3_; }

    // The text STLast shows for the last check's total seconds.
    static QString LastCheckText(double totalSeconds);

    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();

private:
    QLineEdit* efInterval_ = nullptr;
    QLineEdit* efIgnore_ = nullptr;
    QLabel* stLast_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
};

} // namespace kavio
