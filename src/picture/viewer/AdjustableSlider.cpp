/*
 * Stores only the slider's position; the adjusted value is converted through the owner's handlers
 * at each read or set.
 */
#include "picture/viewer/AdjustableSlider.h"

namespace kavio {

AdjustableSlider::AdjustableSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

double AdjustableSlider::AdjustedValue() const { return ValueToAdjustedValue ? ValueToAdjustedValue(value()) : 0.0; }

void AdjustableSlider::SetAdjustedValue(double value) {
    setValue(AdjustedValueToValue ? AdjustedValueToValue(value) : 0);
}

} // namespace kavio
