// WinDebugSandBox_Picture: the picture-view bench ("名称未設定"). A picture
// chosen with "Open" (opened upright at full size) is shown in a MivoImgView
// that grows with the window; a horizontal and a vertical bar drive the
// view's offsets and follow its range, and a slider sets the zoom (5 to 300
// for 0.05 to 3.0). UpdateImgView brings the bars into step with the view:
// each bar is opened to the widest range, set to the view's offset, then
// given the view's range, whose clamping (signalled by the bar) is passed
// back to the view. A new picture keeps the zoom and offsets; a cancelled
// chooser or a file that is no picture changes nothing.
//
// One window at a time (Shared); closing it ends it. Main thread.
#pragma once

#include "devtools/testbench/PictureBenchSupport.h"

#include <QtWidgets/QWidget>

class QPushButton;
class QScrollBar;
class QSlider;

namespace kavio {

class MivoImgView;

class WinDebugSandBox_Picture : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_Picture* Shared();
    static WinDebugSandBox_Picture* Instance();

    WinDebugSandBox_Picture();

    MivoImgView* ImgView() const { return imgView_; }
    QScrollBar* SBX() const { return sbx_; }
    QScrollBar* SBY() const { return sby_; }
    QSlider* Slider1() const { return slider1_; }
    QPushButton* PushButton1() const { return pushButton1_; }

    void UpdateImgView();

protected:
    // One resize event stands for both resizing and resized.
    void resizeEvent(QResizeEvent* event) override;

private:
    void PushButton1_Action();
    void Slider1_ValueChanged(int value);
    void SBX_ValueChanged(int value);
    void SBY_ValueChanged(int value);

    PictureBench::Anchors anchors_{QSize(552, 462)};
    MivoImgView* imgView_ = nullptr;
    QScrollBar* sbx_ = nullptr;
    QScrollBar* sby_ = nullptr;
    QSlider* slider1_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
};

} // namespace kavio
