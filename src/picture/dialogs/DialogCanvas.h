// DialogCanvas: a plain drawing area of the edit dialogs. It draws nothing of
// its own: every paint hands a painter over the whole area to the owner's
// paint function. Grab() renders what a paint draws now into an image the
// canvas's size (tests and previews look at it). Main thread only.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>

namespace kavio {

class DialogCanvas : public QWidget {
public:
    using PaintFunction = std::function<void(QPainter& g, int width, int height)>;

    DialogCanvas(QWidget* parent, PaintFunction paint);

    // The canvas as a paint draws it now, on transparent pixels.
    QImage Grab();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PaintFunction paint_;
};

} // namespace kavio
