// KSGraphicsPluginCodeEditor: the window in which a plug-in's author edits
// its script beside the plug-in's settings dialog. The dialog's
// "スクリプトを編集" makes one (each press a further one) as a window of its
// own and calls InitWithSettingWindow with itself.
//
// Top: the definitions, read-only: a heading line and the parameter lines a
// preview run puts ahead of the script, so the author sees the variables
// the script can use (filled once, at opening; the field is sized to them
// and the window grows or shrinks by the difference). Below a draggable
// splitter: the script without those lines.
//
// Apply hands the script to the dialog (its preview and its final run) and
// writes nothing; Save writes the script alone to the plug-in's script file
// (replaced only once the new file is complete); Revert reloads it from that
// file after a question. The edit state lives in two buttons: Apply enabled
// = changes the dialog has not got, Save enabled = changes the file has not
// got. Text the program puts in (opening, Revert) is no edit.
//
// Closing with unsaved changes asks whether to save; a save that fails keeps
// the window open. Quitting asks the same (UnsavedWork); the quit key works
// in the editor, which the modal dialog's block keeps from the menu bar. While the editor is open it holds one of the dialog's
// locks (the dialog refuses OK and Cancel while any editor is open).
//
// Main thread only.
#pragma once

#include "widgets/windows/UnsavedWork.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavio {

class DragableCanvas;
class KSGraphicsPluginWindow;

class KSGraphicsPluginCodeEditor : public QWidget, public UnsavedWork {
public:
    static constexpr int kWidth = 536;
    static constexpr int kHeight = 452;

    // parent: the settings dialog, so the editor takes input while the
    // dialog runs modally and goes with it. Deleted when closed.
    explicit KSGraphicsPluginCodeEditor(QWidget* parent);
    ~KSGraphicsPluginCodeEditor() override;

    // Locks the dialog, fills the definitions from it, loads its source and
    // shows the window; a null dialog closes the editor.
    void InitWithSettingWindow(KSGraphicsPluginWindow* window);

    void SyncFromSettingWin();
    void SyncToSettingWin();
    void SetContsHeight();

    void EFImp_TextChange();
    void PBSave_Action();
    void PBApply_Action();
    void PushButton1_Action();
    void DragableCanvas1_MouseDrag();

    bool _EditSelectAll_Action();
    bool _FileClose_Action();
    bool _FileSaveSeve_Action();

    QLabel* StaticText1() const { return label_; }
    QPlainTextEdit* EFDef() const { return def_; }
    QPlainTextEdit* EFImp() const { return imp_; }
    QPushButton* PBSave() const { return save_; }
    QPushButton* PBApply() const { return apply_; }
    QPushButton* PushButton1() const { return revert_; }
    DragableCanvas* DragableCanvas1() const { return splitter_; }

    // The dialog worked for; cleared when the editor closes.
    QPointer<KSGraphicsPluginWindow> SW;

    // The line height of the definitions field's font.
    int LineHeight() const;
    // The script area's text as the dialog and the file get it.
    QString ScriptText() const;

    // Changes the script file has not got (Save enabled).
    bool HoldsUnsavedWork() const override;
    bool AskBeforeQuit() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void AddMenuHandlers();
    bool CommandEnabled(const QString& name) const;
    void SetScriptText(const QString& text);
    bool Event_CancelClose();
    void Event_Close();
    void PlaceAnchored();

    QLabel* label_ = nullptr;
    QPlainTextEdit* def_ = nullptr;
    QPlainTextEdit* imp_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* revert_ = nullptr;
    DragableCanvas* splitter_ = nullptr;
    bool settingText_ = false;
};

} // namespace kavio
