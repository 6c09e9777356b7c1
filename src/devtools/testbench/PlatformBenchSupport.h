// What the style, attribute, alias, save-panel and native-window benches
// share: their window frame, a canvas that paints through a function or
// shows a picture, and the one-button message box.
#pragma once

#include "core/errors/ModMessage.h"
#include "runtime/Picture.h"

#include <QtGui/QPainter>
#include <QtWidgets/QWidget>
#include <functional>

namespace kavio::platformbench {

// A document window of that size with close and minimise buttons and no
// maximise button, resizable from 64 x 64 to 32000 x 32000.
inline void SetUpBenchWindow(QWidget* w, const QString& title, int width, int height) {
    w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                      Qt::WindowMinimizeButtonHint);
    w->setWindowTitle(title);
    w->setMinimumSize(64, 64);
    w->setMaximumSize(32000, 32000);
    w->resize(width, height);
}

// The runtime's simple alert: the text and one OK button.
inline void ShowBenchMessage(const QString& text) {
    MessageRequest request;
    request.message = text;
    request.action = QStringLiteral("OK");
    ModMessage::Msg_ShowRequest(request);
}

// A canvas: erases its background, then paints through its function (with
// its own width and height) or, without one, draws its backdrop picture
// from the top left corner. Takes no keyboard focus.
class BenchCanvas : public QWidget {
public:
    using Painter = std::function<void(QPainter& g, int width, int height)>;

    explicit BenchCanvas(QWidget* parent) : QWidget(parent) {
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);
    }
    void SetPainter(Painter painter) { painter_ = std::move(painter); }
    void SetBackdrop(Picture picture) {
        backdrop_ = std::move(picture);
        update();
    }
    const Picture& Backdrop() const { return backdrop_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter g(this);
        if (painter_) painter_(g, width(), height());
        else if (backdrop_) g.drawImage(0, 0, backdrop_->Image());
    }

private:
    Painter painter_;
    Picture backdrop_;
};

} // namespace kavio::platformbench
