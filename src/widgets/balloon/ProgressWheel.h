// ProgressWheel: a spinning activity indicator (a ring of twelve spokes whose
// brightness runs round), turning while it is visible. Its background is
// transparent: it paints only the spokes.
#pragma once

#include <QtWidgets/QWidget>

class QTimer;

namespace kavio {

class ProgressWheel : public QWidget {
    Q_OBJECT
public:
    explicit ProgressWheel(QWidget* parent = nullptr);

    // The spoke drawn brightest, 0 to 11; advances on every turn step.
    int Step() const { return step_; }
    // True while the wheel turns (it turns only while shown).
    bool IsSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer* timer_ = nullptr;
    int step_ = 0;
};

} // namespace kavio
