// WinDebugSandBox_CoreImage: the developer's bench of slide transitions
// ("CoreImage"). Two "select" buttons each choose a file, shown as a
// 100 × 100 thumbnail; "Change" makes the large slide view dissolve to the
// second file, then to the first, and so on by turns, whether or not the
// files were chosen (no file: a plain slide in the view's grey). With
// "SubFilter" checked a change dissolves through an animated crystallize
// filter (radius 1 at both ends, 50 at half time); unchecked, it drops it.
// The check box is read at each change only. A plain dissolve stays on the
// view from one change to the next; a checked change, and the first unchecked
// one after it, sets a new dissolve (the view may still be drawing a frame of
// the last one on its worker).
//
// Holding Alt while pressing "Change" closes the window (the slide view's
// own rule); the window goes after the press has returned.
//
// One window at a time (Shared); closing it releases both files and the view.
// Main thread only. Nothing is caught here: the view logs its own failures.
#pragma once

#include "model/KavioFile.h"
#include "runtime/Picture.h"

#include <QtWidgets/QWidget>
#include <memory>

class QCheckBox;
class QPushButton;

namespace kavio {

class KeyState;
class MivoSlideView;

class WinDebugSandBox_CoreImage : public QWidget {
    Q_OBJECT
public:
    // The open bench, or a new one (not shown yet: callers show it).
    static WinDebugSandBox_CoreImage* Shared();
    static WinDebugSandBox_CoreImage* Instance();

    WinDebugSandBox_CoreImage();
    ~WinDebugSandBox_CoreImage() override;

    // A canvas that draws its backdrop picture at its top left; nothing
    // without one.
    class Backdrop : public QWidget {
    public:
        using QWidget::QWidget;
        void SetBackdrop(Picture picture);
        const Picture& GetBackdrop() const { return backdrop_; }

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        Picture backdrop_;
    };

    // Where "Change" asks whether Alt is held (the system's key state unless
    // set).
    void SetKeyState(std::shared_ptr<const KeyState> keys);

    MivoSlideView* SView() const { return sView_; }
    Backdrop* KFView1() const { return kfView1_; }
    Backdrop* KFView2() const { return kfView2_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton2() const { return pushButton2_; }
    QPushButton* PushButton3() const { return pushButton3_; }
    QCheckBox* CBSubFilter() const { return cbSubFilter_; }
    const KavioFileRef& KF1() const { return kf1_; }
    const KavioFileRef& KF2() const { return kf2_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PushButton1_Action();
    void PushButton2_Action();
    void PushButton3_Action();
    // Chooses a file for one of the two thumbnails; a cancel changes nothing.
    void Choose(KavioFileRef& file, Backdrop* canvas);
    void PlaceControls();

    MivoSlideView* sView_ = nullptr;
    Backdrop* kfView1_ = nullptr;
    Backdrop* kfView2_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton2_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
    QCheckBox* cbSubFilter_ = nullptr;
    KavioFileRef kf1_;
    KavioFileRef kf2_;
    // Which file the next change shows: 0 the second, else the first.
    int imageIndex_ = 0;
};

} // namespace kavio
