// WinPicEdit_Turn: the modal settings dialog of the edit that turns a picture
// by an angle. The user types the angle in degrees, chooses whether the
// canvas grows to hold the whole turned picture and picks the colour of the
// uncovered corners; a 200 × 190 preview shows a reduced copy of the picture
// turned with these settings, its edges marked by a red frame.
//
// Settings: the edit-settings table's own dictionary "TurnPictureWithRadian"
// ("R" degrees, "Resize", "BackC", "UserSelectedOK", "EditFunctionName"),
// taken when the dialog is made ("UserSelectedOK" set false in it at once)
// or, on first use, made with the defaults and stored at once. OK writes the
// controls into it and stores it; Cancel, Escape and the window's close box
// hide the dialog and store nothing. GetSettingDict answers a deep copy.
//
// The angle is the number at the start of the field's text, truncated toward
// zero and reduced modulo 360 with the sign kept (370 → 10, −45.9 → −45,
// "abc" → 0); a number beyond the 32-bit range is reduced the same way,
// never converted out of range.
//
// Preview: the picture reduced to fit the canvas (never below 1 pixel a side,
// enlarged when smaller), framed in red, made once per picture; each change
// of the angle, the check box or the colour turns only that copy. Setting
// the picture draws the first preview.
//
// Main thread only. Failures of the settings table or the pixel services
// reach the caller (the rotate edit's settings step).
#pragma once

#include "picture/edit/PicEditDialogs.h"
#include "runtime/Picture.h"
#include "runtime/Variant.h"

#include <QtCore/QSize>
#include <QtWidgets/QDialog>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kavio {

class ColorWell;
class DialogCanvas;

class WinPicEdit_Turn : public QDialog, public PicEditTurnDialog {
public:
    // The name of the dialog's settings in the edit-settings table.
    static QString SettingName() { return QStringLiteral("TurnPictureWithRadian"); }
    static constexpr int kCanvasWidth = 200;
    static constexpr int kCanvasHeight = 190;

    explicit WinPicEdit_Turn(QWidget* parent = nullptr);
    ~WinPicEdit_Turn() override;

    // ---- as the rotate edit drives it
    void SetParmPreviewPic(const Picture& picture) override;
    void ShowModal() override;
    DictionaryRef GetSettingDict() override;
    Picture GetPreviewOfResult() override { return previewOfResult_; }
    void Close() override;

    // Rebuilds the preview from the controls and repaints the canvas.
    void DrawPreview();

    // The angle in whole degrees, −359..359, for a field's text.
    static int ParseAngle(const QString& text);
    // The reduced picture's size for a picture in a canvas (each side at
    // least 1).
    static QSize ReducedSize(int64_t width, int64_t height, int canvasWidth, int canvasHeight);

    const Picture& ParmPreviewPic() const { return parmPreviewPic_; }
    Color BGColor() const { return bgColor_; }

    // ---- the controls
    DialogCanvas* Canvas1() const { return canvas_; }
    QLineEdit* EFAngle() const { return angle_; }
    ColorWell* CanBGColor() const { return well_; }
    QCheckBox* CBReSize() const { return resize_; }
    QPushButton* PushButton1() const { return ok_; }
    QPushButton* PushButton2() const { return cancel_; }

private:
    void CreateControls();
    void Event_Open();
    void PushButton1_Action();
    void CanBGColor_Change();
    void Canvas1_Paint(QPainter& g, int width, int height);
    // The reduced, framed copy of the preview picture (made on first use).
    const Picture& Reduced();

    Picture parmPreviewPic_;
    DictionaryRef settingDict_;
    Picture previewOfResult_;
    Color bgColor_;
    Picture reduced_;

    DialogCanvas* canvas_ = nullptr;
    QLabel* angleLabel_ = nullptr;
    QLineEdit* angle_ = nullptr;
    QLabel* wellLabel_ = nullptr;
    ColorWell* well_ = nullptr;
    QCheckBox* resize_ = nullptr;
    QFrame* separator_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kavio
