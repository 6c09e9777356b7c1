// WinDebugSandBox_BallonWindow ("名称未設定"): "ShowBallon" asks for a
// folder and opens a preview balloon beside the button showing it, on the
// side of the button where most of the balloon lies on the main screen
// (right first). The balloon follows the button while the window moves; the
// next press closes it. A cancelled chooser leaves an unplaced, invisible
// balloon that the next press closes.
//
// A balloon hides itself 5 s after its last placement. One left behind by a
// closed bench is deleted once it has hidden (at once when it already has).
//
// One window at a time (Shared). The balloon maker can be replaced (tests:
// clock, screen area, preview maker). Main thread only.
#pragma once

#include "core/geometry/Coordinates.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>

class QPushButton;

namespace kavio {

class WinDebugSandBox_BallonWindow : public QWidget {
    Q_OBJECT
public:
    // Makes a hidden balloon; the default is a BallonViewer that places
    // itself on the main screen's available area (Screens::Main).
    using ViewerMaker = std::function<BallonViewer*()>;

    static WinDebugSandBox_BallonWindow* Shared();
    static WinDebugSandBox_BallonWindow* Instance();

    explicit WinDebugSandBox_BallonWindow(ViewerMaker maker = {});
    ~WinDebugSandBox_BallonWindow() override;

    QPushButton* PBSel() const { return pbSel_; }
    // The balloon attached to the button; null when none.
    BallonViewer* Viewer() const { return viewer_.data(); }
    // The available area of the main screen (Screens::Main): where the
    // bench's balloons are placed, whatever screen the button is on.
    static Coordinates::sRect MainScreenArea(const Coordinates::sRect& target);
    // The button's rectangle on the screen.
    Coordinates::sRect ButtonScreenRect() const;

    void PBSel_Action();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowButton();

    ViewerMaker maker_;
    QPushButton* pbSel_ = nullptr;
    QPointer<BallonViewer> viewer_;
};

} // namespace kavio
