// WinHisSearch: the go-to-folder dialog as a movable application-modal
// dialog, for when there is no folder window. It searches the folder history
// only ("/" is a character like any other) and draws the selected folder's
// cell, as the thumbnail grid draws it, beside the list. The arrow keys move
// the selection and also reach the field; Tab moves the focus.
//
// Main thread only.
#pragma once

#include "search/HisSearchController.h"

#include <QtWidgets/QDialog>
#include <memory>

class QLabel;

namespace kavio {

class WinHisSearch : public QDialog {
    Q_OBJECT
public:
    explicit WinHisSearch(QWidget* parent = nullptr);
    ~WinHisSearch() override;

    HisSearchController& Controller() { return *controller_; }
    QLabel* StaticText1() const { return staticText1_; }
    QLineEdit* EditField1() const { return editField1_; }
    QTreeWidget* ListBox1() const { return listBox1_; }
    QLabel* Canvas1() const { return canvas1_; }
    QPushButton* PBOK() const { return pbOK_; }
    QPushButton* PBcan() const { return pbCan_; }
    QPushButton* PBBr() const { return pbBr_; }
    // How many times the preview was drawn.
    int PreviewDraws() const { return previewDraws_; }

    // Closing by the close box is Cancel.
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void DrawPreview(const FolderItem& item);

    QLabel* staticText1_;
    QLineEdit* editField1_;
    QTreeWidget* listBox1_;
    QLabel* canvas1_;
    QPushButton* pbOK_;
    QPushButton* pbCan_;
    QPushButton* pbBr_;
    AnchorSet anchors_;
    std::unique_ptr<HisSearchController> controller_;
    int previewDraws_ = 0;
};

} // namespace kavio
