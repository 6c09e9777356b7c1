// WinKavioLog: the developer log window. A three-column list (time, sender,
// message) of the developer log's entries, the record-all switch, the copy to
// the clipboard, the break message field and button, and the clear button.
//
// Entries arrive from any thread through AddMsg, which only queues them; a
// one-shot timer moves the queue into the list on the main thread. The window
// exists at most once; closing it drops the list and the queue.
#pragma once

#include <QtWidgets/QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace kavio {

class WinKavioLog : public QWidget {
    Q_OBJECT

public:
    // Any thread: queues one entry and arms the window's timer, opening the
    // window (on the main thread) when none is open.
    static void AddMsg(const QString& sender, const QString& message, bool isError);

    // Main thread: the open log window, or null.
    static WinKavioLog* Instance();
    // Main thread: the open log window, or a new one, shown at once. Null
    // when the program has no widgets.
    static WinKavioLog* Shared();

    // The time column's text of a clock value in microseconds: milliseconds
    // with at least nine digits in groups of three, then "ms"
    // (5,025.4 s gives "005,025,400ms").
    static QString TimeText(double timeUs);

    // Puts the stored break message into the break field.
    void UpdateBreakPoint();

    QTreeWidget* ListBox1() const { return listBox1_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QCheckBox* CBCp() const { return cbCp_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QLineEdit* TEBreak() const { return teBreak_; }
    QLabel* Label1() const { return label1_; }

    ~WinKavioLog() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    WinKavioLog();
    static void WakeFromWorker();

    void CheckBox1_Action(bool checked);
    void PushButton1_Action();
    void PushButton2_Action();
    void TEBreak_TextChange(const QString& text);
    void DispLogTimer_Action();
    void AddMsgToView();
    void ArmTimer();
    void LayoutControls();

    QLabel* label1_ = nullptr;
    QLineEdit* teBreak_ = nullptr;
    QTreeWidget* listBox1_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QCheckBox* cbCp_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QTimer* dispLogTimer_ = nullptr;
};

} // namespace kavio
