// PaintCanvas: a plain control whose drawing is a function, for the pictures
// the file-operation windows draw themselves (the rename sheet's cell, the
// icon preview). Main thread only.
#pragma once

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <functional>

namespace kavio {

class PaintCanvas : public QWidget {
public:
    // Draws into a painter on the control, given its width and height.
    using Painter = std::function<void(QPainter& g, int width, int height)>;

    explicit PaintCanvas(QWidget* parent, Painter painter = {}) : QWidget(parent), painter_(std::move(painter)) {
        setFocusPolicy(Qt::NoFocus);
    }
    void SetPainter(Painter painter) { painter_ = std::move(painter); }

    // What the control would draw now, in a transparent image of its size.
    QImage Render() {
        QImage image(size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter g(&image);
        if (painter_) painter_(g, width(), height());
        return image;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        if (painter_) painter_(g, width(), height());
    }

private:
    Painter painter_;
};

} // namespace kavio
