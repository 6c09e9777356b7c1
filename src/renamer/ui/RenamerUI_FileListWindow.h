// RenamerUI_FileListWindow: the main window of one rename job: the script in
// effect and a pop-up of the library's scripts, the preview of every file's
// present and new name with the icon of its worst problem, a status line,
// the keep-extension check box, and "実行" / "キャンセル". It edits the
// script through the job's editor, saves it into the library under a name,
// and opens the library window. Modal: InitWithRenamer returns when it has
// closed.
//
// The job refreshes the list after every change of its script through its
// finish hook, a TUpdateRenameFileListWindow made by the first ChangeScript;
// until then (the job looks at the files' disk on a worker) the status line
// shows the loading text (MC::Loading_r), whatever row is selected, and
// "実行" is held: disabled, so Return does nothing either.
// Execute runs the renames on a worker, the window disabled meanwhile with
// the processing text (MC::Running_r) in its status line. One that fails
// for some files keeps the window open, with the counts and the failed rows
// marked (a row's problems show when it is selected); a clean one closes
// both windows.
//
// Main thread only. The window deletes itself when closed.
#pragma once

#include "renamer/job/Renamer.h"
#include "runtime/Variant.h"
#include "tasks/Task.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTableView;

namespace kavio {

class RenamerEntryModel;

class RenamerUI_FileListWindow : public QDialog, public RenamerJobWindow {
public:
    explicit RenamerUI_FileListWindow(QWidget* parent = nullptr);
    ~RenamerUI_FileListWindow() override;

    // Binds the job, loads the library (applying its first script) and shows
    // the window modally; a nil job closes it.
    void InitWithRenamer(const RenamerRef& renamer) override;
    // The summary after a refresh, by the overall severity (0 to 3); n
    // entries have problems.
    static QString Summary(int64_t type, int64_t n);
    // Rebuilds the pop-up from the library and applies its first script.
    void LoadScriptLibrary();
    // Shows the script and makes it the job's.
    void ChangeScript(const QString& script);
    // Rebuilds the rows and the summary from the job's entries.
    void UpdateList();
    // A severity icon and a message in the status area; with isDefault also
    // the summary shown when no row is selected.
    void SetErrMsg(int64_t type, const QString& message, bool isDefault);
    void SetDefaultErrMsg();

    // The handlers.
    void PopScripts_Change();
    void PushButton1_Action();
    void LBFiles_Change();
    void CBShouldSaveExtension_Action();
    void PBSave_Action();
    void PushButton3_Action();
    void PushButton4_Action();

    const RenamerRef& LinkedRenamer() const { return linkedRenamer_; }
    const DictionaryRef& LibDict() const { return libDict_; }
    const QString& CrDefaultMsg() const { return crDefaultMsg_; }
    int64_t CrDefaultErrType() const { return crDefaultErrType_; }

    QComboBox* PopScripts() const { return popScripts_; }
    QLabel* STScript() const { return stScript_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PBSave() const { return pbSave_; }
    QTableView* LBFiles() const { return lbFiles_; }
    RenamerEntryModel* LBFilesModel() const { return model_; }
    QLabel* CanErr() const { return canErr_; }
    QLabel* STErr() const { return stErr_; }
    QCheckBox* CBShouldSaveExtension() const { return cbShouldSaveExtension_; }
    QPushButton* PushButton4() const { return pushButton4_; }
    QPushButton* PushButton3() const { return pushButton3_; }

    // The library window opened by the pop-up's "リストを編集..." row.
    static constexpr const char* kEditListTag = "editlist";
    static constexpr const char* kScriptTag = "script";

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void FitTexts(QLabel* caption, QFrame* separator);
    // While the job's preview looks at the files' disk: the loading text in
    // the status line without an icon (in place of the summary or a row's
    // problems), and no "実行"; true then.
    bool ShowPreviewState();
    // Selects the row as a user would, from code.
    void SelectRow(int row);
    // What the window shows once the job's renames are done.
    void Executed(const RenamerRef& job, const Renamer::Outcome& outcome);

    RenamerRef linkedRenamer_;
    DictionaryRef libDict_;
    QString crDefaultMsg_;
    int64_t crDefaultErrType_ = 0;

    QComboBox* popScripts_ = nullptr;
    QLabel* stScript_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pbSave_ = nullptr;
    QTableView* lbFiles_ = nullptr;
    RenamerEntryModel* model_ = nullptr;
    QLabel* canErr_ = nullptr;
    QLabel* stErr_ = nullptr;
    QCheckBox* cbShouldSaveExtension_ = nullptr;
    QPushButton* pushButton4_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
};

// The job's finish hook: refreshes the window's list; nothing once the
// window is gone.
class TUpdateRenameFileListWindow : public Task {
public:
    explicit TUpdateRenameFileListWindow(RenamerUI_FileListWindow* target);
    QString FullTypeName() const override { return QStringLiteral("TUpdateRenameFileListWindow"); }
    QPointer<RenamerUI_FileListWindow> ParamTarget;

protected:
    Variant RunTask(const Variant& param) override;
};

} // namespace kavio
