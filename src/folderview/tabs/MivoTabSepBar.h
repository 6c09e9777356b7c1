// MivoTabSepBar: paints the strip along the bottom of a tab bar: a background,
// a top line that leaves a gap under the current tab (so the tab looks joined
// to the content below) and an optional bottom line. The bar makes it through
// its NewSepBar factory and calls Paint with the bar's bottom three pixels.
//
// The gap stands under the tab's Left (its layout place), not under where the
// tab is drawn while it glides. Lines are drawn as the runtime draws them:
// the pen's square hangs right of and below each point.
//
// Main thread only. Paint raises the picture factory's exception when the
// strip's picture cannot be made; it owns the last picture it made.
#pragma once

#include "runtime/Picture.h"

#include <QtCore/QRect>
#include <QtGui/QColor>

class QPainter;

namespace kavio {

class MivoTabItem;

class MivoTabSepBar {
public:
    virtual ~MivoTabSepBar() = default;

    QColor BackgroundColor{0xFF, 0xFF, 0xFF};
    QColor BarTopColor{0xAA, 0xAA, 0xAA};
    // Pen size of the top line; below 1 no top line.
    int TopLineWidth = 1;
    QColor BarBottomColor{0xF0, 0xF0, 0xF0};
    // Pen size of the bottom line; below 1 no bottom line.
    int BottomLineWidth = 0;

    // Paints the strip into r of g, leaving the gap under item (nullptr: one
    // unbroken top line). Nothing when g's device is smaller than 1 × 1 or r
    // is empty.
    virtual void Paint(QPainter& g, const QRect& r, const MivoTabItem* item);

    // The picture made by the last Paint.
    Picture LastImg() const { return lastImg_; }

private:
    Picture lastImg_;
};

} // namespace kavio
