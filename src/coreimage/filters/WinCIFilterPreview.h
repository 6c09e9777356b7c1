// WinCIFilterPreview: the floating window in which a Core Image setting
// dialog shows its live preview when the edit has no picture view of its own
// (a filter chosen over a folder window's thumbnail grid). One picture view
// (MainView) fills it and shows the picture fitted, never above 100 %, with
// the preview painted over it.
//
// SetPicture sizes the window for the picture (at most 1024 × 768 and three
// quarters of the main screen, at least 400 × 300, the picture's proportions
// otherwise), centres it on the main screen (Screens::Main, replaceable in
// tests), shows it and answers the view, whose GetPreviewOut the dialog
// renders into; RedrawPreview repaints after each render. A resize refits
// the picture; the preview picture keeps the size it was made with.
// ShowLoading shows the window before its picture has come: at its first
// size, centred likewise, "Loading..." near its top until SetPicture.
//
// A tool window that asks the window manager for no close or minimise
// button: the dialog that opened it closes it, and it is never hidden while
// that dialog holds the program. A window manager that gives every window
// its buttons all the same (openbox does) changes nothing of that: the
// close button does nothing while the dialog runs (the modal dialog blocks
// the window), the minimise button minimises it with its dialog and the
// window they belong to, and all come back at once, the dialog in front
// (ModalWindows: the preview is in the dialog's chain), the maximise button
// enlarges it and the picture is fitted to it again.
// Main thread only; nothing is caught here.
#pragma once

#include "runtime/Picture.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace kavio {

class MivoImgViewEdit;

class WinCIFilterPreview : public QWidget {
    Q_OBJECT

public:
    // Hidden, 600 × 400, titled with MC::Preview.
    explicit WinCIFilterPreview(QWidget* parent = nullptr);
    ~WinCIFilterPreview() override;

    // Sizes, places and shows the window for the picture and answers its
    // view; nullptr for nullptr (the window left as it was).
    MivoImgViewEdit* SetPicture(const Picture& picture);
    void ShowLoading();
    // "Loading..." near the window's top; hidden but while loading.
    QLabel* Loading() const { return loading_; }
    // Repaints the view with the current preview.
    void RedrawPreview();
    MivoImgViewEdit* MainView() const { return mainView_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceLoading();

    MivoImgViewEdit* mainView_ = nullptr; // child
    QLabel* loading_ = nullptr;           // child
};

} // namespace kavio
