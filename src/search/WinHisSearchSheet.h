// WinHisSearchSheet: the go-to-folder dialog as a sheet on a folder window
// (window-modal). Typed text holding a "/" is completed as a path, from
// BaseDir for a relative one; other text searches the folder history. The
// selected folder is previewed in a balloon beside its row, which never
// takes the keyboard focus; the balloon closes when the selection empties
// and with the sheet. Tab completes the selected row's path.
//
// Main thread only.
#pragma once

#include "search/HisSearchController.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <memory>

class QLabel;

namespace kavio {

class WinHisSearchSheet : public QDialog {
    Q_OBJECT
public:
    explicit WinHisSearchSheet(QWidget* parent);
    ~WinHisSearchSheet() override;

    HisSearchController& Controller() { return *controller_; }
    QLineEdit* EditField1() const { return editField1_; }
    QTreeWidget* ListBox1() const { return listBox1_; }
    QWidget* Canvas1() const { return canvas1_; }
    QPushButton* PBOK() const { return pbOK_; }
    QPushButton* PBcan() const { return pbCan_; }
    QPushButton* PBBr() const { return pbBr_; }
    // The preview balloon; nullptr while none is shown.
    BallonViewer* PreviewBallon() const { return previewBallon_; }

    // Closes the preview balloon.
    void Event_Close();
    // Closing by the close box is Cancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowBalloon(const FolderItem& item, QTreeWidgetItem* row);

    QLineEdit* editField1_;
    QTreeWidget* listBox1_;
    QWidget* canvas1_;
    QPushButton* pbOK_;
    QPushButton* pbCan_;
    QPushButton* pbBr_;
    AnchorSet anchors_;
    std::unique_ptr<HisSearchController> controller_;
    QPointer<BallonViewer> previewBallon_;
};

} // namespace kavio
