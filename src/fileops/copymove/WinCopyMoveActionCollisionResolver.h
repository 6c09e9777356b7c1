// WinCopyMoveActionCollisionResolver: the modal dialog that asks what to do
// when an item to copy or move meets an item of its name at the destination.
// It shows both items side by side (cell picture, path, size, creation and
// modification date), offers "keepboth" (selected), "replace", "skip" and, for
// a folder, "merge", and an apply-to-all box. A folder's size reads
// MC.Running_r until its background count (FileCounter) ends, then the size
// and the number of files. The dialog decides nothing: the caller reads
// AnsIsOk, AnsMethod and AnsIsApplyAll after ShowWithCollision returns.
//
// Return answers OK with the selected row; Escape and the window's close
// button answer cancel.
//
// Main thread only, asking the disk nothing when filled with facts read
// before (CollisionFacts): the cell pictures are drawn on a worker, the
// canvases empty until they come. ShowWithCollision catches nothing: a
// failure reading an item reaches the caller. The dialog owns its counters;
// a count still running when it closes goes on and its result is dropped
// (the counters call back through a weak reference).
#pragma once

#include "fileops/copymove/CollisionQuestion.h"
#include "runtime/FolderItem.h"

#include <QtWidgets/QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace kavio {

class FileCounter;

class WinCopyMoveActionCollisionResolver : public QDialog {
    Q_OBJECT

public:
    explicit WinCopyMoveActionCollisionResolver(QWidget* parent = nullptr);
    ~WinCopyMoveActionCollisionResolver() override;

    // Fills the dialog for the pair and runs it modally until it is answered.
    void ShowWithCollision(const FolderItem& source, const FolderItem& destination, bool isCopy);
    void ShowWithCollision(const CollisionFacts& facts, bool isCopy);
    // The filling alone (ShowWithCollision's first part), for callers that
    // show the dialog themselves. The form with the items reads their facts
    // here.
    void Fill(const FolderItem& source, const FolderItem& destination, bool isCopy);
    void Fill(const CollisionFacts& facts, bool isCopy);
    // Whether both cell pictures have come.
    bool HasCellPictures() const { return picturesShown_ == 2; }

    bool AnsIsOk() const { return isSelectOk_; }
    // The tag of the selected row; empty when none is selected.
    QString AnsMethod() const;
    bool AnsIsApplyAll() const;

    // The size text of a byte count: "-" up to 1024 bytes, else "1.5KB",
    // "2.0MB", "1.1GB" ...
    static QString SizeText(int64_t bytes);

    // The controls, by their names.
    QLabel* LbMsg() const { return lbMsg_; }
    QComboBox* PMMethod() const { return pmMethod_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QCheckBox* CBApplyAll() const { return cbApplyAll_; }
    QLabel* Canvas1() const { return canvas1_; }
    QLabel* Canvas2() const { return canvas2_; }
    QLabel* LbSPath() const { return lbSPath_; }
    QLabel* LbSSize() const { return lbSSize_; }
    QLabel* LbSCDate() const { return lbSCDate_; }
    QLabel* LbSMDate() const { return lbSMDate_; }
    QLabel* LbDPath() const { return lbDPath_; }
    QLabel* LbDSize() const { return lbDSize_; }
    QLabel* LbDCDate() const { return lbDCDate_; }
    QLabel* LbDMDate() const { return lbDMDate_; }
    const std::shared_ptr<FileCounter>& CounterS() const { return counterS_; }
    const std::shared_ptr<FileCounter>& CounterD() const { return counterD_; }

    // The finish callback of both counters: refreshes the size label of each
    // counter that has finished.
    Q_INVOKABLE void OnFinishCountFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PushButton1_Action();
    void PushButton2_Action();
    void BuildControls();
    void FillPanel(const FolderItem& item, const FileStat& stat, QLabel* path, QLabel* size, QLabel* created,
                   QLabel* modified);
    void DrawCellPicturesLater(const FolderItem& source, const FolderItem& destination);
    std::shared_ptr<FileCounter> CountFolder(const FolderItem& folder, QLabel* size);
    void ShowCount(const std::shared_ptr<FileCounter>& counter, QLabel* size);

    bool isSelectOk_ = false;
    int picturesShown_ = 0;
    int filling_ = 0; // the pictures of an earlier filling are dropped
    std::shared_ptr<FileCounter> counterS_, counterD_;
    QLabel* lbMsg_ = nullptr;
    QComboBox* pmMethod_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QCheckBox* cbApplyAll_ = nullptr;
    QLabel *canvas1_ = nullptr, *canvas2_ = nullptr;
    QLabel *lbSPath_ = nullptr, *lbSSize_ = nullptr, *lbSCDate_ = nullptr, *lbSMDate_ = nullptr;
    QLabel *lbDPath_ = nullptr, *lbDSize_ = nullptr, *lbDCDate_ = nullptr, *lbDMDate_ = nullptr;
};

} // namespace kavio
