// MivoImgViewButton and MivoImgViewButtonLine: text buttons drawn over a
// picture view instead of placed as controls. A button is a white underlined
// caption on a translucent dark rounded backing; a line arranges its buttons
// in one row along the top or bottom edge of the view (16 points from it),
// 8 points from the side edge and 8 points apart, and finds the visible
// button under a point. The owner draws the line from its paint handler
// (which arranges it for the view's current size) and hit-tests it with view
// coordinates.
//
// A button is measured once, when made: its hit area is the caption's width
// + 20 by the text height + 8, from (Left, Top); all four edges count as
// inside. The backing drawn is a little different: from (Left - 8, Top - 7),
// caption width + 16 by text height + 8. An invisible button is neither
// arranged (it keeps its last place), drawn nor hit.
//
// Main thread only. Nothing is reported: an exception of the action executed
// with reraise passes to the caller.
#pragma once

#include "core/geometry/Coordinates.h"
#include "core/threads/MivoCallback.h"

#include <QtGui/QFont>
#include <QtCore/QString>
#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

namespace kavio {

class MivoImgView;

class MivoImgViewButton {
public:
    // textFont "" is the system font; textSize in pixels (0: the font's own).
    MivoImgViewButton(const QString& caption, MivoCallbackRef action, const QString& textFont, int64_t textSize);
    virtual ~MivoImgViewButton() = default;

    virtual void DrawButton(MivoImgView* view, QPainter* g);
    virtual bool IsIn(int64_t x, int64_t y) const;
    virtual Coordinates::sRect GetArea() const;
    // Executes the action, if any; its exception reaches here only with reraise.
    virtual void DoAction(bool reraise);

    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }
    const QString& Caption() const { return caption_; }
    // The caption's font.
    QFont Font() const;

    MivoCallbackRef Action;
    int64_t Left = 0;
    int64_t Top = 0;
    bool Visible = true;

protected:
    virtual void UpdateSize();

    QString caption_;
    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t textSize_ = 0;
    QString textFont_;
};

using MivoImgViewButtonRef = std::shared_ptr<MivoImgViewButton>;

class MivoImgViewButtonLine {
public:
    MivoImgViewButtonLine() = default;
    virtual ~MivoImgViewButtonLine() = default;

    // Arranges the row for the view's size, then draws each button in order.
    virtual void DrawButtons(MivoImgView* view, QPainter* g);
    // The first visible button, in array order, whose area holds the point.
    virtual MivoImgViewButtonRef ButtonAt(int64_t x, int64_t y) const;

    int64_t Position = 0; // 1: along the bottom edge; else along the top
    int64_t Align = 0;    // 1: from the right edge, last button rightmost; else from the left
    std::vector<MivoImgViewButtonRef> Buttons; // null entries are skipped

    // Places the visible buttons for a view of that size (DrawButtons does it).
    void Arrange(int64_t viewWidth, int64_t viewHeight);
};

} // namespace kavio
