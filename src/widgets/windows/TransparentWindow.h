// TransparentWindow: a frameless window whose background is clear, so only
// what its subclass paints is seen and everything else shows what lies
// behind (balloons, drag images, the about box). It stays above the other
// windows, floating ones included, and is shown without taking the focus.
//
// The background is see-through only where the display can blend windows (a
// compositing manager on X11; Wayland): elsewhere the window falls back to an
// opaque background in the palette's window colour, decided when the window
// is made (IsTranslucent).
//
// Subclasses do their opening work in Open(), raised when the window first
// opens (is first shown), after the window has become transparent; from there
// GetNSWindow() returns the native window.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace kavio {

class TransparentWindow : public QWidget {
    Q_OBJECT
public:
    explicit TransparentWindow(QWidget* parent = nullptr);

    // The native window; nullptr before the window has opened.
    virtual QWindow* GetNSWindow() const { return CocoaWindow.data(); }
    // True when the background is see-through, false on the opaque fallback.
    bool IsTranslucent() const { return translucent_; }

protected:
    // Raised once, at the end of the window's own opening.
    virtual void Open() {}

    void showEvent(QShowEvent* event) override;

    QPointer<QWindow> CocoaWindow;

private:
    bool translucent_ = false;
    bool opened_ = false;
};

} // namespace kavio
