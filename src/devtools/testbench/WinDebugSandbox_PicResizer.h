// WinDebugSandbox_PicResizer: the picture-resizer bench ("リサイズ"). "Open"
// opens a picture (upright, full size) as the source: its size goes into the
// source labels and the two fields, a preview fitted into the 131 × 103
// source canvas becomes that canvas's backdrop, and the result is made. The
// settings (resize method, clip method, unit: "px" is the resizer's pixel
// unit 1, "%" its percent unit 0; width and height read as numbers) take
// effect at "Update": the result labels show the canvas and image sizes the
// resizer computes, then the result, or a 500 × 355 "No Image" placeholder
// when the resizer refuses those sizes, is framed in grey and shown in the
// result view, whose zoom the slider sets (10 to 200 %).
//
// Choosing a unit converts the two fields between pixels and percent of the
// source size (rounded to whole numbers); before any picture it leaves them.
// An update before any picture does nothing; a cancelled chooser or a file
// that is no picture changes nothing.
//
// One window at a time (Shared); closing it ends it with its pictures.
// Main thread.
#pragma once

#include "devtools/testbench/PictureBenchSupport.h"
#include "picture/edit/PictureResizer.h"
#include "runtime/Picture.h"

#include <QtWidgets/QWidget>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kavio {

class MivoImgView;

class WinDebugSandbox_PicResizer : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandbox_PicResizer* Shared();
    static WinDebugSandbox_PicResizer* Instance();

    WinDebugSandbox_PicResizer();
    ~WinDebugSandbox_PicResizer() override;

    // The source, the result last shown, the resizer the settings go into.
    Picture OrgP;
    Picture ResP;
    std::unique_ptr<PictureResizer> Resizer;

    PictureBench::Canvas* CanSource() const { return canSource_; }
    // The source canvas's backdrop; nullptr when none.
    const Picture& SourceBackdrop() const { return sourceBackdrop_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QComboBox* PopResizeMethod() const { return popResizeMethod_; }
    QComboBox* PopClipMethod() const { return popClipMethod_; }
    QComboBox* PopUnit() const { return popUnit_; }
    QLineEdit* TFWidth() const { return tfWidth_; }
    QLineEdit* TFHeight() const { return tfHeight_; }
    QLabel* STSourceWidth() const { return stSourceWidth_; }
    QLabel* STSourceHeight() const { return stSourceHeight_; }
    QLabel* STResultWidth() const { return stResultWidth_; }
    QLabel* STResultHeight() const { return stResultHeight_; }
    MivoImgView* CanResult() const { return canResult_; }
    QSlider* Slider1() const { return slider1_; }

    void UpdateResize();

private:
    void Event_Open();
    void CreateControls();
    void PushButton1_Action();
    void PopUnit_Change(int index);
    void Slider1_ValueChanged(int value);

    PictureBench::Canvas* canSource_ = nullptr;
    Picture sourceBackdrop_;
    QPushButton* pushButton1_ = nullptr;
    QComboBox* popResizeMethod_ = nullptr;
    QComboBox* popClipMethod_ = nullptr;
    QComboBox* popUnit_ = nullptr;
    QLineEdit* tfWidth_ = nullptr;
    QLineEdit* tfHeight_ = nullptr;
    QLabel* stSourceWidth_ = nullptr;
    QLabel* stSourceHeight_ = nullptr;
    MivoImgView* canResult_ = nullptr;
    QLabel* stResultWidth_ = nullptr;
    QLabel* stResultHeight_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QSlider* slider1_ = nullptr;
};

} // namespace kavio
