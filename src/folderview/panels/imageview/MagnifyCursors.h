// MagnifyCursors: the zoom-in and zoom-out mouse cursors of the picture view
// (a magnifying glass with a plus or a minus), drawn by the program since Qt
// has no such shapes. Made once on first use and kept; the hot spot is the
// centre of the lens.
//
// Main thread only (cursors hold pixmaps), with a QGuiApplication.
#pragma once

#include <QtGui/QCursor>
#include <QtGui/QImage>

namespace kavio::MagnifyCursors {

QCursor Larger();
QCursor Smaller();

// The artwork at a device pixel ratio (32 x 32 points), for the cursors and
// for looking at them.
QImage Artwork(bool larger, double ratio = 1.0);

// The hot spot in points.
QPoint HotSpot();

} // namespace kavio::MagnifyCursors
