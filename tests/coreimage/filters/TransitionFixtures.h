// Fixtures of the transition tests: a dissolve transition as the slideshow
// binds one, one that takes the surface's centre and notes what each output
// saw, and a sub-filter over any filter.
#pragma once

#include "coreimage/filters/ZbCITransition.h"

#include <QtCore/QPointF>
#include <vector>

namespace kavio::test {

class Dissolve : public ZbCoreImage::ZbCITransition {
public:
    Dissolve() : ZbCITransition("KVTestDissolve", QStringLiteral("CIDissolveTransition"), QStringLiteral("Dissolve")) {}
};

// Keeps the centre it is given; each output notes the centre it was taken with.
class CentredDissolve : public Dissolve, public ZbCoreImage::ZbCITransitionCenter {
public:
    void inputCenter(double x, double y) override { centre = QPointF(x, y); }
    CocoaLibMod::CIImageRef GetOutputCIImage() override {
        seen.push_back(centre);
        return Dissolve::GetOutputCIImage();
    }
    QPointF centre{-1, -1};
    std::vector<QPointF> seen;
};

// A sub-filter over `filter` animating `key` from `from` to `to`.
inline ZbCoreImage::ZbCITransitionSubFilterRef SubFilter(ZbCoreImage::ZbCIFilterRef filter, const QString& key,
                                                         double from, double to) {
    auto s = std::make_shared<ZbCoreImage::ZbCITransitionSubFilter>(std::move(filter));
    s->TweenPropName = key;
    s->PropValueFrom = from;
    s->PropValueTo = to;
    return s;
}

} // namespace kavio::test
