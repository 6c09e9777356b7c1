// WinFilterCustom: the modal dialog of the custom filter edit. The user types
// integer weights into a 5 × 5 grid (the centre cell weighs the pixel
// itself), lets the divisor follow the sum of the cells or types it, picks a
// blend mode and an amount, and sees a 120 × 120 crop of the middle of the
// picture before and after. Filters are saved to and loaded from text files.
//
// The grid becomes a 3 × 3 filter unless a cell of the outer ring is not 0.
// Cells read the number their text starts with, truncated (1.9 → 1, "abc"
// → 0). Every cell change writes the sum of the cells into the weight
// field, whether or not the automatic weight is on (which only locks the
// field). The amount slider (1..100 %) reports when released.
//
// Settings: the edit-settings table's own dictionary "FilterCustom"
// ("EditFunctionName", "UserSelectedOK", "FilterString": PictureFilter's
// text form, empty before the first Apply), taken when the dialog is made
// ("UserSelectedOK" set false in it) or made and stored at once. Apply
// writes the filter and "UserSelectedOK" true; Cancel and the close box
// leave it false. A file loaded goes into "FilterString" at once, so it is
// shown next time even after Cancel. GetSettingDict answers a deep copy.
//
// Files: both choosers open in the library's "Filter" folder, every file
// shown. Save replaces the chosen file whole (a temporary file renamed over
// it) with the filter's text, no line end; Load reads at most
// PictureFilter::kMaxFileBytes of the chosen file. A chooser cancelled or a
// file that cannot be made or read does nothing more.
//
// The texts are the dialog's own, in Japanese, in every language. No button
// is the default: Return in a cell presses nothing. Main thread only.
#pragma once

#include "picture/edit/PicEditDialogs.h"
#include "picture/edit/PictureFilter.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtWidgets/QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kavio {

class DialogCanvas;

class WinFilterCustom : public QDialog, public PicEditFilterDialog {
public:
    static QString SettingName() { return QStringLiteral("FilterCustom"); }
    static constexpr int kCells = 25;
    static constexpr int kPreviewSide = 120;

    explicit WinFilterCustom(QWidget* parent = nullptr);
    ~WinFilterCustom() override;

    // ---- as the filter edit drives it
    void SetPreviewSource(const Picture& picture) override;
    void ShowModal() override;
    DictionaryRef GetSettingDict() override;
    Picture GetPreviewOfresult() override { return afterPreview_; }
    void Close() override;

    // A filter from the controls; nullptr while the program fills them.
    std::unique_ptr<PictureFilter> CreateFilter() const;
    // The after-preview from the before-preview and the controls.
    void CreatePreview();
    // The controls from the dictionary's "FilterString".
    void SetWindow();

    const Picture& ParamPreviewPic() const { return paramPreviewPic_; }
    int Mode() const { return mode_; }
    int Alpher() const { return alpher_; }

    // ---- the controls
    DialogCanvas* Canvas1() const { return before_; }
    DialogCanvas* Canvas2() const { return after_; }
    QLineEdit* EFCell(int index) const { return cells_[index]; }
    QLineEdit* EFWeight() const { return weight_; }
    QCheckBox* CheckBox1() const { return automatic_; }
    QComboBox* PopMode() const { return modes_; }
    QSlider* SlAlpher() const { return amount_; }
    QPushButton* PushButton1() const { return apply_; }
    QPushButton* PushButton2() const { return cancel_; }
    QPushButton* PushButton3() const { return save_; }
    QPushButton* PushButton4() const { return load_; }
    QPushButton* PushButton5() const { return clear_; }

private:
    void CreateControls();
    void Event_Open();
    void EFCell_TextChange();
    void EFWeight_TextChange();
    void CheckBox1_Action();
    void PopMode_Change();
    void SlAlpher_ValueChanged();
    void PushButton1_Action();
    void PushButton3_Action();
    void PushButton4_Action();
    void PushButton5_Action();

    Picture paramPreviewPic_;
    Picture afterPreview_;
    DictionaryRef settingDic_;
    int mode_ = 0;
    int alpher_ = 0;
    bool isNowSetting_ = false;

    DialogCanvas* before_ = nullptr;
    QLabel* arrow_ = nullptr;
    DialogCanvas* after_ = nullptr;
    QGroupBox* group_ = nullptr;
    QLineEdit* cells_[kCells] = {};
    QLabel* weightLabel_ = nullptr;
    QLineEdit* weight_ = nullptr;
    QCheckBox* automatic_ = nullptr;
    QPushButton* clear_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* modes_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QSlider* amount_ = nullptr;
    QFrame* separator_ = nullptr;
    QPushButton* load_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};

} // namespace kavio
