// FadingWindow: a window that fades in over one second when it is first
// shown and fades out over one second when it is closed (the task progress
// window, the slideshow window and its controller).
//
// Show: the first one (and the first after a Hide) fades in through
// ZbExWinMng::AppearWindow; a window shown by any other path fades in as it
// opens. Hide hides at once; ShowModal and ShowModalWinIn show without a fade
// and run a local event loop until the window is hidden or closed.
//
// Closing: the subclass's CancelClose answers first (true keeps the window).
// Otherwise a shown window starts fading out and this close is cancelled;
// the fade closes it again one second later, and that close goes through
// (CancelClose is asked a second time). A window never shown, already fading
// out, or closed while the application quits (AppQuitting) closes at once.
//
// Subclasses implement Open, CancelClose and Close instead of Qt's events.
// Main thread only.
#pragma once

#include <QtWidgets/QWidget>

namespace kavio {

class FadingWindow : public QWidget {
    Q_OBJECT

public:
    explicit FadingWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    virtual void Show();
    virtual void Hide();
    // Application-modal; returns once the window is hidden or closed.
    virtual void ShowModal();
    // Modal to parent's window; returns once the window is hidden or closed.
    virtual void ShowModalWinIn(QWidget* parent);

    bool IsShown() const { return isShown_; }
    bool IsClosed() const { return isClosed_; }

Q_SIGNALS:
    // The window was hidden or closed (ends a modal show).
    void Gone();

protected:
    // Raised once, when the window first opens (is first shown), after its
    // fade-in has started.
    virtual void Open() {}
    // True keeps the window open.
    virtual bool CancelClose() { return false; }
    // Raised when the window has closed.
    virtual void Close() {}

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void RunModal(Qt::WindowModality modality);

    bool isShown_ = false;
    bool isClosed_ = false;
    bool opened_ = false;
};

} // namespace kavio
