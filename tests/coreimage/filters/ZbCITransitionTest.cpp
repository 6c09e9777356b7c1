// Transitions and sub-filters: the animated value over the time, the
// sub-filter laid over the output only strictly between 0 and 1, display
// names, the target image, removing a sub-filter midway, a refused input,
// times past the ends, and the developer-log line of every time set.
#include "FilterFixtures.h"
#include "TransitionFixtures.h"

#include "core/archive/ArchiveService.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ColorFilters.h"
#include "messages/MC.h"
#include "platform/imaging/CoreImage.h"
#include "runtime/RuntimeException.h"
#include "support/DevLogCapture.h"
#include "support/QtPrinters.h"
#include "support/SyslogCapture.h"

#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::ZbCoreImage;
using CocoaLibMod::CIImageRef;

namespace {

QImage Pixels(const CIImageRef& image) {
    if (!image) return {};
    return CocoaLibMod::CIContext::context()->createCGImageFromRect(image, image->extent());
}

struct Pair {
    Picture a = test::NoisyPicture(60, 40, 3);
    Picture b = test::NoisyPicture(60, 40, 4);
};

std::shared_ptr<test::Dissolve> Between(const Pair& p) {
    auto t = std::make_shared<test::Dissolve>();
    t->SetInputPicture(p.a);
    t->SetInputTargetPicture(p.b);
    return t;
}

// The plain dissolve's frame at time t.
QImage Plain(const Pair& p, double t) {
    auto plain = Between(p);
    plain->inputTime(t);
    return Pixels(plain->GetOutputCIImage());
}

double Recorded(const ZbCIFilter& f, const char* key) {
    return f.GetSettings()->Value(QString::fromLatin1(key)).DoubleValue();
}

} // namespace

TEST(ZbCITransitionTest, AnimatedValueRisesToThePeakAndFallsBack) {
    struct Row {
        double from, to, t, value;
    } rows[] = {{0, 10, 0, 0},      {0, 10, 0.1, 2.8},   {0, 10, 0.25, 6.25}, {0, 10, 0.5, 10}, {0, 10, 0.75, 6.25},
                {0, 10, 1, 0},      {1, 25, 0.25, 16},   {1, 25, 0.75, 16},   {1, 25, 0.5, 25}, {1, 25, 0.1, 7.72},
                {0.1, 20, 0.25, 12.5375}, {0, 10, 1.5, -20}};
    for (const Row& r : rows)
        EXPECT_NEAR(ZbCITransitionSubFilter::TweenValue(r.from, r.to, r.t), r.value, 1e-9)
            << r.from << " to " << r.to << " at " << r.t;

    // The wrapped filter records the value of every time set.
    auto crystallize = std::make_shared<ZbCICrystallize>();
    const auto sub = test::SubFilter(crystallize, QStringLiteral("inputRadius"), 1, 25);
    for (const double t : {0.25, 0.5, 0.75, 1.0}) {
        sub->inputTime(t);
        EXPECT_DOUBLE_EQ(Recorded(*crystallize, "inputRadius"), ZbCITransitionSubFilter::TweenValue(1, 25, t)) << t;
    }
}

TEST(ZbCITransitionTest, SubFilterShowsOnlyStrictlyBetweenZeroAndOne) {
    const Pair p;
    auto t = Between(p);
    auto crystallize = std::make_shared<ZbCICrystallize>();
    crystallize->inputCenter(0.5f, 0.5f);
    t->SetSubFilter(test::SubFilter(crystallize, QStringLiteral("inputRadius"), 1, 25));
    for (const double time : {0.0, 1.0, 1.5, -0.5}) {
        t->inputTime(time);
        EXPECT_EQ(Pixels(t->GetOutputCIImage()), Plain(p, time)) << time;
    }
    // At 0.5 the crystallize at its peak, over the half-way dissolve.
    t->inputTime(0.5);
    EXPECT_DOUBLE_EQ(Recorded(*crystallize, "inputRadius"), 25);
    const QImage frame = Pixels(t->GetOutputCIImage());
    auto reference = std::make_shared<ZbCICrystallize>();
    reference->inputCenter(0.5f, 0.5f);
    reference->inputRadius(25);
    auto half = Between(p);
    half->inputTime(0.5);
    reference->SetInputCIImage(half->GetOutputCIImage());
    EXPECT_EQ(frame, Pixels(reference->GetOutputCIImage()));
    EXPECT_NE(frame, Plain(p, 0.5));
}

TEST(ZbCITransitionTest, EmptyAnimatedKeyStillLaysTheFilterOver) {
    const Pair p;
    auto t = Between(p);
    auto pixellate = std::make_shared<ZbCIPixellate>();
    const QByteArray before = pixellate->Archive();
    t->SetSubFilter(test::SubFilter(pixellate, QString(), 1, 30));
    t->inputTime(0.3);
    const QImage frame = Pixels(t->GetOutputCIImage());
    EXPECT_EQ(pixellate->Archive(), before); // inputs unchanged
    auto half = Between(p);
    half->inputTime(0.3);
    auto reference = std::make_shared<ZbCIPixellate>();
    reference->SetInputCIImage(half->GetOutputCIImage());
    EXPECT_EQ(frame, Pixels(reference->GetOutputCIImage()));
}

TEST(ZbCITransitionTest, DisplayNameIsTheSubFiltersWhileOneIsSet) {
    test::Dissolve t;
    EXPECT_EQ(t.GetDisplayName(), QStringLiteral("Dissolve"));
    t.SetSubFilter(test::SubFilter(std::make_shared<ZbCICrystallize>(), QStringLiteral("inputRadius"), 1, 25));
    EXPECT_EQ(t.GetDisplayName(), MC::Act_Crystallize());
    t.SetSubFilter(nullptr);
    EXPECT_EQ(t.GetDisplayName(), QStringLiteral("Dissolve"));
}

TEST(ZbCITransitionTest, TargetImage) {
    const Pair p;
    auto t = Between(p);
    // Nothing as the target picture keeps the one there.
    t->SetInputTargetPicture(nullptr);
    t->inputTime(1);
    EXPECT_EQ(Pixels(t->GetOutputCIImage()), p.b->Image());
    EXPECT_THROW(t->SetInputTargetCIImage(nullptr), NilObjectException);
    // The target is given to Core Image but never archived; the time is.
    EXPECT_FALSE(t->GetSettings()->HasKey(QStringLiteral("inputTargetImage")));
    EXPECT_TRUE(t->GetSettings()->HasKey(QStringLiteral("inputTime")));
    EXPECT_TRUE(ArchiveService::IsRegistered(QString::fromLatin1(ZbCITransition::kFullTypeName)));
    // Without a target there is no output.
    test::Dissolve lone;
    lone.SetInputPicture(p.a);
    lone.inputTime(0.5);
    EXPECT_EQ(lone.GetOutputCIImage(), nullptr);
}

TEST(ZbCITransitionTest, SubFilterRemovedMidway) {
    const Pair p;
    auto t = Between(p);
    auto crystallize = std::make_shared<ZbCICrystallize>();
    t->SetSubFilter(test::SubFilter(crystallize, QStringLiteral("inputRadius"), 1, 25));
    t->inputTime(0.25);
    EXPECT_DOUBLE_EQ(Recorded(*crystallize, "inputRadius"), 16);
    t->SetSubFilter(nullptr);
    EXPECT_EQ(Pixels(t->GetOutputCIImage()), Plain(p, 0.25));
    t->inputTime(0.5);
    EXPECT_DOUBLE_EQ(Recorded(*crystallize, "inputRadius"), 16); // no longer reached
    EXPECT_EQ(Pixels(t->GetOutputCIImage()), Plain(p, 0.5));
}

TEST(ZbCITransitionTest, RefusedAnimatedInputIsLoggedAndTheFrameGoesOn) {
    test::SyslogCapture log;
    const Pair p;
    auto t = Between(p);
    t->SetSubFilter(test::SubFilter(std::make_shared<ZbCIExposureAdjust>(), QStringLiteral("inputNope"), 0, 10));
    t->inputTime(0.5);
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=ZbCoreImage.ZbCITransitionSubFilter.inputTime,msg=fail to set prop : inputNope = 10")));
    EXPECT_FALSE(Pixels(t->GetOutputCIImage()).isNull());
    // A sub-filter without a filter is an error of the caller's.
    t->SetSubFilter(test::SubFilter(nullptr, QStringLiteral("inputEV"), 0, 1));
    EXPECT_THROW(t->inputTime(0.5), NilObjectException);
}

TEST(ZbCITransitionTest, TimesPastTheEndsReachTheKernelsLimited) {
    // The value past the end is passed as the formula gives it; the kernel
    // limits it (a radius of −20 renders as the smallest crystal).
    const Picture picture = test::NoisyPicture(50, 40, 9);
    auto crystallize = std::make_shared<ZbCICrystallize>();
    const auto sub = test::SubFilter(crystallize, QStringLiteral("inputRadius"), 0, 10);
    sub->inputTime(1.5);
    EXPECT_DOUBLE_EQ(Recorded(*crystallize, "inputRadius"), -20);
    auto smallest = std::make_shared<ZbCICrystallize>();
    smallest->inputRadius(1);
    EXPECT_EQ(test::Render(crystallize, picture), test::Render(smallest, picture));
}

TEST(ZbCITransitionTest, EveryTimeSetIsLoggedWhileLoggingIsOn) {
    test::DevLogCapture log;
    const Pair p;
    auto t = Between(p);
    t->inputTime(0.25);
    t->inputTime(1);
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ZbCoreImage.ZbCITransition.inputTime|inputTime=0.25")));
    EXPECT_TRUE(log.WaitFor(QStringLiteral("ZbCoreImage.ZbCITransition.inputTime|inputTime=1")));
}
