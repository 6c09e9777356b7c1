// The picture of four coloured quadrants that the tests of orientations and
// of written photos look at, and the stored image that a viewer turns into
// it for an EXIF orientation.
#pragma once

#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace kavio::test {

// Quadrant colours of the upright reference picture.
inline const QColor kTopLeft{220, 30, 30};
inline const QColor kTopRight{30, 200, 30};
inline const QColor kBottomLeft{30, 30, 220};
inline const QColor kBottomRight{230, 220, 30};

// A w × h picture whose four quadrants have the colours above.
inline QImage QuadrantImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, kTopLeft);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, kTopRight);
    p.fillRect(0, h / 2, w / 2, h - h / 2, kBottomLeft);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, kBottomRight);
    return img;
}

// The stored image that a viewer turns into `upright` for an EXIF
// orientation 1-8 (built pixel by pixel from the EXIF definitions).
inline QImage StoredForOrientation(const QImage& u, int o) {
    const bool turned = o >= 5 && o <= 8;
    const int ws = turned ? u.height() : u.width(); // stored width
    const int hs = turned ? u.width() : u.height();
    QImage s(ws, hs, QImage::Format_RGB32);
    for (int y = 0; y < u.height(); ++y) {
        for (int x = 0; x < u.width(); ++x) {
            // Where the upright pixel (x, y) is stored, by the EXIF meaning of
            // the orientation (which edge row 0 and column 0 of the stored
            // image show).
            int sx = x, sy = y;
            switch (o) {
            case 2: sx = ws - 1 - x; break;
            case 3: sx = ws - 1 - x; sy = hs - 1 - y; break;
            case 4: sy = hs - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = hs - 1 - x; break;
            case 7: sx = ws - 1 - y; sy = hs - 1 - x; break;
            case 8: sx = ws - 1 - y; sy = x; break;
            default: break;
            }
            s.setPixel(sx, sy, u.pixel(x, y));
        }
    }
    return s;
}

} // namespace kavio::test
