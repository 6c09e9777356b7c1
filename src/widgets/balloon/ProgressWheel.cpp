/*
 * A repeating timer moves step_ round the ring and asks for a repaint, and painting derives each
 * spoke's opacity from its distance behind step_. Show and hide events start and stop the timer,
 * so step_ keeps its place while hidden and the turn resumes there.
 */
#include "widgets/balloon/ProgressWheel.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>

namespace kavio {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 80;
} // namespace

ProgressWheel::ProgressWheel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new QTimer(this);
    timer_->setInterval(kStepMs);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
}

bool ProgressWheel::IsSpinning() const {
    return timer_->isActive();
}

void ProgressWheel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    timer_->start();
}

void ProgressWheel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    timer_->stop();
}

void ProgressWheel::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    const double thick = std::max(2.0, side / 12.0);
    g.translate(width() / 2.0, height() / 2.0);
    QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < kSpokes; ++i) {
        // The current spoke is darkest; the ones behind it fade out.
        const int age = (step_ - i + kSpokes) % kSpokes;
        // Age 0 gives alpha 1.0 and age 11 gives 0.25. With step_ at 0, spoke 11 has age (0 - 11 +
        // 12) % 12 = 1, so the trail carries on across the wrap.
        ink.setAlphaF(float(1.0 - 0.75 * age / double(kSpokes - 1)));
        g.save();
        g.rotate(360.0 * i / kSpokes);
        QPainterPath spoke;
        // Upright before the rotation: side 48 gives a bar from y -24 to -10.8, 4 wide.
        spoke.addRoundedRect(QRectF(-thick / 2.0, -outer, thick, outer - inner), thick / 2.0, thick / 2.0);
        g.fillPath(spoke, ink);
        g.restore();
    }
}

} // namespace kavio
