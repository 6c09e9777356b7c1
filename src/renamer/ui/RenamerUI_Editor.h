// RenamerUI_Editor: the modal window in which the user writes a rename job's
// rule script: the script field, compiled on every change with its status
// icon and message under it; three palettes of the language's elements
// (sources, selectors, actions) whose rows show their help beside them, go
// into the script by double-click and drag out as text; "OK" hands the
// script to the job and closes, "キャンセル" gives the job back the script it
// had when the editor opened (compared exactly) and closes, "プレビュー" hands
// it over and stays. The job opens it (Renamer::OpenEditorWindow).
//
// Main thread only; the window deletes itself when closed.
#pragma once

#include "renamer/job/Renamer.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QListWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kavio {

// A palette: one row per element; the row's text drags out as text, its
// help text is kept with it.
class RenamerPaletteList : public QListWidget {
public:
    explicit RenamerPaletteList(QWidget* parent = nullptr);
    static constexpr int kHelpRole = Qt::UserRole + 1;

protected:
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override;
    QStringList mimeTypes() const override;
};

class RenamerUI_Editor : public QDialog, public RenamerJobWindow {
public:
    explicit RenamerUI_Editor(QWidget* parent = nullptr);

    // Binds the job, loads its script (and checks it) and shows the window
    // modally; a nil job closes it.
    void InitWithRenamer(const RenamerRef& renamer) override;
    void SetDescription(const QString& text);

    // The handlers.
    void EFScript_TextChange();
    void ListBox_Change(RenamerPaletteList* list);
    void ListBox_DoubleClick(RenamerPaletteList* list);
    void PushButton1_Action();
    void PushButton3_Action();
    void PushButton2_Action();

    const RenamerRef& LinkedRenamer() const { return linkedRenamer_; }
    const QString& OrgScript() const { return orgScript_; }

    QPlainTextEdit* EFScript() const { return efScript_; }
    RenamerPaletteList* ListBox1() const { return listBox1_; }
    RenamerPaletteList* ListBox2() const { return listBox2_; }
    RenamerPaletteList* ListBox3() const { return listBox3_; }
    QPlainTextEdit* EFDesc() const { return efDesc_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton3() const { return pushButton3_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QLabel* CanErrIcon() const { return canErrIcon_; }
    QLabel* STErrMsg() const { return stErrMsg_; }
    // The severity whose icon the status line shows; -1 for none.
    int64_t ShownIconType() const { return shownIconType_; }

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateControls();
    void FitPalettes();
    RenamerPaletteList* Palette(int left);
    void CloseThroughJob();

    RenamerRef linkedRenamer_;
    QString orgScript_;
    int64_t shownIconType_ = -1;

    QPlainTextEdit* efScript_ = nullptr;
    RenamerPaletteList* listBox1_ = nullptr;
    RenamerPaletteList* listBox2_ = nullptr;
    RenamerPaletteList* listBox3_ = nullptr;
    QPlainTextEdit* efDesc_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QLabel* canErrIcon_ = nullptr;
    QLabel* stErrMsg_ = nullptr;
};

} // namespace kavio
