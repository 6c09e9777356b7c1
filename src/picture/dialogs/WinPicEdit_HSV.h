// WinPicEdit_HSV: the modal settings dialog of the colour-change edit. The
// user picks a mode, HSV (hue shifted by −50..50 hundredths of a turn,
// saturation and value 0..200 % of the picture's own) or RGB (−255..255
// added to each of red, green and blue), moves three sliders and sees the
// change on the small copy of the picture the edit hands over.
//
// Settings: the edit-settings table's own dictionary "ChangeColorHSV", keys
// in this order: "H", "S", "V", "R", "G", "B", "AnsExchangeType" ("HSV" or
// "RGB"), "UserSelectedOK", "EditFunctionName". Made with the defaults and
// stored at once on first use; otherwise taken (not copied) and
// "UserSelectedOK" set false in it when the dialog opens. Every slider move
// writes its key at once, so Cancel (and the close box) keep the values
// moved to, with "UserSelectedOK" false; OK sets it true and stores the
// dictionary. A stored entry missing the mode or a key of its mode opens
// with the defaults of what is missing. GetSettingDict answers a deep copy;
// IsUserAnserOk answers "UserSelectedOK".
//
// Switching the mode (or Reset) puts the sliders, their tags, their value
// texts and the mode's keys to that mode's defaults. The preview starts from
// the unchanged copy each time and is never shown enlarged.
//
// The texts are the dialog's own, in Japanese, in every language.
// Main thread only. Failures reach the caller (the edit's settings step).
#pragma once

#include "picture/edit/PicEditTask.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtWidgets/QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;

namespace kavio {

class MivoImgView;

class WinPicEdit_HSV : public QDialog, public PicEditSettingExecutable {
public:
    explicit WinPicEdit_HSV(QWidget* parent = nullptr);
    ~WinPicEdit_HSV() override;

    // ---- as the colour edit drives it
    bool IsUserAnserOk() override;
    QString SigName() override { return QStringLiteral("ChangeColorHSV"); }
    DictionaryRef GetSettingDict() override;
    // The owner is not used: the dialog is application-modal.
    void ShowWithPreviwPicture(const Picture& picture, QWidget* window) override;
    void CloseSetting() override;

    // ShowWithPreviwPicture's steps before the modal run: the settings
    // restored (or made), the picture taken, the first preview drawn.
    void Prepare(const Picture& picture);
    // "HSV" or "RGB" with that mode's defaults; any other text changes nothing.
    void SetExchangeType(const QString& mode);
    void DrawPreview();

    const Picture& ParmPreviewPic() const { return parmPreviewPic_; }
    const Picture& AttachedPreview() const { return attachedPreview_; }

    // ---- the controls
    MivoImgView* CanPreview() const { return preview_; }
    QComboBox* PopupMenu1() const { return mode_; }
    QSlider* SlH() const { return slH_; }
    QSlider* SlS() const { return slS_; }
    QSlider* SlV() const { return slV_; }
    QLabel* STTagH() const { return tagH_; }
    QLabel* STTagS() const { return tagS_; }
    QLabel* STTagV() const { return tagV_; }
    QLabel* STH() const { return stH_; }
    QLabel* STS() const { return stS_; }
    QLabel* STV() const { return stV_; }
    QPushButton* PushButton1() const { return ok_; }
    QPushButton* PushButton2() const { return cancel_; }
    QPushButton* PushButton3() const { return reset_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void Relayout();
    // A slider's move: its key of the current mode and its value text.
    void Slider_ValueChanged(int index);
    void PopupMenu1_Change();
    void PushButton1_Action();
    void PushButton3_Action();
    // Sets a slider from the program and runs its move handling once,
    // whether or not the value changed.
    void SetSlider(int index, int value);

    Picture parmPreviewPic_;
    DictionaryRef settingDict_;
    Picture attachedPreview_;

    MivoImgView* preview_ = nullptr;
    QWidget* previewFrame_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QComboBox* mode_ = nullptr;
    QSlider* slH_ = nullptr;
    QSlider* slS_ = nullptr;
    QSlider* slV_ = nullptr;
    int tagWidth_ = 0; // the slider captions' width, for the longest of them
    QLabel* tagH_ = nullptr;
    QLabel* tagS_ = nullptr;
    QLabel* tagV_ = nullptr;
    QLabel* stH_ = nullptr;
    QLabel* stS_ = nullptr;
    QLabel* stV_ = nullptr;
    QFrame* ticks_[3] = {};
    QFrame* rule_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace kavio
