/*
 * Toggles one preview balloon from a single button. The balloon is a separate top-level window
 * that the bench tracks through a QPointer, which becomes null by itself if the balloon is deleted
 * elsewhere. Move and resize events pass through FollowButton, which places the balloon again from
 * the button's current screen rectangle. When the bench is destroyed first, the balloon's deletion
 * is either queued at once or left to a reaper object.
 */
#include "devtools/testbench/WinDebugSandBox_BallonWindow.h"

#include "core/geometry/ScreenSource.h"
#include "messages/MC.h"
#include "model/KavioFile.h"
#include "runtime/ImplicitInstance.h"
#include "runtime/SelectFolderDialog.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QEvent>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

// Deletes a balloon that nobody holds any more once it has hidden itself.
class OrphanBalloonReaper : public QObject {
public:
    // As a child of the balloon, the reaper is deleted along with it and needs no other owner.
    explicit OrphanBalloonReaper(QWidget* balloon) : QObject(balloon) { balloon->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Deletion is deferred because the balloon is still handling this very event; returning
        // false lets it finish its own hide processing.
        if (event->type() == QEvent::Hide && watched == parent()) watched->deleteLater();
        return false;
    }
};

BallonViewer* MakeBenchBalloon() {
    return new BallonViewer(nullptr, SystemClock(), &WinDebugSandBox_BallonWindow::MainScreenArea);
}

} // namespace

WinDebugSandBox_BallonWindow* WinDebugSandBox_BallonWindow::Shared() {
    return ImplicitInstance<WinDebugSandBox_BallonWindow>::Get();
}
WinDebugSandBox_BallonWindow* WinDebugSandBox_BallonWindow::Instance() {
    return ImplicitInstance<WinDebugSandBox_BallonWindow>::Open();
}

// An empty maker selects the default one, so maker_ can be called without a test.
WinDebugSandBox_BallonWindow::WinDebugSandBox_BallonWindow(ViewerMaker maker)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      maker_(maker ? std::move(maker) : ViewerMaker(&MakeBenchBalloon)) {
    setWindowTitle(MC::DefaultFileName());
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(324, 226);
    pbSel_ = new QPushButton(QStringLiteral("ShowBallon"), this);
    pbSel_->setGeometry(104, 102, 115, 21);
    pbSel_->setAutoDefault(false);
    connect(pbSel_, &QPushButton::clicked, this, &WinDebugSandBox_BallonWindow::PBSel_Action);
}

WinDebugSandBox_BallonWindow::~WinDebugSandBox_BallonWindow() {
    // The balloon is a window of its own and stays until its self-hide; it
    // is deleted then rather than left behind.
    if (BallonViewer* balloon = viewer_.data()) {
        // A balloon already hidden would send no further hide event for the reaper to catch, so
        // its deletion is queued directly.
        if (balloon->isVisible())
            new OrphanBalloonReaper(balloon);
        else
            balloon->deleteLater();
    }
}

Coordinates::sRect WinDebugSandBox_BallonWindow::MainScreenArea(const Coordinates::sRect&) {
    return Screens::Main().available;
}

// With the content area's corner at (200, 150), the button at (104, 102) gives the rectangle 304,
// 252, 115, 21.
Coordinates::sRect WinDebugSandBox_BallonWindow::ButtonScreenRect() const {
    // The window's position is that of its content area.
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    const QRect b = pbSel_->geometry();
    return Coordinates::sRect{origin.x() + b.x(), origin.y() + b.y(), b.width(), b.height()};
}

void WinDebugSandBox_BallonWindow::PBSel_Action() {
    // The test is for an attached balloon, not a visible one: while a self-hidden balloon still
    // exists, a press only removes it, and the following press asks for a folder.
    if (BallonViewer* balloon = viewer_.data()) {
        viewer_ = nullptr;
        balloon->close();
        balloon->deleteLater();
        return;
    }
    BallonViewer* balloon = maker_();
    balloon->SetDirection(3);
    SelectFolderDialog dialog;
    const FolderItem folder = dialog.ShowModal();
    // Attached only after the chooser has returned, so window moves during the dialog do not place
    // the new balloon.
    viewer_ = balloon;
    if (folder.IsNull()) return; // kept unplaced and hidden: the next press closes it
    balloon->SetPoint(ButtonScreenRect(), true);
    balloon->ShowPreview(KavioFile::New(folder));
}

// Without a balloon this does nothing and never touches the button, so resize events are harmless
// before the button exists.
void WinDebugSandBox_BallonWindow::FollowButton() {
    if (BallonViewer* balloon = viewer_.data()) balloon->SetPoint(ButtonScreenRect(), true);
}

void WinDebugSandBox_BallonWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    FollowButton();
}

void WinDebugSandBox_BallonWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FollowButton();
}

} // namespace kavio
