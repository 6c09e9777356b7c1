// MivoTabItem: one tab of a MivoTabBar. Not a widget: it holds what a tab
// shows (title, icon, info line, colours) and where it stands, answers which
// of its areas an item-local point falls in, paints itself into the bar's
// painter, and reacts to the mouse events its bar routes to it (hover over
// the close box, press, release on the close box). It is a QObject only so
// that the bar's tween container can glide PhysicalLeft by name.
//
// The bar owns its items (std::shared_ptr), lays them out (Left, Width,
// Height, IconSize, IsSelected), glides PhysicalLeft toward Left and routes
// the mouse; the item holds its bar weakly, so Parent() is nullptr once the
// bar is gone and the mouse operations then do nothing.
//
// Looks are changed without overriding the paint steps: each step first
// calls its Event_ hook, and a hook that returns true has drawn the step
// itself. Subclasses set their icon, size and look in their constructors.
// Every paint step receives a painter whose origin is the step's rectangle
// and which draws nothing outside it, with that rectangle's size; only the
// icon step draws on the outer painter, at a rectangle in its coordinates.
//
// Areas are item-local rectangles {x, y, w, h}; a point on any of their four
// edges is inside. Area codes: 0 outside, 1 the tab, 2 the close box, 3 the
// icon, 4 the title.
//
// Main thread only. Nothing here throws of its own; an exception from a hook,
// the bar or Qt passes to the caller. A tab smaller than 1 × 1 is not painted
// and logs "Invalid picture size w=<w>,H=<h>" (sender "MivoTabItem.PaintAt").
#pragma once

#include "core/geometry/Coordinates.h"
#include "runtime/Picture.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <memory>

class QPainter;

namespace kavio {

class MivoTabBar;

class MivoTabItem : public QObject, public std::enable_shared_from_this<MivoTabItem> {
    Q_OBJECT
    Q_PROPERTY(int PhysicalLeft MEMBER PhysicalLeft)

public:
    using sRect = Coordinates::sRect;
    using sPoint = Coordinates::sPoint;

    enum Area : int { kAreaNone = 0, kAreaItem = 1, kAreaCloseBox = 2, kAreaIcon = 3, kAreaTitle = 4 };

    // An item of bar (held weakly; may be nullptr).
    explicit MivoTabItem(MivoTabBar* bar);
    ~MivoTabItem() override;

    // The owning bar, or nullptr once it is gone.
    virtual MivoTabBar* Parent() const;

    // ---- what the tab shows and where
    QString Title = QStringLiteral("NewTab");
    Picture Icon;
    int Width = 120;
    int Height = 20;
    // Where the layout wants the tab (hit tests and item-local points use it).
    int Left = 0;
    // Where the tab is drawn; the bar glides it toward Left.
    int PhysicalLeft = 0;
    int IconSize = 16;
    // Pixel size of the title; also places the title and info areas.
    int TextSize = 12;
    QColor BorderColor{0xAA, 0xAA, 0xAA};
    QColor FillColor{0xF0, 0xF0, 0xF0};
    QColor SelectedFillColor{0xFF, 0xFF, 0xFF};
    QColor TextColor{0x33, 0x33, 0x33};
    bool IsSelected = false;
    bool HasCloseBox = true;
    bool Visible = true;
    bool IsShowInfo = true;
    QString InfoText;
    // A preview of the tab's content for the drag window; never drawn here.
    Picture Thumbnail;

    // ---- painting
    // PaintAt(g, PhysicalLeft, 0) while Visible; nothing otherwise.
    virtual void Paint(QPainter& g);
    // The whole tab with its top-left corner at (x, y) of g, visible or not.
    virtual void PaintAt(QPainter& g, int x, int y);

    // ---- hit testing
    virtual int AreaAt(int64_t x, int64_t y) const;

    // ---- mouse, item-local points
    virtual void MouseEnter(int64_t x, int64_t y);
    virtual void MouseMove(int64_t x, int64_t y);
    virtual void MouseExit(int64_t x, int64_t y);
    // Remembers the press and has the bar re-arranged; true when the press is
    // on the close box (the bar then forwards the release here).
    virtual bool MouseDown(int64_t x, int64_t y);
    // Released over the area of the press: on the close box the item asks its
    // bar to remove it and raises Removed (whether or not the bar did); in
    // every such case the bar is re-arranged last.
    virtual void MouseUp(int64_t x, int64_t y);

    // Hover and press state.
    bool IsCloseBoxFocused() const { return closeBoxFocused_; }
    sPoint ClickPoint() const { return clickPoint_; }

Q_SIGNALS:
    // After a click on the close box.
    void Removed();

protected:
    // ---- areas, item-local
    virtual sRect AreaItem() const;
    // (2, ceil((Height - 12) / 2), 12, 12) with a close box, else empty.
    virtual sRect AreaCloseBox() const;
    virtual sRect AreaIcon() const;
    virtual sRect AreaTitle() const;
    virtual sRect AreaInfo() const;

    // ---- paint steps (see PaintAt)
    virtual void PaintBackground(QPainter& g, QSize size);
    virtual void PaintCloseBox(QPainter& g, QSize size);
    virtual void PaintIcon(QPainter& g, const sRect& r);
    virtual void PaintTitle(QPainter& g, QSize size);
    virtual void PaintInfo(QPainter& g, QSize size);

    // ---- hooks of the paint steps: true = drawn here, skip the default
    virtual bool Event_PaintBackground(QPainter& g, QSize size);
    virtual bool Event_PaintCloseBox(QPainter& g, QSize size);
    virtual bool Event_PaintIcon(QPainter& g, const sRect& r);
    virtual bool Event_PaintTitle(QPainter& g, QSize size);
    virtual bool Event_PaintInfo(QPainter& g, QSize size);

    // Draws text on one line at x 0, its baseline at the font's ascent + 1,
    // shortened with an ellipsis to width (the title and info steps).
    static void DrawLineText(QPainter& g, const QString& text, int width);

private:
    // Re-arranges and redraws the bar, when there is one.
    void RepaintBar() const;

    QPointer<MivoTabBar> parent_;
    bool closeBoxFocused_ = false;
    sPoint clickPoint_;
};

using MivoTabItemRef = std::shared_ptr<MivoTabItem>;

} // namespace kavio
