// The transition applier on both drawing paths: the first and last frames
// are the pictures themselves and cover a surface of their size, a frame
// between mixes them, the direct path keeps one context per surface, the
// centre reaches the transition after the first frame's image was taken,
// and failures are logged once per frame, never shown.
#include "FilterFixtures.h"
#include "TransitionFixtures.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "coreimage/filters/CellFilters.h"
#include "coreimage/filters/ZbCITransitionApplier.h"
#include "runtime/RuntimeException.h"
#include "support/QtPrinters.h"
#include "support/SyslogCapture.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

using namespace kavio;
using namespace kavio::ZbCoreImage;

namespace {

const QString kSender = QStringLiteral("sender=ZbCoreImage.ZbCITransitionApplier.ExecuteFilter");
constexpr QRgb kMarker = 0xff00ff00u;

// Exposes the direct path's context.
class Applier : public ZbCITransitionApplier {
public:
    using ZbCITransitionApplier::ZbCITransitionApplier;
    const CocoaLibMod::CIContextRef& SurfaceContext() const { return ZbGraphicsCtx; }
};

// A surface of the pictures' size, filled with the marker colour.
struct Surface {
    QImage image;
    std::unique_ptr<QPainter> painter;
    explicit Surface(QSize size = QSize(64, 48)) : image(size, QImage::Format_ARGB32_Premultiplied) {
        image.fill(kMarker);
        painter = std::make_unique<QPainter>(&image);
    }
    QImage Frame() {
        painter->end();
        const QImage out = image;
        painter->begin(&image);
        return out;
    }
};

struct Pictures {
    Picture a = test::NoisyPicture(64, 48, 21);
    Picture b = test::NoisyPicture(64, 48, 22);
};

QRgb Mix(QRgb a, QRgb b, double t) {
    QRgb out = 0;
    for (int c = 0; c < 32; c += 8)
        out |= QRgb(std::lround((1 - t) * ((a >> c) & 0xff) + t * ((b >> c) & 0xff))) << c;
    return out;
}

int Distance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)),
                     std::abs(qAlpha(a) - qAlpha(b))});
}

} // namespace

TEST(ZbCITransitionApplierTest, FramesAreThePicturesAtTheEndsAndMixedBetween) {
    const Pictures p;
    for (const bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "through a picture");
        auto t = std::make_shared<test::Dissolve>();
        // A sub-filter set: the ends still show the plain dissolve.
        t->SetSubFilter(test::SubFilter(std::make_shared<ZbCICrystallize>(), QStringLiteral("inputRadius"), 1, 25));
        Applier applier(p.a, p.b, t, direct);
        Surface s;
        applier.ExecuteFilter(s.painter.get(), 0);
        EXPECT_EQ(s.Frame(), p.a->Image());
        applier.ExecuteFilter(s.painter.get(), 1);
        EXPECT_EQ(s.Frame(), p.b->Image());

        t->SetSubFilter(nullptr);
        Surface between;
        applier.ExecuteFilter(between.painter.get(), 0.25);
        const QImage frame = between.Frame();
        int far = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (Distance(frame.pixel(x, y), Mix(p.a->Image().pixel(x, y), p.b->Image().pixel(x, y), 0.25)) > 1) ++far;
        EXPECT_EQ(far, 0);
    }
}

TEST(ZbCITransitionApplierTest, FramesStandAtTheirExtentFromTheLowerLeft) {
    // Pictures smaller than the surface sit at its lower-left corner.
    const Picture a = test::SolidPicture(20, 10, Qt::red), b = test::SolidPicture(20, 10, Qt::blue);
    for (const bool direct : {true, false}) {
        Applier applier(a, b, std::make_shared<test::Dissolve>(), direct);
        Surface s(QSize(50, 40));
        applier.ExecuteFilter(s.painter.get(), 0);
        const QImage frame = s.Frame();
        EXPECT_EQ(frame.pixel(0, 39), QColor(Qt::red).rgba()) << direct;
        EXPECT_EQ(frame.pixel(19, 30), QColor(Qt::red).rgba()) << direct;
        EXPECT_EQ(frame.pixel(0, 29), kMarker) << direct;
        EXPECT_EQ(frame.pixel(20, 39), kMarker) << direct;
    }
}

TEST(ZbCITransitionApplierTest, DirectPathKeepsOneContextPerSurface) {
    const Pictures p;
    Applier applier(p.a, p.b, std::make_shared<test::Dissolve>(), true);
    Surface s;
    applier.ExecuteFilter(s.painter.get(), 0.1);
    const std::weak_ptr<CocoaLibMod::CIContext> first = applier.SurfaceContext();
    ASSERT_FALSE(first.expired());
    for (const double t : {0.2, 0.3, 0.4}) applier.ExecuteFilter(s.painter.get(), t);
    EXPECT_EQ(applier.SurfaceContext(), first.lock());

    // Each new surface gets a new context; the old one is let go.
    std::vector<std::unique_ptr<Surface>> others;
    for (int i = 0; i < 3; ++i) {
        const std::weak_ptr<CocoaLibMod::CIContext> previous = applier.SurfaceContext();
        others.push_back(std::make_unique<Surface>());
        applier.ExecuteFilter(others.back()->painter.get(), 0.5);
        ASSERT_TRUE(applier.SurfaceContext());
        EXPECT_TRUE(previous.expired()) << i;
    }
}

TEST(ZbCITransitionApplierTest, CentreReachesTheOutputFromTheSecondFrame) {
    const Pictures p;
    for (const bool direct : {true, false}) {
        auto t = std::make_shared<test::CentredDissolve>();
        ZbCITransitionApplier applier(p.a, p.b, t, direct);
        Surface s(QSize(64, 48));
        applier.ExecuteFilter(s.painter.get(), 0.2);
        applier.ExecuteFilter(s.painter.get(), 0.4);
        ASSERT_EQ(t->seen.size(), 2u);
        EXPECT_EQ(t->seen[0], QPointF(-1, -1)) << direct; // its own centre on the first frame
        EXPECT_EQ(t->seen[1], QPointF(32, 24)) << direct;
    }
}

TEST(ZbCITransitionApplierTest, TransitionWithoutOutputLogsEveryFrameAndDrawsNothing) {
    test::SyslogCapture log;
    const Pictures p;
    for (const bool direct : {true, false}) {
        const int before = log.CountOf(kSender);
        // No target picture: the dissolve has no output.
        Applier applier(p.a, nullptr, std::make_shared<test::Dissolve>(), direct);
        Surface s;
        for (const double t : {0.0, 0.5, 1.0}) applier.ExecuteFilter(s.painter.get(), t);
        EXPECT_EQ(log.CountOf(kSender), before + 3) << direct;
        const QImage frame = s.Frame();
        EXPECT_EQ(frame.pixel(0, 0), kMarker);
        EXPECT_EQ(frame.pixel(63, 47), kMarker);
    }
    EXPECT_THROW(ZbCITransitionApplier(p.a, p.b, nullptr, false), NilObjectException);
}

TEST(ZbCITransitionApplierTest, FailedRenderIsLoggedNotShown) {
    // A paint event must never open a dialog: the direct path renders through
    // the raising path and the applier logs.
    test::SyslogCapture log;
    test::ScopedFailingFilter failing;
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    const Pictures p;
    for (const bool direct : {true, false}) {
        auto t = std::make_shared<test::Dissolve>();
        t->SetSubFilter(test::SubFilter(test::Bound(test::ScopedFailingFilter::kName), QString(), 0, 1));
        ZbCITransitionApplier applier(p.a, p.b, t, direct);
        Surface s;
        applier.ExecuteFilter(s.painter.get(), 0.5);
        EXPECT_EQ(s.Frame().pixel(10, 10), kMarker) << direct;
        applier.ExecuteFilter(s.painter.get(), 1); // the ends need no sub-filter
        EXPECT_EQ(s.Frame(), p.b->Image()) << direct;
    }
    EXPECT_EQ(log.CountOf(kSender + QStringLiteral(",msg=kernel failed")), 2);
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_EQ(prompter->Unanswered(), 0);
}

TEST(ZbCITransitionApplierTest, NoSurfaceStillSetsTheTime) {
    const Pictures p;
    auto t = std::make_shared<test::Dissolve>();
    ZbCITransitionApplier applier(p.a, p.b, t, true);
    applier.ExecuteFilter(nullptr, 0.75);
    EXPECT_DOUBLE_EQ(t->GetSettings()->Value(QStringLiteral("inputTime")).DoubleValue(), 0.75);
    EXPECT_EQ(applier.Filter(), t);
}
