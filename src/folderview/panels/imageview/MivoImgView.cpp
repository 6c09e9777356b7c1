/*
 * Holds the state of a picture view: the picture, its zoom, the scroll offsets and the selection
 * in picture pixels. Each geometric question builds a fresh ImgView::Geometry from that state and
 * forwards to it, so answers follow the latest values. Scroll setters clamp to the range that the
 * current picture, view size and zoom allow, and signal only a real change. The picture and the
 * selection are written under one mutex, which the shared getters also take. A change of zoom
 * discards the resized copy of the picture.
 */
#include "folderview/panels/imageview/MivoImgView.h"

#include "core/util/Helpers.h"
#include "picture/edit/MPicMng.h"

#include <QtGui/QPainter>
#include <cmath>

namespace kavio {

MivoImgView::MivoImgView(QWidget* parent)
    : QWidget(parent), keys_(SystemKeyState()), mouse_(SystemMouseState()) {
    // Without tracking Qt sends move events only while a button is down.
    setMouseTracking(true);
    // Every paint covers the whole view: nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

MivoImgView::~MivoImgView() = default;

// Null puts the system's state back, so a replaced source can be undone; SetMouseState works the
// same way.
void MivoImgView::SetKeyState(std::shared_ptr<const KeyState> keys) {
    keys_ = keys ? std::move(keys) : SystemKeyState();
}

void MivoImgView::SetMouseState(std::shared_ptr<const MouseState> mouse) {
    mouse_ = mouse ? std::move(mouse) : SystemMouseState();
}

void MivoImgView::SetBackingScaleSource(std::function<double()> source) { backingScale_ = std::move(source); }

double MivoImgView::BackingScaleFactor() const {
    const double ratio = backingScale_ ? backingScale_() : devicePixelRatioF();
    // A source answering nonsense must not reach the copy's size.
    return std::isfinite(ratio) && ratio > 0 ? ratio : 1.0;
}

void MivoImgView::SetMouseDownHandler(std::function<bool(int64_t, int64_t)> handler) {
    mouseDownHandler_ = std::move(handler);
}

void MivoImgView::SetInputValueHandler(std::function<int64_t(const QString&, int64_t)> handler) {
    inputValueHandler_ = std::move(handler);
}

// Without a handler the answer is false, and InputValue likewise answers 0.
bool MivoImgView::MouseDown(int64_t x, int64_t y) { return mouseDownHandler_ ? mouseDownHandler_(x, y) : false; }

int64_t MivoImgView::InputValue(const QString& kind, int64_t value) {
    return inputValueHandler_ ? inputValueHandler_(kind, value) : 0;
}

// ---------------------------------------------------------------- picture, zoom, scroll

void MivoImgView::SetImage(Picture picture) { SetImage(std::move(picture), nullptr); }

void MivoImgView::SetImage(Picture picture, const Picture& copy) {
    {
        // The lock covers the assignment only and is released before the resized copy is adopted
        // or made, so a caller of ImageShared does not wait for that work.
        std::lock_guard lock(sharedMutex_);
        image_ = std::move(picture);
    }
    // The caller's ready copy is tried first; a new one is made only when it is not adopted.
    if (!AdoptResizedImage(copy)) CreateResiedImage();
}

void MivoImgView::SetResizeScale(double value) {
    if (!std::isfinite(value) || value <= 0 || value == resizeScale_) return;
    const double ratio = value / resizeScale_;
    // Stored before the clamping below, because the scroll limits are computed from resizeScale_;
    // the ratio above needed the old value.
    resizeScale_ = value;
    DropResizedImage();
    scrollX_ = Math::BetweenInt(ImgView::Trunc(double(scrollX_) * ratio), ScrollXMinimum(), ScrollXMaximum());
    scrollY_ = Math::BetweenInt(ImgView::Trunc(double(scrollY_) * ratio), ScrollYMinimum(), ScrollYMaximum());
    Q_EMIT ScaleChanged();
}

// Screen pixels per picture pixel: zoom 0.5 on a screen of ratio 2 gives 1.
double MivoImgView::ResizeActualScale() const { return resizeScale_ * BackingScaleFactor(); }

void MivoImgView::SetScrollX(int64_t value) {
    const int64_t v = Math::Between(value, ScrollXMinimum(), ScrollXMaximum());
    if (v == scrollX_) return;
    scrollX_ = v;
    Q_EMIT ScrollChanged();
}

void MivoImgView::SetScrollY(int64_t value) {
    const int64_t v = Math::Between(value, ScrollYMinimum(), ScrollYMaximum());
    if (v == scrollY_) return;
    scrollY_ = v;
    Q_EMIT ScrollChanged();
}

// Moves both axes with a single ScrollChanged, where two separate setters could emit two and show
// a half-made move between them.
void MivoImgView::SetScrollXY(int64_t x, int64_t y) {
    const int64_t vx = Math::Between(x, ScrollXMinimum(), ScrollXMaximum());
    const int64_t vy = Math::Between(y, ScrollYMinimum(), ScrollYMaximum());
    if (vx == scrollX_ && vy == scrollY_) return;
    scrollX_ = vx;
    scrollY_ = vy;
    Q_EMIT ScrollChanged();
}

void MivoImgView::SetScalAuto(double maximum) {
    const ImgView::Geometry g = Geometry();
    if (!g.HasPicture()) return;
    // The tighter side decides: a 1000 x 500 picture in a 500 x 400 view gives min(0.5, 0.8) =
    // 0.5. The maximum caps how far a small picture is enlarged.
    const double fit = std::min(double(g.vw) / double(g.w), double(g.vh) / double(g.h));
    SetResizeScale(std::min(maximum, fit));
    SetScrollXY(0, 0);
    // SetResizeScale returns early on an unchanged zoom and then keeps the copy, so it is dropped
    // here in any case.
    DropResizedImage();
}

// ---------------------------------------------------------------- geometry

ImgView::Geometry MivoImgView::Geometry() const {
    ImgView::Geometry g;
    g.vw = width();
    g.vh = height();
    // Without a picture w and h stay 0, which Geometry takes as no picture.
    if (image_) {
        g.w = image_->Width();
        g.h = image_->Height();
    }
    g.s = resizeScale_;
    g.sx = scrollX_;
    g.sy = scrollY_;
    return g;
}

int64_t MivoImgView::ScrollXMaximum() const { return Geometry().ScrollXMaximum(); }
int64_t MivoImgView::ScrollYMaximum() const { return Geometry().ScrollYMaximum(); }
int64_t MivoImgView::ScrollXMinimum() const { return Geometry().ScrollXMinimum(); }
int64_t MivoImgView::ScrollYMinimum() const { return Geometry().ScrollYMinimum(); }
MivoImgView::sRect MivoImgView::ToSourceRect(const sRect& r) const { return Geometry().ToSourceRect(r); }
MivoImgView::sRect MivoImgView::ToViewRect(const sRect& r) const { return Geometry().ToViewRect(r); }
MivoImgView::sRect MivoImgView::ImageArea() const { return Geometry().ImageArea(); }
MivoImgView::sRect MivoImgView::ImageSourceArea() const { return Geometry().ImageSourceArea(); }
std::vector<MivoImgView::sRect> MivoImgView::BackgroundArea() const { return Geometry().BackgroundArea(); }
MivoImgView::sRect MivoImgView::ImageSourceRect() const { return Geometry().ImageSourceRect(); }
MivoImgView::sRect MivoImgView::SelSizeArea(bool isWidth) const {
    return Geometry().SelSizeArea(SelectionRect, isWidth);
}

// ---------------------------------------------------------------- selection

void MivoImgView::SelectRect(const sRect& r) {
    // The rectangle is stored as given, not clipped to the picture. The lock is released when
    // StoreSelection returns, so slots of SelChanged run without it.
    StoreSelection(r);
    Q_EMIT SelChanged();
}

void MivoImgView::SelectAll() {
    if (!Geometry().HasPicture()) return;
    StoreSelection(ImageSourceRect());
    Q_EMIT SelChanged();
}

void MivoImgView::SelectNone() {
    StoreSelection(sRect{});
    Q_EMIT SelChanged();
}

void MivoImgView::StoreSelection(const sRect& r) {
    std::lock_guard lock(sharedMutex_);
    SelectionRect = r;
}

Picture MivoImgView::ImageShared() const {
    std::lock_guard lock(sharedMutex_);
    return image_;
}

MivoImgView::sRect MivoImgView::SelectionShared() const {
    std::lock_guard lock(sharedMutex_);
    return SelectionRect;
}

// Copies the selected pixels into a new 32-bit picture of the selection's size; no picture or an
// empty selection gives null. The whole source is drawn shifted by the selection's origin and the
// target's bounds cut the rest: for a selection at (30, 20), source pixel (30, 20) lands on (0,
// 0).
Picture MivoImgView::SelectionImage() {
    const sRect sel = SelectionRect;
    if (!Geometry().HasPicture() || sel.w <= 0 || sel.h <= 0) return nullptr;
    Picture out = MPicMng::NewMPicture(sel.w, sel.h, 32, 1, 1);
    QPainter p(&out->Image());
    const QImage& src = image_->Image();
    // At the picture's natural size, pixel for pixel, whatever its pixel ratio.
    p.drawImage(QRectF(-double(sel.x), -double(sel.y), src.width(), src.height()), src,
                QRectF(0, 0, src.width(), src.height()));
    return out;
}

// ---------------------------------------------------------------- guides, repaint

void MivoImgView::SetShowGuideAlways(bool on) {
    showGuideAlways_ = on;
    // Switching off also resets both guide positions to -1; switching on leaves them as they are.
    if (!on) {
        GuideX = -1;
        GuideY = -1;
    }
}

void MivoImgView::Redraw() { update(); }

} // namespace kavio
