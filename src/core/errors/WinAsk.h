// WinAsk: the small window that asks for one line of text (a prompt, the
// field, a unit label, Cancel and OK). One shared instance; ModMessage closes
// it after every question.
#pragma once

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class WinAsk : public QDialog {
    Q_OBJECT

public:
    // The open input window, or a new one (main thread).
    static WinAsk* Shared();

    // Sets the prompt, the unit and the default value (selected), shows the
    // window modally (a sheet on parent, or application-modally when parent
    // is null) and returns when it has been dismissed.
    void SetFocus(const QString& defaultValue, const QString& prompt, const QString& unit, QWidget* parent);

    QLineEdit* EF1() const { return ef1_; }
    QLabel* STMsg1() const { return stMsg1_; }
    QLabel* STMsg2() const { return stMsg2_; }
    QPushButton* PushButton1() const { return pushButton1_; } // OK
    QPushButton* PushButton2() const { return pushButton2_; } // Cancel

    ~WinAsk() override;

public Q_SLOTS:
    // Cancel (the button, Escape): empties the field, then hides.
    void reject() override;

private:
    WinAsk();
    void PushButton1_Action();
    void PushButton2_Action();

    QLabel* stMsg1_ = nullptr;
    QLineEdit* ef1_ = nullptr;
    QLabel* stMsg2_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
};

} // namespace kavio
