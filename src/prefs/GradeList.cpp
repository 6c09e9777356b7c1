/*
 * Draws a column of text rows with icons and tracks which one is selected. AddRow and
 * SelectAtIndex change the state and ask for a repaint; paintEvent then places and clips each
 * visible row and leaves its content to PlotRow. Painting and mouse presses both derive rows from
 * DefaultRowHeight, so they agree on where a row lies.
 */
#include "prefs/GradeList.h"

#include "model/bundle/BundlePictures.h"

#include <QtGui/QFontInfo>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace kavio {

namespace {
// The least text size a row shrinks to.
constexpr int kSmallestTextSize = 9;
} // namespace

GradeList::GradeList(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Unselected rows paint no background, so Qt must not assume that paintEvent covers every
    // pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void GradeList::RunOpen() {
    if (DefaultRowHeight < 1) DefaultRowHeight = 36;
    Q_EMIT Open();
}

void GradeList::AddRow(const QString& text, const Picture& icon) {
    // Both lists grow together: PlotRow reads them with the same index, while Count looks at the
    // texts alone.
    icons_.push_back(icon);
    texts_.push_back(text);
    Redraw();
}

void GradeList::SelectAtIndex(int64_t index) {
    if (index == ListIndex) return;
    // Set before Change is raised, so a handler reads the new selection.
    ListIndex = (index >= 0 && index < Count()) ? index : -1;
    Redraw();
    Q_EMIT Change();
}

void GradeList::mousePressEvent(QMouseEvent* event) {
    const double rowHeight = static_cast<double>(std::max<int64_t>(1, DefaultRowHeight));
    // With rows of 36, a press at y = 80 gives 2, the third row; below the last row it clears the
    // selection.
    SelectAtIndex(static_cast<int64_t>(event->position().y() / rowHeight));
    event->accept();
}

void GradeList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int rowHeight = static_cast<int>(std::max<int64_t>(1, DefaultRowHeight));
    for (int64_t i = 0; i < Count(); ++i) {
        const int top = static_cast<int>(i) * rowHeight;
        if (top >= height()) break; // clipped away
        painter.save();
        painter.translate(0, top);
        painter.setClipRect(0, 0, width(), rowHeight);
        PlotRow(i, painter, width(), rowHeight);
        painter.restore();
    }
}

void GradeList::PlotRow(int64_t row, QPainter& g, int width, int height) {
    QFont font = g.font();
    if (TextSize > 0) font.setPixelSize(static_cast<int>(TextSize));
    g.setFont(font);
    if (row == ListIndex) {
        const Picture background = PicLBRowImg();
        if (background && !background->Image().isNull()) {
            const QImage& image = background->Image();
            // Only the leftmost pixel column of the picture is used, stretched across the row.
            g.drawImage(QRectF(0, 0, width, height), image, QRectF(0, 0, 1, image.height()));
        }
        g.setPen(QColor(255, 255, 255));
    } else {
        g.setPen(palette().color(QPalette::WindowText));
    }
    double x = 10;
    const Picture& icon = icons_[static_cast<size_t>(row)];
    if (icon && !icon->Image().isNull()) {
        const QImage& image = icon->Image();
        g.drawImage(QPointF(2, (height - image.height()) * 0.5), image);
        x = image.width() + 12;
    }
    // A text wider than the row (a longer language's) is drawn smaller,
    // whole, rather than cut at the list's edge.
    const double room = width - x - 4;
    // A font sized in points reports a pixel size of -1, which the loop below could not count down
    // from.
    if (font.pixelSize() <= 0) font.setPixelSize(QFontInfo(font).pixelSize());
    // Stops at the least size even if the text is still too wide; the row's clip then cuts it.
    while (font.pixelSize() > kSmallestTextSize && QFontMetricsF(font).horizontalAdvance(texts_[row]) > room)
        font.setPixelSize(font.pixelSize() - 1);
    g.setFont(font);
    const QFontMetrics metrics(font);
    const int baseline = static_cast<int>(metrics.ascent() + (height - metrics.height()) * 0.5);
    g.drawText(QPointF(x, baseline), texts_[row]);
}

} // namespace kavio
