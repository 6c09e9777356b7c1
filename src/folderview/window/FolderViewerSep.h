// FolderViewerSep: the splitter of the folder window, a thin bar the user
// drags (DragableCanvas does the dragging) to share room between two members:
// the side bar and the panel (vertical bar), or the folder tree and the
// preview box (horizontal bar).
//
// Open (the first time the bar is shown): takes FillColor, LineColor and
// LineWidth from the style package "app.folderView.sep" ("fillColor",
// "lineColor", "lineWidth"), sets the hand cursor (HandCURS) and raises Open.
// A press sets the grabbing cursor (GravCURS) and answers what the holder's
// MouseDown handler answers (false without one: the press is not dragged); a
// release sets the hand cursor back and raises MouseUp. Both bundle cursors
// hold no picture, so the standard pointer shows. Dragging raises the base's
// MouseDrag.
//
// Painting, with W x H the bar's size: the fill over the whole bar; in
// LineColor the two long edges (left and right when W < H, else top and
// bottom), drawn with a pen LineWidth wide; a dot of diameter min(W, H) - 4
// centred in the bar (floating point).
//
// Main thread only. Nothing is caught: an error of the style service or of a
// holder's handler reaches the event's caller.
#pragma once

#include "folderview/tabs/DragableCanvas.h"

#include <QtGui/QColor>

namespace kavio {

class FolderViewerSep : public DragableCanvas {
    Q_OBJECT
public:
    static constexpr const char* kStylePackage = "app.folderView.sep";

    explicit FolderViewerSep(QWidget* parent = nullptr);

    QColor FillColor{0, 0, 0};
    QColor LineColor{0, 0, 0};
    int LineWidth = 1;

    bool IsOpened() const { return opened_; }
    // The cursor the bar shows now (nullptr: the standard pointer).
    const QCursor* CurrentCursor() const { return cursor_.get(); }

Q_SIGNALS:
    void Open();

protected:
    virtual void Event_Open();
    bool Event_MouseDown(int x, int y) override;
    void Event_MouseUp(int x, int y) override;
    virtual void Event_Paint(QPainter& g);

    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetBarCursor(std::shared_ptr<QCursor> cursor);

    std::shared_ptr<QCursor> cursor_;
    bool opened_ = false;
};

} // namespace kavio
