// WinMivoSlideSetting: the modal dialog in which the user edits the default
// slideshow settings: manual or automatic advance and its interval, looping,
// full screen, the background colour, the transition and its length, with a
// live preview that plays the chosen transition between two sample pictures
// ("Data/sampleimg1.jpg" and "Data/sampleimg2.jpg" of the user's library,
// else of the shipped data).
//
// ShowSettingModal fills the controls from a settings object, runs the
// dialog, and writes the controls back into that object only after OK. The
// preview replays on every choice of a transition and at the release of a
// press on the transition-length slider (unless the press lasted more than
// 10 s); the interval, the colour and keyboard changes of the length replay
// nothing.
//
// One dialog per use: the caller destroys it after ShowSettingModal.
// Threads: main thread. Failures: nothing is caught; ShowSettingModal passes
// exceptions on to its caller.
#pragma once

#include "model/KavioFile.h"
#include "runtime/Clock.h"
#include "slideshow/MivoSlideshowSettings.h"

#include <QtWidgets/QDialog>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;

namespace kavio {

class ColorWell;
class MivoSlideView;

class WinMivoSlideSetting : public QDialog {
    Q_OBJECT

public:
    explicit WinMivoSlideSetting(QWidget* parent = nullptr);
    ~WinMivoSlideSetting() override;

    // False at once for nullptr. True after OK, with the values written back.
    bool ShowSettingModal(const MivoSlideshowSettingsRef& settings);
    // Replays the preview with the current choices (nothing without a chosen
    // transition).
    void UpdatePreview();

    // The controls, for tests and the window's own steps.
    QRadioButton* RBNext(int index) const;
    QSlider* SlInterval() const { return slInterval_; }
    QSlider* SlTransitionLen() const { return slTransitionLen_; }
    QLabel* STInterval() const { return stInterval_; }
    QLabel* STTransitionLen() const { return stTransitionLen_; }
    QCheckBox* CBRepeat() const { return cbRepeat_; }
    QCheckBox* CBFullScreen() const { return cbFullScreen_; }
    ColorWell* CWBackColor() const { return cwBackColor_; }
    QListWidget* LBTransition() const { return lbTransition_; }
    MivoSlideView* CanPreview() const { return canPreview_; }
    QPushButton* PushButton1() const { return pushButton1_; }
    QPushButton* PushButton3() const { return pushButton3_; }
    // The transition kept with a row (nullptr outside).
    ZbCoreImage::ZbCITransitionRef RowTransition(int row) const;

    // The seconds text of a slider value: whole tenths, no trailing zero.
    static QString SecondsText(int milliseconds);

    // Microseconds; for the 10 s rule of the length slider (tests).
    void SetClock(ClockFn clock) { clock_ = std::move(clock); }

    bool IsSelectedOK = false;
    KavioFileRef KFSampleImg1;
    KavioFileRef KFSampleImg2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void Event_Open();
    void SlInterval_ValueChanged();
    void SlTransitionLen_ValueChanged();
    void LBTransition_Change();
    void PushButton1_Action();
    void PushButton3_Action();

    QRadioButton* rbManual_ = nullptr;
    QRadioButton* rbAuto_ = nullptr;
    QButtonGroup* rbNext_ = nullptr;
    QSlider* slInterval_ = nullptr;
    QCheckBox* cbRepeat_ = nullptr;
    QLabel* stInterval_ = nullptr;
    ColorWell* cwBackColor_ = nullptr;
    QCheckBox* cbFullScreen_ = nullptr;
    QFrame* separator1_ = nullptr;
    QListWidget* lbTransition_ = nullptr;
    QLabel* stTransitionLen_ = nullptr;
    QSlider* slTransitionLen_ = nullptr;
    MivoSlideView* canPreview_ = nullptr;
    QPushButton* pushButton1_ = nullptr;
    QPushButton* pushButton3_ = nullptr;
    std::vector<ZbCoreImage::ZbCITransitionRef> rowTransitions_;
    ClockFn clock_ = SystemClock();
    double pressedAt_ = -1; // microseconds; -1 while no press is timed
};

} // namespace kavio
