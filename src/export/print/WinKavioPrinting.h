// WinKavioPrinting: the window in which the user sets up the printing of a
// list of picture files: a scaled preview of the first page, six layouts
// (pictures per page as columns x rows), turning, filling, tiling and a
// minimum print resolution. OK prints every picture of the list on the
// printer chosen in the print dialog, laid out by a PicturePagePrinter;
// files are opened by the bytes of their names. Files left out (not of a
// picture type, or that give no picture) are named afterwards with the
// reason, and can be gathered in a new pick-up list; the job is sent or
// dropped before that (a job with nothing drawn leaves no file behind).
//
// The window is not modal: several can be open, each with its own list and
// settings, none saved. While it is the active window the floating windows
// (the information window) fall back behind it, so none covers its buttons.
// The preview shows the paper of the shared printer setup with the page that
// is printed on it: at most one page's files, each a 512-pixel thumbnail
// placed, scaled and limited by the minimum resolution as the picture the
// print draws is. It is made again when a setting or the window's size
// changes, and when the shared setup changes (a page setup or a print made
// meanwhile). The thumbnails are read on a worker, once a file for the
// window's life: until those of the page have come, the page shows
// "Loading...".
//
// Main thread only; the window holds the list it was given (not a copy) and
// drops vanished files from it when printing. Print looks at the files and
// draws the pictures on workers, the window disabled meanwhile (the print
// dialog and the reports are the main thread's).
#pragma once

#include "core/lists/FList.h"
#include "runtime/Picture.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QSize>
#include <QtWidgets/QWidget>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class WinKavioPrinting : public QWidget {
public:
    static constexpr int kWidth = 457;
    static constexpr int kHeight = 362;

    explicit WinKavioPrinting(QWidget* parent = nullptr);
    ~WinKavioPrinting() override;

    void SetImgFileList(FListRef list) { imgFileList_ = std::move(list); }
    const FListRef& ImgFileList() const { return imgFileList_; }

    // Remakes the page preview from the list and the settings.
    void UpdatePreview();
    // Prints the list: 0 done (also when pictures failed), 1 print dialog
    // cancelled (or the window closed while the files were read), 100
    // nothing to print.
    int64_t Print();
    // A blank preview page with its light checkerboard; nil when none can be made.
    static Picture NewPreviewPicture(int64_t width, int64_t height);

    int64_t XCount = 1;
    int64_t YCount = 1;
    bool ShouldRemoveMargin = false;
    bool ShouldTurn = false;
    bool ShouldRepeat = false;
    int64_t MinResolution = 72;
    const Picture& PagePreviewImg() const { return pagePreviewImg_; }
    // Whether thumbnails the preview waits for are being read.
    bool IsPreviewLoading() const;

    // ---- controls
    QWidget* Canvas1() const { return canvas1_; }
    QLabel* StaticText1() const { return staticText1_; }
    QLabel* StaticText3() const { return staticText3_; }
    QCheckBox* CheckBox1() const { return checkBox1_; }
    QCheckBox* CheckBox2() const { return checkBox2_; }
    QLabel* StaticText4() const { return staticText4_; }
    QCheckBox* CheckBox3() const { return checkBox3_; }
    QLineEdit* EFMinRes() const { return efMinRes_; }
    QCheckBox* CheckBox4() const { return checkBox4_; }
    QComboBox* PopupMenu1() const { return popupMenu1_; }
    QPushButton* PushButton1() const { return pushButton1_; } // OK
    QPushButton* PushButton2() const { return pushButton2_; } // Cancel

    // ---- handlers
    void PopupMenu1_Change();
    void CheckBox1_Action();
    void CheckBox2_Action();
    void CheckBox3_Action();
    void CheckBox4_Action();
    void EFMinRes_TextChange();
    void EFMinRes_LostFocus();
    void PushButton1_Action();
    void PushButton2_Action();
    void Canvas1_Paint(QPainter& g);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct StandIn {
        Picture thumbnail;
        QSize printed; // the printed picture's pixels; invalid: the thumbnail's own
    };
    static StandIn StandInFor(const FolderItem& file);
    // Reads the stand-ins of the files not asked for yet on a worker; the
    // preview is made again when they have come.
    void LookForStandIns(const QList<FolderItem>& files);
    void StandInsCame(const QList<std::pair<QByteArray, StandIn>>& found);

    void CreateControls();
    void PopupMenu1_Open();
    void PlaceControls();
    void PickUp(const FList& failed);

    QWidget* canvas1_ = nullptr;
    QLabel* staticText1_ = nullptr;
    QLabel* staticText3_ = nullptr;
    QCheckBox* checkBox1_ = nullptr;
    QCheckBox* checkBox2_ = nullptr;
    QLabel* staticText4_ = nullptr;
    QCheckBox* checkBox3_ = nullptr;
    QLineEdit* efMinRes_ = nullptr;
    QCheckBox* checkBox4_ = nullptr;
    QComboBox* popupMenu1_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    // Pixels the right column is wider than the layout's, for captions
    // longer than the layout's own (other languages).
    int columnExtra_ = 0;

    FListRef imgFileList_;
    Picture pagePreviewImg_;
    // The stand-ins read so far by path, and the paths being read.
    QHash<QByteArray, StandIn> standIns_;
    QSet<QByteArray> looking_;
};

} // namespace kavio
