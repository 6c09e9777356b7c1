// WinDebugSandBox_Report ("エラーレポート"): one button, "Exception", that
// raises an exception nothing catches, so the program's whole path for
// unexpected exceptions runs: the application object hands it to the error
// report (the system log with its stack, the modal report window, and after
// "quit" there the pause and the end of the program). The bench catches
// nothing and keeps no state.
//
// One window at a time (Shared). Main thread only.
#pragma once

#include <QtWidgets/QWidget>

class QPushButton;

namespace kavio {

class WinDebugSandBox_Report : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Report* Shared();
    static WinDebugSandBox_Report* Instance();

    WinDebugSandBox_Report();

    QPushButton* PushButton1() const { return pushButton1_; }

    // The "Exception" button: ExceptionTest, whatever it raises passed on.
    void PushButton1_Action();
    // Stores into index 1 of a one-element array: raises OutOfBoundsException
    // with the runtime's message.
    static void ExceptionTest();

private:
    QPushButton* pushButton1_ = nullptr;
};

} // namespace kavio
