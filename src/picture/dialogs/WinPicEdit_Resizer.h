// WinPicEdit_Resizer: the modal settings dialog of the resize edit. The user
// gives either a maximum size in pixels (first tab) or a width and a height
// in pixels or percent of the source, optionally locked to the source's
// proportions, with a drawing method for other proportions (second tab); the
// source size, the resulting size and a live preview are shown.
//
// Settings: the edit-settings table's dictionary "PictureResizer" holds
// "Resizer" (the PictureResizer's archive), "TPSettingValue" (the tab) and
// "WindowPosition" (the window's bounds as the 32-byte little-endian raw
// form of a Coordinates::sRect). Opening restores the record, the tab and a
// place pulled onto the main screen's available area; OK stores the record
// (the tab and place follow when the edit asks for the settings); Cancel,
// Escape and a window manager's close store nothing. The answer is
// IsUserAnserOk; GetSettingDict answers a deep copy.
//
// Edit rules: the size fields react only while they hold the keyboard focus
// (the program's own writes into the partner field or during the unit
// switch do not); values are clamped to 0..10000 px or 0..400 %, the
// maximum size to 0..10000 always; the lock keeps the source's proportions.
// Sizes outside 1..32767 are shown in red and disable OK.
//
// Preview: drawn at the size it is shown (the result fitted into the view,
// never above 100 %, times 0.75 when it would fill more than three quarters
// of the view's width or height) from a reduced copy of the source made once
// per opening, so no keystroke makes a picture of the result's full size.
//
// Main thread only. Nothing is caught here: failures reach the caller.
#pragma once

#include "picture/edit/PicEditTask.h"
#include "picture/edit/PictureResizer.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtWidgets/QDialog>
#include <cstdint>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace kavio {

class DialogCanvas;
class MivoImgView;

class WinPicEdit_Resizer : public QDialog, public PicEditSettingExecutable {
public:
    static constexpr int kMinWidth = 640;
    static constexpr int kMinHeight = 380;

    explicit WinPicEdit_Resizer(QWidget* parent = nullptr);
    ~WinPicEdit_Resizer() override;

    // ---- as the resize edit drives it
    bool IsUserAnserOk() override { return isAnsOk_; }
    QString SigName() override { return QStringLiteral("PictureResizer"); }
    DictionaryRef GetSettingDict() override;
    void ShowWithPreviwPicture(const Picture& picture, QWidget* window) override;
    void CloseSetting() override;

    // ---- the settings side
    // Reads the controls into the record and refreshes labels, colours, OK
    // and the preview; nothing without a source, or while it runs.
    void UpdateSetting();
    // The size fields and source labels from the source; chooses the tab.
    void ResetSetting();
    // The one-time set-up from the settings table.
    void Init();
    // ShowWithPreviwPicture's steps before the modal run: the set-up, the
    // source, its reduced copy for the preview, ResetSetting, UpdateSetting.
    void Prepare(const Picture& picture);
    static bool IsValidSize(int64_t n) { return n >= 1 && n <= 32767; }

    const PictureResizer& Rs() const { return *rs_; }
    const Picture& SourceImg() const { return sourceImg_; }
    // The preview's zoom against the result's full size (the scale label's).
    double PreviewScale() const { return previewScale_; }

    // ---- the controls
    MivoImgView* IVPreview() const { return preview_; }
    QPushButton* PBOK() const { return ok_; }
    QPushButton* PushButton2() const { return cancel_; }
    QTabWidget* TPSetting() const { return tabs_; }
    QComboBox* CmSizeMaxSel() const { return presets_; }
    QLineEdit* CmSizeMax() const { return maxSize_; }
    QComboBox* PopUnit() const { return unit_; }
    QLineEdit* TFWidth() const { return width_; }
    QLineEdit* TFHeight() const { return height_; }
    QLabel* StaticText9() const { return optionCaption_; }
    QToolButton* DTOption() const { return triangle_; }
    QStackedWidget* PPOption() const { return options_; }
    QRadioButton* RBScaleMethod(int index) const;
    QCheckBox* CBClipTrim() const { return trim_; }
    QCheckBox* CBClipExtend() const { return extend_; }
    DialogCanvas* CanLock() const { return lockBracket_; }
    QToolButton* BBLock() const { return lock_; }
    QLabel* STSourceWidth() const { return sourceWidth_; }
    QLabel* STSourceHeight() const { return sourceHeight_; }
    QLabel* STResizedWidth() const { return resizedWidth_; }
    QLabel* STResizedHeight() const { return resizedHeight_; }
    QLabel* STPreviewScale() const { return previewScaleLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    QWidget* CreateMaxSizePage();
    QWidget* CreateSizePage();
    void Relayout();
    void SizeField_TextChange(QLineEdit* field, QLineEdit* partner, bool isWidth);
    void CmSizeMax_TextChange();
    void CmSizeMaxSel_Change();
    void PopUnit_Change();
    void BBLock_Action();
    void DTOption_Action();
    void TPSetting_Change();
    void PBOK_Action();
    void Cancel();
    void DrawPreview(const Coordinates::sSize& canvas, const Coordinates::sSize& image);
    void PaintResultFrame(QPainter& g);
    // Width over height of the source.
    double Ratio() const;

    Picture sourceImg_;
    Picture reducedImg_; // the source reduced once per opening, for the preview
    std::optional<PictureResizer> rs_;
    bool isUpdating_ = false;
    DictionaryRef settingDict_;
    bool isAnsOk_ = false;
    double previewScale_ = 1.0;
    Coordinates::sSize shownResult_; // the result size the preview stands for

    MivoImgView* preview_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QComboBox* presets_ = nullptr;
    QLineEdit* maxSize_ = nullptr;
    QComboBox* unit_ = nullptr;
    QLineEdit* width_ = nullptr;
    QLineEdit* height_ = nullptr;
    QLabel* optionCaption_ = nullptr;
    QToolButton* triangle_ = nullptr;
    QStackedWidget* options_ = nullptr;
    QButtonGroup* methods_ = nullptr;
    QCheckBox* trim_ = nullptr;
    QCheckBox* extend_ = nullptr;
    DialogCanvas* lockBracket_ = nullptr;
    QToolButton* lock_ = nullptr;
    QLabel* headingAfter_ = nullptr;
    QLabel* headingOriginal_ = nullptr;
    QLabel* sourceWidthCaption_ = nullptr;
    QLabel* sourceHeightCaption_ = nullptr;
    QLabel* sourceWidth_ = nullptr;
    QLabel* sourceHeight_ = nullptr;
    QLabel* resizedWidthCaption_ = nullptr;
    QLabel* resizedHeightCaption_ = nullptr;
    QLabel* resizedWidth_ = nullptr;
    QLabel* resizedHeight_ = nullptr;
    QLabel* previewScaleLabel_ = nullptr;
    QImage lockBracketImage_;
};

} // namespace kavio
