// MivoImgView: the picture view. Shows one picture at a chosen zoom, lets it
// be scrolled, and keeps a selection rectangle and two guide lines over it.
// Placed in dialogs and settings windows; the single-picture panel and the
// picture viewer's view subclass it.
//
// Model: the owner sets the picture, the zoom and the offsets, reads the
// selection and asks for repaints (Redraw); no model operation repaints by
// itself. The arithmetic lives in ImgViewGeometry and is reached here through
// Geometry(). Mouse: a press chooses a drag mode from the mode switches, the
// space bar, Ctrl (Command), Alt (Option; Shift stands for it in the zoom-out
// click and its cursor) and the place of the press; see MivoImgViewMouse.cpp.
// Painting: the picture from a zoomed copy made at device resolution, or
// scaled directly while the copy is refused; then the background, the dimmed
// surroundings of the selection, its size labels and the guides.
//
// Events: the owner answers MouseDown (taking a press) and InputValue (a
// typed selection size) through handlers it sets or a subclass overriding
// the hooks; the others are signals. Subclasses replace Redraw, UpdateCursor
// and DrawText, and may draw over everything in a slot of Paint.
//
// Collaborators: the live key state (SystemKeyState), the mouse
// (SystemMouseState; a press the view is handling counts as a button down
// too) and the backing scale factor (devicePixelRatioF) can be replaced for
// tests.
//
// Main thread only, except ImageShared and SelectionShared: any thread may
// call those two (a picture edit reads the picture and the selection on its
// worker); they answer copies taken under the lock that every store of the
// picture and the selection takes. Nothing throws out of paintEvent or SetImage: a copy
// that cannot be made is logged and painting goes on without it.
// SelectionImage and DisplayImage raise the picture factory's exception when
// their picture cannot be made. The view holds its picture and its copy by
// reference; a caller that set Image may go on using the picture.
#pragma once

#include "core/geometry/Coordinates.h"
#include "core/input/KeyState.h"
#include "core/input/MouseState.h"
#include "folderview/panels/imageview/ImgViewGeometry.h"
#include "runtime/Picture.h"

#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QPainter;

namespace kavio {

class MivoImgView : public QWidget {
    Q_OBJECT

public:
    using sRect = Coordinates::sRect;
    using sPoint = Coordinates::sPoint;

    // What the current press does; kept after the release until the next one.
    enum DragModes : int64_t {
        kDragNone = -1,
        kDragSelect = 0,
        kDragScroll = 1,
        kDragMove = 2,
        kDragZoomIn = 3,
        kDragZoomOut = 4,
        kDragSizeInput = 5,
    };

    // The cursors the view assigns; kNone leaves the standard pointer.
    enum class Cursor {
        kNone,
        kMagnifySmaller,
        kMagnifyLarger,
        kHandOpen,
        kHandClosed,
        kArrowNorthwestSoutheast,
        kArrowNortheastSouthwest,
        kArrowEastWest,
        kArrowNorthSouth,
        kFingerPointer,
        kStandardPointer,
    };

    // The largest zoomed copy, in device pixels; above it paints scale the
    // visible part of the picture instead.
    static constexpr int64_t kMaxCopyPixels = 64'000'000;

    explicit MivoImgView(QWidget* parent = nullptr);
    ~MivoImgView() override;

    // ---- collaborators
    void SetKeyState(std::shared_ptr<const KeyState> keys);
    void SetMouseState(std::shared_ptr<const MouseState> mouse);
    // Device pixels per view point; empty restores devicePixelRatioF().
    void SetBackingScaleSource(std::function<double()> source);
    double BackingScaleFactor() const;

    // Owner handlers of the two events that answer.
    void SetMouseDownHandler(std::function<bool(int64_t x, int64_t y)> handler);
    void SetInputValueHandler(std::function<int64_t(const QString& kind, int64_t value)> handler);

    // ---- public fields
    QColor BackgroundColor{0x80, 0x80, 0x80};
    QColor GuideColor{0xDD, 0xDD, 0xDD};
    int64_t GuideX = -1; // picture column of the vertical guide; -1 = none
    int64_t GuideY = -1; // picture row of the horizontal guide; -1 = none
    bool EnableModeSelect = true;
    bool EnableModeScroll = true;
    bool EnableModeZoom = true;

    // ---- picture, zoom, scroll
    const Picture& Image() const { return image_; }
    // Copies of the picture reference and the selection; any thread.
    Picture ImageShared() const;
    sRect SelectionShared() const;
    // Stores the picture (nil allowed) and makes the zoomed copy at once.
    // Zoom, offsets, selection and guides stay.
    void SetImage(Picture picture);
    // The same with a zoomed copy made elsewhere (on a worker, from the same
    // pixels): taken as the view's copy when it has the size the view would
    // make at its zoom and backing scale factor (CopySize), else the view
    // makes its own.
    void SetImage(Picture picture, const Picture& copy);
    // The size of the zoomed copy of a picture of `picture` pixels at zoom
    // `scale` on a display of `ratio` device pixels a point; empty when
    // there is to be none (above 2 device pixels a picture pixel, or above
    // kMaxCopyPixels). Any thread.
    static QSize CopySize(QSize picture, double scale, double ratio);
    double ResizeScale() const { return resizeScale_; }
    // Ignores a zoom that is not finite, not above 0, or the current one.
    // Otherwise drops the copy, scales the offsets by the zoom's ratio
    // (clamped to the new range) and raises ScaleChanged (not ScrollChanged).
    void SetResizeScale(double value);
    // The zoom times the backing scale factor: device pixels per picture pixel.
    double ResizeActualScale() const;
    int64_t ScrollX() const { return scrollX_; }
    int64_t ScrollY() const { return scrollY_; }
    // Clamp into the range; ScrollChanged when the offset changed.
    void SetScrollX(int64_t value);
    void SetScrollY(int64_t value);
    // Both offsets with one ScrollChanged.
    virtual void SetScrollXY(int64_t x, int64_t y);
    // Fits the picture into the view, never above `maximum`, centred; drops
    // the copy even when the zoom stays.
    virtual void SetScalAuto(double maximum);

    // ---- geometry (see ImgViewGeometry)
    ImgView::Geometry Geometry() const;
    virtual int64_t ScrollXMaximum() const;
    virtual int64_t ScrollYMaximum() const;
    virtual int64_t ScrollXMinimum() const;
    virtual int64_t ScrollYMinimum() const;
    virtual sRect ToSourceRect(const sRect& r) const;
    virtual sRect ToViewRect(const sRect& r) const;

    // ---- selection (picture pixels)
    virtual sRect Selection() const { return SelectionRect; }
    // Stored unchanged; SelChanged.
    virtual void SelectRect(const sRect& r);
    // With a picture: the whole picture and SelChanged; without: nothing.
    virtual void SelectAll();
    // (0, 0, 0, 0) and SelChanged, picture or not.
    virtual void SelectNone();
    // A new picture of the selected pixels (72 dpi, opaque white where the
    // selection leaves the picture), or nil without a picture or selection.
    virtual Picture SelectionImage();

    // ---- guides, repaint, cursor
    bool ShowGuideAlways() const { return showGuideAlways_; }
    // Off also removes both guides. Nothing is repainted.
    void SetShowGuideAlways(bool on);
    // Repaints the whole view later, without erasing it first.
    virtual void Redraw();
    // Sets the cursor for the current keys, buttons and pointer.
    virtual void UpdateCursor();
    Cursor CurrentCursor() const { return cursor_; }

    // ---- painting
    // One line of text at (x, y). hAlign: 1 centred on x, 2 ending at x, else
    // starting at x. vAlign: 1 top at y, 2 middle at y, 3 bottom at y, else
    // baseline at y. withBox: a black rounded box at 35 % behind it. Nothing
    // for an empty text.
    virtual void DrawText(QPainter* g, const QString& text, int64_t x, int64_t y, int64_t hAlign, int64_t vAlign,
                          bool withBox);
    // The part of the picture the view shows, at the picture's own pixel
    // size and resolution; nil when nothing of it is visible.
    virtual Picture DisplayImage();
    // The zoomed drawing copy, or nil (see kMaxCopyPixels).
    const Picture& ResizedImage() const { return resizedImage_; }

    // ---- handlers the widget events call; subclasses may replace them
    virtual bool Event_MouseDown(int64_t x, int64_t y);
    virtual void Event_MouseDrag(int64_t x, int64_t y);
    virtual void Event_MouseUp(int64_t x, int64_t y);
    virtual void Event_MouseMove(int64_t x, int64_t y);
    virtual void Event_Paint(QPainter& g);
    virtual void Event_Open();

    int64_t DragMode() const { return dragMode_; }

Q_SIGNALS:
    void SelChanged();
    // Last step of every paint, with the same painter.
    void Paint(QPainter& g);
    void MouseDrag(qint64 x, qint64 y);
    void MouseUp(qint64 x, qint64 y);
    void MouseMove(qint64 x, qint64 y);
    void ScaleChanged();
    void ScrollChanged();
    void Open();

protected:
    // The two events that answer: by default they ask the owner's handler
    // (no handler: False and 0).
    virtual bool MouseDown(int64_t x, int64_t y);
    virtual int64_t InputValue(const QString& kind, int64_t value);

    virtual sRect ImageArea() const;
    virtual sRect ImageSourceArea() const;
    virtual std::vector<sRect> BackgroundArea() const;
    virtual sRect ImageSourceRect() const;
    virtual sRect SelSizeArea(bool isWidth) const;
    // Moves the guides for a pointer position; true when a repaint is due.
    virtual bool UpdateGrid(int64_t x, int64_t y);
    // The whole picture scaled to the copy's size (smooth). A null image or
    // an exception counts as a failed copy.
    virtual QImage ScaleForCopy(const QImage& source, int width, int height) const;

    // The key states the mouse rules read: Command and Shift as reported
    // with the event being handled (the live state outside one), Option live.
    bool SpaceKey() const;
    bool CommandKey() const;
    bool OptionKey() const;
    bool ShiftKey() const;
    // A mouse button is down, or the view is handling a press.
    bool MouseButtonDown() const;
    // The pointer in view coordinates: the handled event's position, else
    // the mouse's.
    sPoint PointerInView() const;
    // Sets the cursor (nothing when it is the current one).
    void ApplyCursor(Cursor cursor);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

    // Stores the selection under the lock (its only writer besides SetImage's
    // picture); subclasses change the selection through it or SelectRect.
    void StoreSelection(const sRect& r);

    Picture image_;
    Picture resizedImage_;
    int64_t scrollX_ = 0;
    int64_t scrollY_ = 0;
    sRect SelectionRect;
    bool showGuideAlways_ = false;

private:
    void OnDrag(int64_t x, int64_t y);
    void CreateResiedImage();
    // Takes `copy` as the zoomed copy; false when its size is not the one
    // CreateResiedImage would make.
    bool AdoptResizedImage(const Picture& copy);
    void DropResizedImage();
    Cursor ChooseCursor(int64_t mx, int64_t my) const;
    int64_t ChooseDragMode(int64_t x, int64_t y) const;
    bool InSizeLabel(int64_t x, int64_t y) const;
    void PressSelect(int64_t x, int64_t y);
    void PressSizeInput(int64_t x, int64_t y);
    void ZoomStep(bool in);
    void DrawPicture(QPainter& g, const sRect& src, const sRect& dst);
    void DrawSelection(QPainter& g);
    void DrawGuides(QPainter& g);
    // Runs one widget event's handler with the event's modifiers and position.
    template <class Fn>
    void WithEvent(QMouseEvent* event, Fn&& fn);

    double resizeScale_ = 1.0;
    sPoint pDragStart_;
    bool selectionLockW_ = false;
    bool selectionLockH_ = false;
    int64_t dragMode_ = kDragNone;
    Cursor cursor_ = Cursor::kNone;
    double resizedRatio_ = 0; // backing scale factor the copy was made for

    std::shared_ptr<const KeyState> keys_;
    std::shared_ptr<const MouseState> mouse_;
    std::function<double()> backingScale_;
    std::function<bool(int64_t, int64_t)> mouseDownHandler_;
    std::function<int64_t(const QString&, int64_t)> inputValueHandler_;

    // The widget event being handled: its modifiers and position.
    bool inEvent_ = false;
    Qt::KeyboardModifiers eventModifiers_;
    sPoint eventPos_;
    bool pressActive_ = false; // between a left press and its release
    bool pressTaken_ = false;  // the press answered True: drags and release follow
    bool opened_ = false;
    // Guards image_ and SelectionRect against readers on other threads.
    mutable std::mutex sharedMutex_;
};

} // namespace kavio
