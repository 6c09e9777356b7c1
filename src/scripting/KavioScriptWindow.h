// KavioScriptWindow: the small window in which a user types a script, picks
// the context object it runs against and runs it: the test bench of the
// script API. The Option menu's script command shows it.
//
// One shared instance: Shared() answers the open window or makes a new one
// (FolderViewer chosen, its sample in the text area), shown at once. Closing
// the window ends it; the next Shared() starts afresh. The window keeps no
// state beyond its controls, and its texts (title, labels, entries, samples)
// are fixed, not looked up in the message catalogue.
//
// Run makes a new runner with the chosen entry as the context name, hands it
// the whole text and runs it on the main thread; nothing is read back, the
// runner reports errors itself. While the script runs the button reads
// "Stop" and is a stop control (ScriptYield): pressing it stops the script. Choosing an entry replaces the text (a sample
// for FolderViewer and Graphics, else empty) without asking; Clear empties
// it. The window binds the menu's close and select-all commands while it is
// in front. Closing it (the close command, its close button, a script's
// Close) asks first when the user has typed in the text area since the
// program last set the text; Cancel keeps it open.
//
// A script may close this very window (the Window context's Close): the
// window then goes by deleteLater, after the Run handler has returned.
//
// Main thread only. The Run handler catches nothing that escapes the runner.
#pragma once

#include "widgets/windows/UnsavedWork.h"

#include <QtWidgets/QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavio {

class KavioScriptWindow : public QWidget, public UnsavedWork {
    Q_OBJECT
public:
    // The open instance, or a new one, shown.
    static KavioScriptWindow* Shared();
    // The open instance; nullptr when none is open.
    static KavioScriptWindow* Instance();

    // The entries of the context pop-up, in order.
    static const QStringList& ContextNames();
    // The samples in the user's language (from the shipped data), lines
    // separated by carriage returns.
    static QString FolderViewerSample();
    static QString GraphicsSample();

    // The control handlers.
    void PushButton1_Action(); // Run, or Stop while the script runs
    void PushButton2_Action(); // Clear
    void PopupMenu1_Change(int index);
    // The menu commands bound while the window is in front.
    bool _FileClose_Action();
    bool _EditSelectAll_Action();

    QPlainTextEdit* EditField1() const { return edit_; }
    QPushButton* PushButton1() const { return run_; }
    QPushButton* PushButton2() const { return clear_; }
    QComboBox* PopupMenu1() const { return popup_; }
    QLabel* StaticText1() const { return label1_; }
    QLabel* StaticText2() const { return label2_; }

    // Text typed since the program last set it.
    bool HoldsUnsavedWork() const override;
    bool AskBeforeQuit() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    KavioScriptWindow();
    void AddMenuHandlers();
    void PlaceControls();
    // The close question (when text was typed): true when the window may go.
    bool MayClose();

    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QComboBox* popup_ = nullptr;
    QPlainTextEdit* edit_ = nullptr;
    QPushButton* clear_ = nullptr;
    QPushButton* run_ = nullptr;
    bool running_ = false;
};

} // namespace kavio
