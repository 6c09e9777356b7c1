/*
 * Presents a Qt top-level window through level, style, shadow, background and ordering calls. The
 * constructors settle whether a wrapper works through a QWidget or a bare QWindow, and the methods
 * try the widget first. Changes to window flags read the current set through Flags, replace only
 * their own bits and write back through SetFlags. What the flags cannot express goes into dynamic
 * properties on the window object. Both pointers are QPointers that turn null when the window is
 * destroyed, which is how a lost window is noticed.
 */
#include "platform/cocoa/NSWindow.h"

#include "runtime/RuntimeException.h"
#include "runtime/WindowFlags.h"

#include <QtCore/QVariant>
#include <QtGui/QPalette>
#include <QtWidgets/QApplication>

namespace kavio::CocoaLibMod {

namespace {

// What the window keeps of the settings Qt has no place for.
constexpr const char* kLevelProperty = "kavio_windowLevel";
// Holds the bits of the last setStyleMask that the window flags could not carry; styleMask ORs
// them back in.
constexpr const char* kStyleBitsProperty = "kavio_unmappedStyleBits";
constexpr const char* kRepresentedProperty = "kavio_representedURL";
constexpr const char* kMovableProperty = "kavio_movable";

constexpr uint32_t kMappedStyleBits = NSWindow::kStyleMaskTitled | NSWindow::kStyleMaskClosable |
                                      NSWindow::kStyleMaskMiniaturizable | NSWindow::kStyleMaskResizable;

// setStyleMask clears all of these before setting its own choice, so a button hint from an earlier
// mask cannot survive into the new one.
const Qt::WindowFlags kStyleFlags = Qt::FramelessWindowHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;

// The buttons Qt gives a titled window of this type when nobody chose them.
uint32_t DefaultButtons(Qt::WindowFlags flags) {
    // The window type is a multi-bit value, so it is masked out and compared whole. Testing single
    // bits would mix types up: Qt::Tool contains the bits of Qt::Dialog.
    switch (flags & Qt::WindowType_Mask) {
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
    case Qt::Drawer: return NSWindow::kStyleMaskClosable;
    default:
        return NSWindow::kStyleMaskClosable | NSWindow::kStyleMaskMiniaturizable | NSWindow::kStyleMaskResizable;
    }
}

[[noreturn]] void WindowGone(const char* operation) {
    throw NilObjectException(QStringLiteral("NSWindow.%1: the window is gone").arg(QLatin1String(operation)));
}

} // namespace

NSWindow::NSWindow(QWidget* widget) {
    if (!widget) throw NilObjectException(QStringLiteral("NSWindow: no window"));
    widget_ = widget->window();
}

NSWindow::NSWindow(QWindow* window) {
    if (!window) throw NilObjectException(QStringLiteral("NSWindow: no window"));
    // A widget without a native window has a null handle and cannot match, since window is not
    // null here. The owner matters because a widget keeps its own record of its flags, which a
    // change made directly on the QWindow would bypass.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (w->windowHandle() == window) {
            widget_ = w;
            return;
        }
    }
    window_ = window;
}

// Does not raise: the result is null when the window is gone, and also for a widget whose native
// window has not been created yet.
QWindow* NSWindow::Window() const {
    if (widget_) return widget_->windowHandle();
    return window_.data();
}

// Picks the object that carries the dynamic properties. The operation name serves only the message
// of the exception.
QObject& NSWindow::Holder(const char* operation) const {
    if (widget_) return *widget_;
    if (window_) return *window_;
    WindowGone(operation);
}

QWidget& NSWindow::RequireWidget(const char* operation) const {
    if (widget_) return *widget_;
    if (!window_) WindowGone(operation);
    throw UnsupportedOperationException(
        QStringLiteral("NSWindow.%1: a window not made by a widget has no background").arg(QLatin1String(operation)));
}

Qt::WindowFlags NSWindow::Flags(const char* operation) const {
    if (widget_) return widget_->windowFlags();
    if (window_) return window_->flags();
    WindowGone(operation);
}

// Does nothing when both pointers are null; the callers have already gone through Flags, which
// raises in that case.
void NSWindow::SetFlags(Qt::WindowFlags flags) {
    if (widget_) {
        WindowFlags::Change(widget_, flags);
    } else if (window_) {
        window_->setFlags(flags);
    }
}

void NSWindow::setLevel(int64_t level) {
    // Both stacking hints are cleared first, so going from level 3 to -1 leaves only the bottom
    // hint. The number is stored as well because the flags keep just its sign: 25 and 101 set the
    // same hint.
    Qt::WindowFlags flags = Flags("setLevel") & ~(Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint);
    if (level > 0) flags |= Qt::WindowStaysOnTopHint;
    if (level < 0) flags |= Qt::WindowStaysOnBottomHint;
    SetFlags(flags);
    Holder("setLevel").setProperty(kLevelProperty, QVariant::fromValue<qint64>(level));
}

int64_t NSWindow::level() const {
    const QVariant stored = Holder("level").property(kLevelProperty);
    // A stored number wins over the flags, even when the hints were changed by other means since.
    if (stored.isValid()) return stored.toLongLong();
    const Qt::WindowFlags flags = Flags("level");
    if (flags & Qt::WindowStaysOnTopHint) return kFloatingWindowLevel;
    if (flags & Qt::WindowStaysOnBottomHint) return -1;
    return kNormalWindowLevel;
}

uint32_t NSWindow::styleMask() const {
    const Qt::WindowFlags flags = Flags("styleMask");
    uint32_t mask = 0;
    if (!(flags & Qt::FramelessWindowHint)) {
        mask |= kStyleMaskTitled;
        // Button hints count only together with CustomizeWindowHint. Without it Qt chooses by
        // window type, so an untouched Qt::Dialog reads as titled plus closable, 1 | 2 = 3.
        if (flags & Qt::CustomizeWindowHint) {
            if (flags & Qt::WindowCloseButtonHint) mask |= kStyleMaskClosable;
            if (flags & Qt::WindowMinimizeButtonHint) mask |= kStyleMaskMiniaturizable;
            if (flags & Qt::WindowMaximizeButtonHint) mask |= kStyleMaskResizable;
        } else {
            mask |= DefaultButtons(flags);
        }
    }
    return mask | uint32_t(Holder("styleMask").property(kStyleBitsProperty).toUInt());
}

// Splits the mask into flags and a stored remainder. Mask 0x13 applies 0x3 and stores 0x10, so
// styleMask gives 0x13 again. Mask 0x2 has no title bit: the window becomes frameless, nothing
// counts as applied, and the whole 0x2 is stored.
void NSWindow::setStyleMask(uint32_t mask) {
    Qt::WindowFlags flags = Flags("setStyleMask") & ~kStyleFlags;
    uint32_t applied = 0;
    if (mask & kStyleMaskTitled) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
        if (mask & kStyleMaskClosable) flags |= Qt::WindowCloseButtonHint;
        if (mask & kStyleMaskMiniaturizable) flags |= Qt::WindowMinimizeButtonHint;
        if (mask & kStyleMaskResizable) flags |= Qt::WindowMaximizeButtonHint;
        applied = mask & kMappedStyleBits;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    SetFlags(flags);
    Holder("setStyleMask").setProperty(kStyleBitsProperty, QVariant::fromValue<uint>(mask & ~applied));
}

void NSWindow::setHasShadow(bool value) {
    Qt::WindowFlags flags = Flags("setHasShadow");
    // The Qt flag states the absence of a shadow, hence the inverted value.
    flags.setFlag(Qt::NoDropShadowWindowHint, !value);
    SetFlags(flags);
}

bool NSWindow::hasShadow() const {
    return !(Flags("hasShadow") & Qt::NoDropShadowWindowHint);
}

void NSWindow::setRepresentedURL(const NSURL& url) {
    // Fetched first, so a lost window is reported before an empty URL. Once it has returned, a
    // null widget_ means window_ is set, which the else branch below relies on.
    QObject& holder = Holder("setRepresentedURL");
    if (url.IsEmpty()) throw NilObjectException(QStringLiteral("NSWindow.setRepresentedURL: no URL"));
    // A URL that is not a file gives an empty path, which clears the file path left by an earlier
    // URL; the URL itself is still stored.
    const QString path = url.isFileURL() ? url.CopyFileSystemPath(0) : QString();
    if (widget_) {
        widget_->setWindowFilePath(path);
    } else {
        window_->setFilePath(path);
    }
    holder.setProperty(kRepresentedProperty, url.absoluteString());
}

std::optional<NSURL> NSWindow::representedURL() const {
    return NSURL::URLWithString(Holder("representedURL").property(kRepresentedProperty).toString());
}

void NSWindow::setBackgroundColor(const NSColor& color) {
    QWidget& w = RequireWidget("setBackgroundColor");
    const QColor qcolor = color.ToQColor();
    // Works on a copy of the current palette, so the other colour roles stay as they are.
    QPalette palette = w.palette();
    palette.setColor(QPalette::Window, qcolor);
    w.setPalette(palette);
    w.setAutoFillBackground(qcolor.alpha() > 0);
}

void NSWindow::setOpaque(bool value) {
    QWidget& w = RequireWidget("setOpaque");
    // Read before the attribute changes. Only a real switch from translucent to opaque clears the
    // leftover below; a window that was already opaque keeps a WA_NoSystemBackground set
    // elsewhere.
    const bool wasTranslucent = w.testAttribute(Qt::WA_TranslucentBackground);
    w.setAttribute(Qt::WA_TranslucentBackground, !value);
    // Qt sets "no system background" along with a translucent background but
    // leaves it behind when the background becomes opaque again.
    if (value && wasTranslucent) w.setAttribute(Qt::WA_NoSystemBackground, false);
}

bool NSWindow::isOpaque() const {
    if (widget_) return !widget_->testAttribute(Qt::WA_TranslucentBackground);
    // A bare window has no widget attribute to ask, so the alpha channel of its surface format
    // decides.
    if (window_) return !window_->format().hasAlpha();
    WindowGone("isOpaque");
}

void NSWindow::orderFront() {
    if (widget_) {
        QWidget& w = *widget_;
        if (!w.isVisible()) {
            // show() consults this attribute, so it is set just around that call and then put
            // back; otherwise later ordinary shows of the window would not activate it either.
            const bool had = w.testAttribute(Qt::WA_ShowWithoutActivating);
            w.setAttribute(Qt::WA_ShowWithoutActivating, true);
            w.show();
            w.setAttribute(Qt::WA_ShowWithoutActivating, had);
        }
        w.raise();
        return;
    }
    if (!window_) WindowGone("orderFront");
    window_->setVisible(true);
    window_->raise();
}

void NSWindow::orderOut() {
    if (widget_) {
        widget_->hide();
        return;
    }
    if (!window_) WindowGone("orderOut");
    window_->hide();
}

void NSWindow::setMovable(bool value) {
    Holder("setMovable").setProperty(kMovableProperty, value);
}

bool NSWindow::isMovable() const {
    const QVariant stored = Holder("isMovable").property(kMovableProperty);
    // A window that was never given a value counts as movable.
    return !stored.isValid() || stored.toBool();
}

} // namespace kavio::CocoaLibMod
