// WinFileNameEdit: the rename sheet. A window-modal dialog over a folder
// window, opened with open() so that the call returns at once: the item's
// cell picture, a heading, and a field with the full name whose body (the
// name without its extension) is selected.
//
// OK renames through FileAction::SetFileNameWithUI, which never replaces
// another item. Before that a changed extension is checked against the
// picture type the old and the new extension stand for, and the user is
// asked (MC.Cancel keeps the sheet open with the typed name, MC.Change goes
// on). OK with the field as it was shown closes the sheet without renaming,
// also for a name that is not UTF-8 (its shown text could not name it). A
// refused rename keeps the sheet open. Cancel, and OK on a vanished item,
// close it. The sheet deletes itself when closed. Main thread only, asking
// the disk nothing: it shows the file as last seen, its cell picture comes
// from a worker, and OK's looks and the rename run on a worker while the
// sheet waits with its field and OK disabled (WaitForWorker). Errors pass to
// the caller.
#pragma once

#include "model/KavioFile.h"
#include "runtime/Picture.h"

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class PaintCanvas;

class WinFileNameEdit : public QDialog {
public:
    explicit WinFileNameEdit(QWidget* parent);
    ~WinFileNameEdit() override;

    // Fills and shows the sheet over the window. False (the sheet closed)
    // for no window, no file or a file that is gone.
    bool SetFile(QWidget* window, const KavioFileRef& file, const QString& text);

    // True when the rename must not go on now: the user kept the old
    // extension, or, without ask, a question would be asked (also when the
    // sheet closed or the program began to quit while the file was read).
    bool CheckExtension(bool ask);

    void PBOK_Action();
    void PushButton2_Action();

    const KavioFileRef& KF() const { return kf_; }
    const Picture& PreviewImg() const { return previewImg_; }
    PaintCanvas* Canvas1() const { return canvas_; }
    QLabel* STHead() const { return head_; }
    // The heading above the field ("New name for <name>"): kept on its one
    // line, a long one shortened in the middle (the whole name is in the
    // field below).
    void SetHeading(const QString& text);
    QLineEdit* EFName() const { return name_; }
    QPushButton* PBOK() const { return ok_; }
    QPushButton* PushButton2() const { return cancel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void MakePreview(QWidget* window);
    void SetWaiting(bool waiting);
    void CloseSheet();

    KavioFileRef kf_;
    Picture previewImg_;
    // The name as the field showed it at first.
    QString shownName_;
    // The heading in full; the label shows as much as its line holds.
    QString heading_;

    PaintCanvas* canvas_ = nullptr;
    QLabel* head_ = nullptr;
    QLineEdit* name_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kavio
