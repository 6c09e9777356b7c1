/*
 * Each button press toggles the recorder, whose Action signal then asks the canvas to repaint; the
 * canvas lets the recorder draw itself at the canvas's current size. The window holds neither
 * samples nor a running flag of its own, so the recorder is the single source for both. Resizing
 * changes only widths, worked out from the design layout.
 */
#include "devtools/WinDebugSandBox_CheckUIBlocking.h"

#include "runtime/ImplicitInstance.h"

#include <QtGui/QPainter>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// The plot: the recorder's ring over the canvas's erased background.
class UICheckerCanvas : public QWidget {
public:
    UICheckerCanvas(UIBlockingRecorder* recorder, QWidget* parent) : QWidget(parent), recorder_(recorder) {
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        recorder_->Plot(&g, width(), height());
    }

private:
    UIBlockingRecorder* recorder_;
};

// Layout: the canvas and the button keep their left edges and their
// distances to the window's right edge.
constexpr int kUICheckerWidth = 361;
constexpr int kUICheckerHeight = 164;
constexpr QRect kUICheckerCanvasRect(11, 12, 339, 100);
constexpr QRect kUICheckerButtonRect(270, 124, 80, 20);

} // namespace

WinDebugSandBox_CheckUIBlocking* WinDebugSandBox_CheckUIBlocking::Shared() {
    return ImplicitInstance<WinDebugSandBox_CheckUIBlocking>::Get();
}
WinDebugSandBox_CheckUIBlocking* WinDebugSandBox_CheckUIBlocking::Instance() {
    return ImplicitInstance<WinDebugSandBox_CheckUIBlocking>::Open();
}

WinDebugSandBox_CheckUIBlocking::WinDebugSandBox_CheckUIBlocking(ClockFn clock)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("UIChecker"));
    setMinimumSize(350, kUICheckerHeight);
    // The same minimum and maximum height lets the user change only the width, which is why
    // resizeEvent handles no vertical growth.
    setMaximumSize(32000, kUICheckerHeight);
    resize(kUICheckerWidth, kUICheckerHeight);

    // Made before the canvas, which keeps a plain pointer to it and uses it unchecked on every
    // paint.
    uiRec_ = new UIBlockingRecorder(this, std::move(clock));
    uiRec_->setInterval(1000);
    canvas1_ = new UICheckerCanvas(uiRec_, this);
    canvas1_->setGeometry(kUICheckerCanvasRect);
    pushButton1_ = new QPushButton(QStringLiteral("Start"), this);
    pushButton1_->setGeometry(kUICheckerButtonRect);
    pushButton1_->setAutoDefault(false);

    connect(uiRec_, &UIBlockingRecorder::Action, canvas1_, [this] { canvas1_->update(); });
    connect(pushButton1_, &QPushButton::clicked, this, &WinDebugSandBox_CheckUIBlocking::PushButton1_Action);
}

void WinDebugSandBox_CheckUIBlocking::PushButton1_Action() {
    // The recorder's state decides, not the caption, so the caption is set afresh on both paths.
    if (uiRec_->isActive()) {
        pushButton1_->setText(QStringLiteral("Start"));
        uiRec_->Stop();
    } else {
        pushButton1_->setText(QStringLiteral("Stop"));
        uiRec_->Start(kPeriodMs, kCount);
    }
}

void WinDebugSandBox_CheckUIBlocking::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Growth is measured from the design width, so repeated resizing adds up no error. At 461
    // points it is 100: the canvas becomes 439 wide and the button 180. At the minimum of 350 it
    // is -11, giving 328 and 69.
    const int grow = width() - kUICheckerWidth;
    canvas1_->setGeometry(kUICheckerCanvasRect.adjusted(0, 0, grow, 0));
    pushButton1_->setGeometry(kUICheckerButtonRect.adjusted(0, 0, grow, 0));
}

} // namespace kavio
