// The picture view's mouse handling: the drag mode of a press, the drag
// steps, zoom clicks, size input, guides and cursors.
#include "folderview/panels/imageview/MivoImgView.h"

#include "core/util/Helpers.h"
#include "folderview/panels/imageview/MagnifyCursors.h"

#include <QtGui/QMouseEvent>
#include <cmath>

namespace kavio {

using Coordinates::IsIn;
using Math::SatAdd;
using Math::SatSub;

namespace {

Coordinates::sPoint PointOf(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {ImgView::Trunc(std::floor(p.x())), ImgView::Trunc(std::floor(p.y()))};
}

} // namespace

// ---------------------------------------------------------------- key and button state

bool MivoImgView::SpaceKey() const { return keys_->SpaceDown(); }

// Qt by default reports the Command key of macOS as ControlModifier, so one test serves both
// keyboards. Inside an event the modifiers sent with it count, because the live state may have
// moved on by the time the handler runs.
bool MivoImgView::CommandKey() const {
    return inEvent_ ? eventModifiers_.testFlag(Qt::ControlModifier) : keys_->CommandDown();
}

bool MivoImgView::OptionKey() const { return keys_->OptionDown(); }

bool MivoImgView::ShiftKey() const {
    return inEvent_ ? eventModifiers_.testFlag(Qt::ShiftModifier) : keys_->ShiftDown();
}

// pressActive_ counts here so that code running inside a press sees a button down even when the
// mouse source does not report one.
bool MivoImgView::MouseButtonDown() const { return pressActive_ || mouse_->ButtonDown(); }

// ---------------------------------------------------------------- widget events

template <class Fn>
void MivoImgView::WithEvent(QMouseEvent* event, Fn&& fn) {
    // The outer event's state is kept and put back, because a handler may run an event loop of its
    // own (a size dialog, for example) in which this view handles further mouse events. Without it
    // the rest of the outer handler would read the inner event's keys and position.
    const bool outer = inEvent_;
    const Qt::KeyboardModifiers outerModifiers = eventModifiers_;
    const sPoint outerPos = eventPos_;
    inEvent_ = true;
    eventModifiers_ = event->modifiers();
    eventPos_ = PointOf(event);
    fn(eventPos_.x, eventPos_.y);
    inEvent_ = outer;
    eventModifiers_ = outerModifiers;
    eventPos_ = outerPos;
}

void MivoImgView::mousePressEvent(QMouseEvent* event) {
    // Other buttons are left to the owner (context menus).
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Set before the handler runs: the UpdateCursor call inside Event_MouseDown relies on
    // MouseButtonDown being true to turn the open hand into the closed one.
    pressActive_ = true;
    // A false answer, as from a zoom click or a size label, means that the moves and the release
    // of this press reach no handler. The press event itself is accepted either way.
    WithEvent(event, [this](int64_t x, int64_t y) { pressTaken_ = Event_MouseDown(x, y); });
    event->accept();
}

void MivoImgView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons().testFlag(Qt::LeftButton)) {
        if (pressActive_ && pressTaken_) WithEvent(event, [this](int64_t x, int64_t y) { Event_MouseDrag(x, y); });
    } else if (event->buttons() == Qt::NoButton) {
        // Reached only with no button held; a move with just another button down is accepted but
        // handled nowhere.
        WithEvent(event, [this](int64_t x, int64_t y) { Event_MouseMove(x, y); });
    }
    event->accept();
}

void MivoImgView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressActive_) {
        event->ignore();
        return;
    }
    // Both flags are cleared before the handler runs, so that UpdateCursor in Event_MouseUp no
    // longer counts this press as a held button. The answer is copied first because the handler
    // call depends on it.
    pressActive_ = false;
    const bool taken = pressTaken_;
    pressTaken_ = false;
    if (taken) WithEvent(event, [this](int64_t x, int64_t y) { Event_MouseUp(x, y); });
    event->accept();
}

// ---------------------------------------------------------------- press

bool MivoImgView::InSizeLabel(int64_t x, int64_t y) const {
    // With no selection there are no size labels to hit, so their areas are not asked for.
    if (SelectionRect.w < 1 || SelectionRect.h < 1) return false;
    return IsIn(SelSizeArea(true), x, y) || IsIn(SelSizeArea(false), x, y);
}

// The order of the tests is the rule. Zoom-out comes before zoom-in because its keys are those of
// zoom-in plus one more; the other way round it could not be reached. The space bar is settled
// before the selection is looked at, so a press with space held does not change the selection,
// even when the wanted mode is switched off.
int64_t MivoImgView::ChooseDragMode(int64_t x, int64_t y) const {
    const bool space = SpaceKey();
    if (space && EnableModeZoom && CommandKey() && (OptionKey() || ShiftKey())) return kDragZoomOut;
    if (space && EnableModeZoom && CommandKey()) return kDragZoomIn;
    if (space && EnableModeScroll) return kDragScroll;
    if (space) return kDragNone;
    if (EnableModeScroll && !EnableModeSelect) return kDragScroll;
    if (!EnableModeSelect) return kDragNone;
    if (InSizeLabel(x, y)) return kDragSizeInput;
    const sRect v = ToViewRect(SelectionRect);
    // Three points on each side are left out of the move area, so a press near an edge falls
    // through to kDragSelect, where PressSelect looks for the edge. A selection shown 100 points
    // wide at 10 can be moved from a strip 94 wide starting at 13; one shown 6 points wide has no
    // move area left.
    const sRect inner{SatAdd(v.x, 3), SatAdd(v.y, 3), SatSub(v.w, 6), SatSub(v.h, 6)};
    if (IsIn(inner, x, y)) return kDragMove;
    return kDragSelect;
}

bool MivoImgView::Event_MouseDown(int64_t x, int64_t y) {
    // The owner is asked first. When it takes the press, the mode stays kDragNone while the answer
    // is true, and that pair makes the later drag and release go out as the MouseDrag and MouseUp
    // signals.
    if (MouseDown(x, y)) {
        dragMode_ = kDragNone;
        return true;
    }
    const sRect sel = SelectionRect;
    const sRect p = ToSourceRect(sRect{x, y, 0, 0});
    dragMode_ = ChooseDragMode(x, y);
    UpdateCursor();
    switch (dragMode_) {
    case kDragZoomOut:
    case kDragZoomIn: ZoomStep(dragMode_ == kDragZoomIn); return false;
    case kDragSizeInput: PressSizeInput(x, y); return false;
    case kDragScroll:
        // pDragStart_ changes meaning with the mode: a view position for scrolling, a distance in
        // picture pixels for moving, and the fixed corner in picture pixels for selecting. OnDrag
        // has to read it the same way.
        pDragStart_ = {x, y};
        GuideX = GuideY = -1;
        return true;
    case kDragMove:
        // The distance from the selection's corner to the grabbed pixel. With the selection at
        // column 100 and a press on column 130 it is 30, so dragging to column 150 puts the
        // selection at 120 instead of jumping to the pointer.
        pDragStart_ = {SatSub(p.x, sel.x), SatSub(p.y, sel.y)};
        GuideX = GuideY = -1;
        return true;
    case kDragSelect: PressSelect(x, y); return true;
    default: return false;
    }
}

void MivoImgView::ZoomStep(bool in) {
    const double s = ResizeScale();
    SetResizeScale(in ? ImgView::ZoomInStep(s) : ImgView::ZoomOutStep(s));
    Redraw();
}

void MivoImgView::PressSizeInput(int64_t x, int64_t y) {
    const sRect sel = SelectionRect;
    // Where the two label areas overlap, the width label wins.
    const bool isWidth = IsIn(SelSizeArea(true), x, y);
    const int64_t answer = isWidth ? InputValue(QStringLiteral("w"), sel.w) : InputValue(QStringLiteral("h"), sel.h);
    // Built on the selection as the handler left it: a handler may set the
    // selection itself (a dialog of its own) and answer 0.
    sRect typed = SelectionRect;
    if (answer > 0) (isWidth ? typed.w : typed.h) = answer;
    // The typed size is cut at the picture's border: in a picture 800 wide, a selection at column
    // 700 given a width of 300 ends up 100 wide. An answer of 0 or less changes no size, but
    // SelChanged is still raised.
    StoreSelection(Coordinates::sRectAnd(typed, ImageSourceRect()));
    Q_EMIT SelChanged();
    Redraw();
}

void MivoImgView::PressSelect(int64_t x, int64_t y) {
    const sRect sel = SelectionRect;
    const ImgView::EdgeHits e = ImgView::HitEdges(ToViewRect(sel), x, y);
    const int64_t right = SatAdd(sel.x, sel.w), bottom = SatAdd(sel.y, sel.h);
    selectionLockW_ = selectionLockH_ = false;
    // Corners are tested before single edges, and the corner opposite the pressed one becomes the
    // fixed point. For a selection of (10, 20, 100, 50), pressing the top left corner fixes (110,
    // 70).
    if (e.left && e.top) pDragStart_ = {right, bottom};
    else if (e.left && e.bottom) pDragStart_ = {right, sel.y};
    else if (e.right && e.top) pDragStart_ = {sel.x, bottom};
    else if (e.right && e.bottom) pDragStart_ = {sel.x, sel.y};
    else if (e.left || e.right) {
        // Dragging a side edge leaves the vertical extent alone. Only the x of pDragStart_ is set;
        // its y is left over from an earlier press, and OnDrag replaces what it computes from it
        // because of the lock.
        selectionLockH_ = true;
        pDragStart_.x = e.left ? right : sel.x;
    } else if (e.top || e.bottom) {
        selectionLockW_ = true;
        pDragStart_.y = e.top ? bottom : sel.y;
    } else {
        const sRect p = ToSourceRect(sRect{x, y, 0, 0});
        // Away from the edges a new selection starts as an empty one at the pressed pixel, which
        // replaces the old selection at once, before any drag.
        StoreSelection(sRect{p.x, p.y, 0, 0});
        pDragStart_ = {p.x, p.y};
    }
    Q_EMIT SelChanged();
}

// ---------------------------------------------------------------- drag and release

void MivoImgView::Event_MouseDrag(int64_t x, int64_t y) {
    if (dragMode_ == kDragNone) {
        Q_EMIT MouseDrag(x, y);
        return;
    }
    OnDrag(x, y);
    Redraw();
}

void MivoImgView::Event_MouseUp(int64_t x, int64_t y) {
    if (dragMode_ == kDragNone) {
        Q_EMIT MouseUp(x, y);
        return;
    }
    // The release position counts as a last drag step, so the result is right even when no move
    // event arrived there.
    OnDrag(x, y);
    if (SelectionRect.w < 1 || SelectionRect.h < 1) {
        // A selection empty in one direction is made empty in both: 40 by 0 becomes 0 by 0. A
        // plain click therefore clears the selection.
        StoreSelection(sRect{SelectionRect.x, SelectionRect.y, 0, 0});
        GuideX = GuideY = -1;
        Q_EMIT SelChanged();
    }
    UpdateCursor();
    Redraw();
}

void MivoImgView::OnDrag(int64_t x, int64_t y) {
    const sRect sel = SelectionRect;
    const sRect p = ToSourceRect(sRect{x, y, 0, 0});
    switch (dragMode_) {
    case kDragSelect: {
        // The sizes are signed here. With the fixed point (110, 70) and the pointer on (30, 40)
        // they are -80 and -30, and sRectNormalize below turns that into (30, 40, 80, 30).
        sRect r{pDragStart_.x, pDragStart_.y, SatSub(p.x, pDragStart_.x), SatSub(p.y, pDragStart_.y)};
        if (selectionLockW_) {
            r.x = sel.x;
            r.w = sel.w;
        }
        if (selectionLockH_) {
            r.y = sel.y;
            r.h = sel.h;
        }
        if (ShiftKey() && !selectionLockW_ && !selectionLockH_) r.w = r.h = std::min(r.w, r.h);
        StoreSelection(Coordinates::sRectAnd(Coordinates::sRectNormalize(r), ImageSourceRect()));
        Q_EMIT SelChanged();
        break;
    }
    case kDragScroll:
        SetScrollXY(SatAdd(ScrollX(), SatSub(pDragStart_.x, x)), SatAdd(ScrollY(), SatSub(pDragStart_.y, y)));
        // Each step starts from the last pointer position, since the content has moved along:
        // going from 200 to 180 adds 20 to the offset, and the next step counts from 180.
        pDragStart_ = {x, y};
        break;
    case kDragMove: {
        const sRect whole = ImageSourceRect();
        // The size is kept and the position is limited so that the selection stays in the picture:
        // 100 wide in a picture of 800 can start at 0 to 700.
        StoreSelection(sRect{Math::BetweenInt(SatSub(p.x, pDragStart_.x), 0, SatSub(whole.w, sel.w)),
                             Math::BetweenInt(SatSub(p.y, pDragStart_.y), 0, SatSub(whole.h, sel.h)), sel.w, sel.h});
        break;
    }
    default: break;
    }
    // The answer is not needed, because both callers of OnDrag repaint anyway.
    UpdateGrid(x, y);
}

// ---------------------------------------------------------------- pointer moves, guides

void MivoImgView::Event_MouseMove(int64_t x, int64_t y) {
    Q_EMIT MouseMove(x, y);
    if (UpdateGrid(x, y)) Redraw();
    UpdateCursor();
}

bool MivoImgView::UpdateGrid(int64_t x, int64_t y) {
    const sRect sel = SelectionRect;
    // Without a selection the guides follow the pointer, if they are switched on, and every call
    // asks for a repaint. With a selection they appear only on the edges that are hit, and only a
    // change asks for one.
    if (sel.w < 1 || sel.h < 1) {
        if (!showGuideAlways_) return false;
        const sRect p = ToSourceRect(sRect{x, y, 0, 0});
        GuideX = p.x;
        GuideY = p.y;
        return true;
    }
    const ImgView::EdgeHits e = ImgView::HitEdges(ToViewRect(sel), x, y);
    int64_t gx = -1, gy = -1;
    if (e.left) gx = sel.x;
    if (e.top) gy = sel.y;
    // Tested after the left edge, so when both are hit the right one gets the guide. Its value is
    // one past the last column: 110 for a selection at 10 that is 100 wide.
    if (e.right) gx = SatAdd(sel.x, sel.w);
    if (e.bottom) gy = SatAdd(sel.y, sel.h);
    if (gx == GuideX && gy == GuideY) return false;
    GuideX = gx;
    GuideY = gy;
    return true;
}

// ---------------------------------------------------------------- cursor

void MivoImgView::UpdateCursor() {
    // The shape is frozen while a button is down, apart from the hand closing, so it does not
    // flicker as a drag crosses edges. It is chosen afresh once no button is down.
    if (MouseButtonDown()) {
        if (cursor_ == Cursor::kHandOpen) ApplyCursor(Cursor::kHandClosed);
        return;
    }
    const sPoint m = PointerInView();
    ApplyCursor(ChooseCursor(m.x, m.y));
}

MivoImgView::sPoint MivoImgView::PointerInView() const {
    if (inEvent_) return eventPos_;
    const sPoint global = mouse_->Position();
    // QPoint holds int, so the 64-bit position is limited to that range before the casts.
    const QPoint local = mapFromGlobal(QPoint(int(Math::Between(global.x, INT32_MIN, INT32_MAX)),
                                              int(Math::Between(global.y, INT32_MIN, INT32_MAX))));
    return {local.x(), local.y()};
}

// The key and mode tests repeat those of ChooseDragMode, so a change to the keys has to be made in
// both places for the cursor to announce what a press will do.
MivoImgView::Cursor MivoImgView::ChooseCursor(int64_t mx, int64_t my) const {
    const bool space = SpaceKey();
    if (space && EnableModeZoom && CommandKey() && (OptionKey() || ShiftKey())) return Cursor::kMagnifySmaller;
    if (space && EnableModeZoom && CommandKey()) return Cursor::kMagnifyLarger;
    if (space && EnableModeScroll) return Cursor::kHandOpen;
    if (EnableModeScroll && !EnableModeSelect) return Cursor::kHandOpen;
    if (!EnableModeSelect) return Cursor::kNone;
    const sRect v = ToViewRect(SelectionRect);
    const ImgView::EdgeHits e = ImgView::HitEdges(v, mx, my);
    if ((e.left && e.top) || (e.right && e.bottom)) return Cursor::kArrowNorthwestSoutheast;
    if ((e.right && e.top) || (e.left && e.bottom)) return Cursor::kArrowNortheastSouthwest;
    if (e.left || e.right) return Cursor::kArrowEastWest;
    if (e.top || e.bottom) return Cursor::kArrowNorthSouth;
    if (InSizeLabel(mx, my)) return Cursor::kFingerPointer;
    if (SelectionRect.w >= 1 && SelectionRect.h >= 1 && IsIn(v, mx, my)) return Cursor::kHandOpen;
    // Over the picture the view shows no cursor of its own.
    if (IsIn(ImageArea(), mx, my)) return Cursor::kNone;
    return Cursor::kStandardPointer;
}

void MivoImgView::ApplyCursor(Cursor cursor) {
    // cursor_ is the only record compared, so a cursor set on the widget by other means would not
    // be noticed here.
    if (cursor == cursor_) return;
    cursor_ = cursor;
    switch (cursor) {
    // After unsetCursor a child widget shows its parent's cursor.
    case Cursor::kNone: unsetCursor(); break;
    case Cursor::kMagnifySmaller: setCursor(MagnifyCursors::Smaller()); break;
    case Cursor::kMagnifyLarger: setCursor(MagnifyCursors::Larger()); break;
    case Cursor::kHandOpen: setCursor(Qt::OpenHandCursor); break;
    case Cursor::kHandClosed: setCursor(Qt::ClosedHandCursor); break;
    case Cursor::kArrowNorthwestSoutheast: setCursor(Qt::SizeFDiagCursor); break;
    case Cursor::kArrowNortheastSouthwest: setCursor(Qt::SizeBDiagCursor); break;
    case Cursor::kArrowEastWest: setCursor(Qt::SizeHorCursor); break;
    case Cursor::kArrowNorthSouth: setCursor(Qt::SizeVerCursor); break;
    case Cursor::kFingerPointer: setCursor(Qt::PointingHandCursor); break;
    case Cursor::kStandardPointer: setCursor(Qt::ArrowCursor); break;
    }
}

} // namespace kavio
