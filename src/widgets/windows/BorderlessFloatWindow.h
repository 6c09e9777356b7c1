// BorderlessFloatWindow: a frameless window that floats above its parent
// window and is shown without being activated, so the window that has the
// keyboard focus keeps it (the search result list under the search field).
//
// A tool window (Qt::Tool) that never takes the focus
// (Qt::WindowDoesNotAcceptFocus, shown without activation); with a parent
// it is transient for the parent's window and stays above it. The window
// draws nothing itself: size and content come from the subclass.
#pragma once

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QWidget>

namespace kavio {

class BorderlessFloatWindow : public QWidget {
    Q_OBJECT
public:
    explicit BorderlessFloatWindow(QWidget* parent = nullptr);

    // Shows the window and brings it to the front of its level, without
    // activating it. Any number of times.
    virtual void Show();

protected:
    void showEvent(QShowEvent* event) override;

    // The native window, set when the window first opens.
    QPointer<QWindow> CocoaWindow;
};

} // namespace kavio
