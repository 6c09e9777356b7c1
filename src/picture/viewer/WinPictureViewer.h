// WinPictureViewer: the picture window: a tool bar strip (zoom slider and
// percentage label), a tab bar with one tab per open picture, and the
// picture view with two scroll bars. It keeps no state of its own: every
// refresh applies the window status (PictureWindowStatus) to the controls,
// one way, in the order member positions, tab bar, picture view, scroll
// bars, zoom slider. Every control property is compared before it is set,
// so an unchanged status causes no repaint and no control event; the
// control events a refresh does cause arrive while IsUpdating is true.
//
// The refresh changes the status in one place: a tab whose zoom is not set
// yet (0 or less) gets the zoom that fits its picture into the view, at
// most 100 %.
//
// Controls, in creation order, on the contents below the menu bar (design
// rectangles left, top, width, height):
//   MTab      PictureViewerTabBar  0, 43, 600, 36  (moved to the status's tab-bar rectangle)
//   MView     MivoImgViewEdit      0, 78, 600, 422 (moved to the status's panel rectangle)
//   SBX, SBY  DefaultScrollBar     along MView's bottom and right edges, hidden
//   MToolBar  canvas               0, 0, 600, 43   (moved to the status's tool-bar rectangle)
//   MScale    AdjustableSlider     14, 8, 151, 23 in MToolBar; 10 .. 400, 100
//   LbScale   label                14, 29, 151, 14 in MToolBar; "0"
// A rectangle narrower or lower than 1 hides its control.
//
// Pictures in memory: a tab that is left has the view drawn into its
// thumbnail (the tab's icon) and its picture released (read back when the
// tab is shown again).
//
// What the user does goes into the status, followed by the facade's redraw:
// a tab chosen, moved, closed or dragged out (its whole history moves to the
// window it is dropped on, or to a new one); left and right arrows step
// through the tabs, wrapping round; the view's selection and zoom, the
// scroll bars and the zoom slider write their values (never while a status
// is applied); a click on the percentage asks for a zoom in percent, a click
// on the view's selection-size readout opens the selection-size dialog. The
// scroll bars show while the pointer is within twice their thickness of the
// view's right or bottom edge, and only those with room to scroll.
//
// Closing: a window of two tabs or more asks first whether to close them
// all (telling whether a tab is edited); an edited tab asks whether to save
// it. "保存" closes the tab only once its picture is written: the question
// waits for the queued save (events served meanwhile); a failed write keeps
// the tab with its edits.
//
// Main thread only. The refresh catches nothing: an error ends it and
// reaches the facade's redraw, which logs it.
#pragma once

#include "picture/viewer/PictureViewerBaseWindow.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QStringList>

class QLabel;
class QPainter;

namespace kavio {

class AdjustableSlider;
class DefaultScrollBar;
class MivoImgViewEdit;
class MivoTabBar;
class MivoTabItem;
class PictureViewerTabBar;

class WinPictureViewer : public PictureViewerBaseWindow {
    Q_OBJECT

public:
    explicit WinPictureViewer(QWidget* parent = nullptr);
    ~WinPictureViewer() override;

    PictureViewerTabBar* MTab() const { return mTab_; }
    MivoImgViewEdit* MView() const { return mView_; }
    DefaultScrollBar* SBX() const { return sbx_; }
    DefaultScrollBar* SBY() const { return sby_; }
    QWidget* MToolBar() const { return mToolBar_; }
    AdjustableSlider* MScale() const { return mScale_; }
    QLabel* LbScale() const { return lbScale_; }

    // Makes the control match the rectangle (see above); true when its
    // place, size or visibility changed.
    static bool SetControlRect(QWidget* control, const Coordinates::sRect& rect);
    // The info line under a large tab's title: the tab's own message, else
    // the selection's size ("選択:120*80"), else the picture's size, with
    // the zoom once it is set ("640*480@50%"). A picture not read yet gives
    // its size from the file's header.
    QString MakeStatusInfoText(const PictureViewerStatusRef& tab) const;
    // Paints what the view shows into g: its background colour, and its
    // picture fitted, centred and never above 100 %.
    void DrawThumbnail(QPainter& g, QSize size) const;
    // What the view says over the current tab's picture: why it shows none,
    // or only part of one (PictureViewerStatus::ReadFaultText), in white,
    // centred where the picture would be, or in a dark band along the top
    // over a picture shown in part. Empty for a picture read whole.
    const QString& Notice() const { return notice_; }

    // The slider's mapping: the left half of its range covers 0.1 .. 1.0,
    // the right half 1.0 .. 4.0 (for 10 .. 400); positions truncate.
    double MScale_ValueToAdjustedValue(int position) const;
    int MScale_AdjustedValueToValue(double factor) const;

    // Binds the menu commands of the window base to the bar's item names
    // (done when the window is made). One handler per name; the Picture
    // menu's edits, saving, printing and information join this table.
    void AddMenuHandlers();
    // The names bound, in binding order.
    static QStringList MenuHandlerNames();

    // ---- user events (public for the tests that drive them)
    // A key reaching the window; true = handled (every key while the window
    // has a facade). Left and right arrows switch tabs cyclically.
    bool Event_KeyDown(int key);
    // A tab dropped on another picture window's bar moves there; dropped
    // elsewhere it opens a new window where it was dropped (TornOffPlace).
    void MTab_TabTearoff(MivoTabItem* item, int index, MivoTabBar* target, int targetIndex);
    void MTab_TabDragStarted(MivoTabItem* item);
    void MView_MouseMove(int64_t x, int64_t y);
    void MView_MouseExit();
    int64_t MView_InputValue(const QString& name, int64_t value);
    void MScale_ValueChanged();
    bool LbScale_MouseDown();

protected:
    void Event_ViewerStatusChanged(const PictureWindowStatusRef& status) override;
    void Event_CurrentStackSwitched(const ItemStatusStackRef& oldStack) override;
    MivoImgViewEdit* Event_RequestViewEditor() override { return mView_; }
    bool Event_ViewerCancelCloseAllTabs() override;
    bool Event_ViewerCancelCloseTab(const ItemStatusStackRef& stack) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Layout();
    void CreateControls();
    // Binds the view's, the scroll bars' and the zoom control's events.
    void ConnectUserEvents();

    // ---- refresh steps
    void MBeforeUpdateMemberPos(const PictureWindowStatusRef& status, bool& toolBarMoved, bool& tabBarMoved,
                                bool& panelMoved);
    void MUpdateTab(const PictureWindowStatusRef& status);
    void MUpdatePanel(const PictureViewerStatusRef& tab, const PictureWindowStatusRef& status);
    // A large picture not read yet goes to the workers
    // (PictureViewerStatus::StartReading) with the size of the view's copy
    // at the zoom that fits; first of all, so that its decode starts before
    // anything else of the refresh. A picture released since it was read
    // comes back into memory there too.
    void MStartReading(const PictureViewerStatusRef& tab);
    // While the tab's picture is read: its zoomed copy as far as it has come
    // (or nothing) where the picture will be, swapped for the picture in
    // the same place once read. False when the picture itself is to be
    // shown.
    bool MUpdateWhileReading(const PictureViewerStatusRef& tab, const PictureWindowStatusRef& status);
    // The zoom that fits the tab's picture in the view while it is read; 0
    // when it is not read in the background.
    double ReadingZoom(const PictureViewerStatusRef& tab) const;
    void MUpdateScroll(const PictureViewerStatusRef& tab);
    void MUpdateScaleSlider(const PictureViewerStatusRef& tab);
    // The tab being left: its thumbnail drawn from the view, its picture released.
    void TabSelectChanged(const ItemStatusStackRef& stack);
    void DrawThumbnailInto(const Picture& thumbnail) const;
    // Takes the tab's notice; true when it changed.
    bool MUpdateNotice(const QString& notice);
    // Draws the notice over the view (a slot of its Paint).
    void DrawNotice(QPainter& g) const;

    // ---- control events
    void MTab_TabChanged(MivoTabItem* previous, MivoTabItem* current);
    void MTab_TabRemoved(MivoTabItem* item);
    bool MTab_TabRemoving(MivoTabItem* item);
    void MTab_TabReordered(MivoTabItem* item, int from, int to);
    void MView_SelChanged();
    void MView_ScaleChanged();
    void SBX_ValueChanged();
    void SBY_ValueChanged();

    PictureViewerTabBar* mTab_ = nullptr;
    MivoImgViewEdit* mView_ = nullptr;
    DefaultScrollBar* sbx_ = nullptr;
    DefaultScrollBar* sby_ = nullptr;
    QWidget* mToolBar_ = nullptr;
    AdjustableSlider* mScale_ = nullptr;
    QLabel* lbScale_ = nullptr;
    // A tab question waits for its save (events are served meanwhile).
    bool waitingForSave_ = false;
    QString notice_;
};

} // namespace kavio
