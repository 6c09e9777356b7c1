/*
 * Gives a draggable bar its look and its cursor feedback. The first show event runs Event_Open,
 * which loads colours and line width into the public fields; Event_Paint reads them at each
 * repaint. Press and release change the cursor and then leave the event to the base class.
 */
#include "folderview/window/FolderViewerSep.h"

#include "model/bundle/BundlePictures.h"
#include "style/KavioStyle.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace kavio {

FolderViewerSep::FolderViewerSep(QWidget* parent) : DragableCanvas(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void FolderViewerSep::showEvent(QShowEvent* event) {
    DragableCanvas::showEvent(event);
    // Hiding and showing the bar again must not reload the style or raise Open twice. The flag is
    // set before Event_Open, so a show event arriving during it is ignored too.
    if (opened_) return;
    opened_ = true;
    Event_Open();
}

void FolderViewerSep::Event_Open() {
    const KavioStyleRef style = KavioStyle::StyleForPackage(QString::fromLatin1(kStylePackage));
    FillColor = style->PropColor(QStringLiteral("fillColor")).ToQColor();
    LineColor = style->PropColor(QStringLiteral("lineColor")).ToQColor();
    LineWidth = int(style->PropInteger(QStringLiteral("lineWidth")));
    SetBarCursor(HandCURS());
    Q_EMIT Open();
}

bool FolderViewerSep::Event_MouseDown(int x, int y) {
    SetBarCursor(GravCURS());
    return DragableCanvas::Event_MouseDown(x, y);
}

void FolderViewerSep::Event_MouseUp(int x, int y) {
    SetBarCursor(HandCURS());
    DragableCanvas::Event_MouseUp(x, y);
}

void FolderViewerSep::SetBarCursor(std::shared_ptr<QCursor> cursor) {
    cursor_ = std::move(cursor);
    if (cursor_) {
        setCursor(*cursor_);
    } else {
        unsetCursor();
    }
}

void FolderViewerSep::paintEvent(QPaintEvent*) {
    QPainter g(this);
    Event_Paint(g);
}

void FolderViewerSep::Event_Paint(QPainter& g) {
    const int w = width();
    const int h = height();
    const bool vertical = w < h;
    g.fillRect(QRect(0, 0, w, h), FillColor);
    QPen pen(LineColor);
    pen.setWidth(std::max(LineWidth, 1));
    pen.setCapStyle(Qt::SquareCap);
    g.setPen(pen);
    if (vertical) {
        g.drawLine(0, 0, 0, h - 1);
        g.drawLine(w - 1, 0, w - 1, h - 1);
    } else {
        g.drawLine(0, 0, w - 1, 0);
        g.drawLine(0, h - 1, w - 1, h - 1);
    }
    // An 8 x 200 bar gets a dot of diameter 4 at (2, 98). At a thickness of 4 or less there is no
    // room and only the edges are drawn.
    const double d = std::min(w, h) - 4;
    if (d <= 0) return;
    // Switched on only now, so the straight edges above are drawn without smoothing.
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(Qt::NoPen);
    g.setBrush(LineColor);
    g.drawEllipse(QRectF(w / 2.0 - d / 2.0, h / 2.0 - d / 2.0, d, d));
}

} // namespace kavio
