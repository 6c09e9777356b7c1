// AdjustableSlider: a horizontal slider whose whole positions stand for a
// second value, AdjustedValue (a Double), converted both ways by its owner
// through two handlers. Without a handler the adjusted value reads 0, and
// setting it moves the slider to 0. The picture window's zoom slider maps
// its positions to zoom factors this way.
//
// Main thread only.
#pragma once

#include <QtWidgets/QSlider>
#include <functional>

namespace kavio {

class AdjustableSlider : public QSlider {
    Q_OBJECT

public:
    explicit AdjustableSlider(QWidget* parent = nullptr);

    std::function<double(int position)> ValueToAdjustedValue;
    std::function<int(double adjusted)> AdjustedValueToValue;

    double AdjustedValue() const;
    // Sets the position the owner gives for the value (valueChanged follows
    // when it moved; the slider keeps positions within its range).
    void SetAdjustedValue(double value);
};

} // namespace kavio
