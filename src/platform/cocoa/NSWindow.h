// NSWindow: what the program changes on a window beyond Qt's own widget
// calls, under the names its window code uses: level, style, shadow,
// transparency, ordering without activation, the represented file.
//
// A wrapper is a handle on one top-level window: it does not own it, and
// any number of wrappers may be made for the same window (the settings live
// on the window, so they all agree). Levels and styles become Qt window
// flags; flags change without hiding a window that is shown. A wrapper whose
// window was destroyed raises NilObjectException from every operation.
// Main thread only, as every window.
#pragma once

#include "platform/cocoa/Foundation.h"
#include "platform/cocoa/NSColor.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <optional>

namespace kavio::CocoaLibMod {

class NSWindow {
public:
    // The top-level window of the widget. Raises NilObjectException for null.
    explicit NSWindow(QWidget* widget);
    // A native window; one that belongs to a widget is changed through that
    // widget. Raises NilObjectException for null.
    explicit NSWindow(QWindow* window);

    // Window levels by their numbers. Qt orders windows in three layers
    // only: every level above 0 stays on top of normal windows
    // (Qt::WindowStaysOnTopHint), every level below 0 stays below them
    // (Qt::WindowStaysOnBottomHint), 0 is neither. The number itself is kept
    // and read back by level().
    static constexpr int64_t kNormalWindowLevel = 0;
    static constexpr int64_t kFloatingWindowLevel = 3;
    static constexpr int64_t kModalPanelWindowLevel = 8;
    static constexpr int64_t kStatusWindowLevel = 25;
    static constexpr int64_t kPopUpMenuWindowLevel = 101;
    void setLevel(int64_t level);
    // The level last set; without one, 3 for a window that stays on top, -1
    // for one that stays below, else 0.
    int64_t level() const;

    // Style bits: titled (a title bar), with close, minimise and maximise
    // buttons; 0 is a frameless window. Other bits are kept and read back
    // but change nothing.
    enum StyleMask : uint32_t {
        kStyleMaskBorderless = 0,
        kStyleMaskTitled = 1u << 0,
        kStyleMaskClosable = 1u << 1,
        kStyleMaskMiniaturizable = 1u << 2,
        kStyleMaskResizable = 1u << 3,
    };
    uint32_t styleMask() const;
    void setStyleMask(uint32_t mask);

    // The window manager's drop shadow (off: Qt::NoDropShadowWindowHint).
    void setHasShadow(bool value);
    bool hasShadow() const;

    // The file or folder the window shows: its path becomes the window's
    // file path (the title shows its name while the window has no title of
    // its own). Raises NilObjectException for the empty URL: the
    // represented URL cannot be cleared.
    void setRepresentedURL(const NSURL& url);
    // nullopt for a window without one.
    std::optional<NSURL> representedURL() const;

    // The colour filling the window's background (not filled at all when
    // fully transparent). A window not made by a widget has no background of
    // its own: UnsupportedOperationException.
    void setBackgroundColor(const NSColor& color);
    // A window that is not opaque lets what lies behind show through where
    // it paints nothing (Qt::WA_TranslucentBackground). On X11 this takes
    // effect only when set before the window is first shown, and only while
    // a compositing manager runs. UnsupportedOperationException for a window
    // not made by a widget.
    void setOpaque(bool value);
    bool isOpaque() const;

    // Shows the window if needed and brings it to the front of its layer,
    // without activating it: the window that has the keyboard keeps it.
    void orderFront();
    // Hides the window without closing it.
    void orderOut();

    // Whether the user may move the window. Kept and read back; on Linux the
    // window manager moves framed windows whatever the program asks.
    void setMovable(bool value);
    bool isMovable() const;

    QWidget* Widget() const { return widget_.data(); }
    QWindow* Window() const;

private:
    QObject& Holder(const char* operation) const;
    QWidget& RequireWidget(const char* operation) const;
    Qt::WindowFlags Flags(const char* operation) const;
    void SetFlags(Qt::WindowFlags flags);

    QPointer<QWidget> widget_;
    QPointer<QWindow> window_; // set only for a window without a widget
};

} // namespace kavio::CocoaLibMod
