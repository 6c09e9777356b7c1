// WinDebugSandBox_OpenPicture: the open-picture bench ("名称未設定"). Its two
// buttons open a chosen file as a picture, "CoreGraphics" through the
// full-size decoder (upright by its orientation) and "Quicklook" through the
// thumbnailer's rendering at the file's pixel size. The open call alone is
// timed on the microsecond clock; a message box shows the time ("12.5ms"),
// and once it is closed the picture is shown fitted in the view (never
// enlarged beyond 100 %, centred). A file that gives no picture shows the
// failure message ("ファイルの展開に失敗しました") and leaves the view as it
// was; a cancelled chooser does nothing.
//
// One window at a time (Shared); closing it ends it. The clock can be
// replaced (tests). What an open call raises goes to the application's
// handling of unhandled exceptions. Main thread.
#pragma once

#include "devtools/testbench/PictureBenchSupport.h"
#include "runtime/Clock.h"

#include <QtWidgets/QWidget>

class QPushButton;

namespace kavio {

class MivoImgView;

class WinDebugSandBox_OpenPicture : public QWidget {
    Q_OBJECT
public:
    static WinDebugSandBox_OpenPicture* Shared();
    static WinDebugSandBox_OpenPicture* Instance();

    WinDebugSandBox_OpenPicture();

    MivoImgView* View() const { return view_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }

    // The microsecond clock the open calls are timed on; empty: the system's.
    void SetClock(ClockFn clock);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OpenWith(bool quickLook);

    PictureBench::Anchors anchors_{QSize(600, 400)};
    MivoImgView* view_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    ClockFn clock_ = SystemClock();
};

} // namespace kavio
