// The setting dialog's preview computed on its worker while the main thread
// runs the dialog: a slow render holds nothing still, and of the previews
// asked for only the latest is shown.
#include "../FilterFixtures.h"

#include "coreimage/filters/FilterClasses.h"
#include "coreimage/filters/ZbCoreImageSettingDialog.h"
#include "platform/imaging/CoreImageFilter.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace kavio {
namespace {

using ZbCoreImage::ZbCIFilterRef;

// "KVTestGated": its output is the input's extent filled with red of the
// level inputRadius, each tile made only once the gate is open (or after
// five seconds, so that a render on the main thread cannot hang the test).
// Registered while the object lives.
struct GatedFilter {
    static inline std::atomic<bool> open{false};
    static inline std::atomic<int> tilesDone{0};
    GatedFilter() {
        using namespace CocoaLibMod;
        open = false;
        tilesDone = 0;
        CIFilterDefinition d;
        d.name = QStringLiteral("KVTestGated");
        d.inputs = {{QStringLiteral("inputImage"), CIValue::Kind::Image, CIValue()},
                    {QStringLiteral("inputRadius"), CIValue::Kind::Number, 0.0}};
        d.output = [](const CIFilterArguments& a) -> CIImageRef {
            const CIImageRef input = a.Image(QStringLiteral("inputImage"));
            if (!input) return nullptr;
            const int level = std::clamp(int(a.Number(QStringLiteral("inputRadius"))), 0, 255);
            return CIImage::imageWithTileRenderer(input->extent(), [level](const QRect&, QImage& into) {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (!open.load() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
                into.fill(qRgb(level, 0, 0));
                ++tilesDone;
            });
        };
        CIFilterRegistry::Register(std::move(d));
    }
    ~GatedFilter() { CocoaLibMod::CIFilterRegistry::Unregister(QStringLiteral("KVTestGated")); }
    GatedFilter(const GatedFilter&) = delete;
    GatedFilter& operator=(const GatedFilter&) = delete;
};

// A dialog without controls whose "slider" is a number.
class RadiusDialog : public ZbCoreImageSettingDialog {
public:
    int radius = 10;
    void Move(int to) {
        radius = to;
        UpdatePreview();
    }

protected:
    void UpdateFilter(const ZbCIFilterRef& filter) override {
        filter->SetValueForKey(double(radius), QStringLiteral("inputRadius"));
    }
};

// While a slow preview renders, the dialog's main thread goes on: a move
// returns at once and the event loop turns (a timer ticks) with no render
// finished; the move's request stops the first preview, which is never
// shown; once the renders may end, only the latest values show.
TEST(CoreImageSettingDialogPreview, ASlowPreviewLeavesTheMainThreadFreeAndOnlyTheLatestShows) {
    FilterClasses::RegisterClasses();
    const GatedFilter gated;
    const ZbCIFilterRef filter = test::Bound(QStringLiteral("KVTestGated"));
    RadiusDialog dialog;
    int shows = 0;
    int ticks = 0;
    int tilesWhileFree = -1;
    bool pendingWhileFree = false;
    QRgb shown = 0;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.Move(60);
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
        tick.start(1);
        test::WaitUntil([&] { return ticks >= 5; }, 2000);
        tilesWhileFree = GatedFilter::tilesDone.load();
        pendingWhileFree = dialog.PreviewPending();
        GatedFilter::open = true;
        EXPECT_TRUE(test::WaitUntil([&] { return !dialog.PreviewPending(); }));
        shown = dialog.PreviewOut()->Image().pixel(5, 5);
        dialog.hide();
    });
    dialog.ShowModalWithFilter(filter, test::NoisyPicture(40, 30, 4), test::SolidPicture(40, 30, Qt::white),
                               [&] { ++shows; }, false);
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(tilesWhileFree, 0) << "no render ran on the main thread";
    EXPECT_TRUE(pendingWhileFree);
    EXPECT_EQ(shows, 1) << "the first preview, stopped, was never shown";
    EXPECT_EQ(shown, qRgb(60, 0, 0));
}

// The end of the modal run stops the render under way: nothing is shown
// after it, and the dialog's worker is gone before the run returns.
TEST(CoreImageSettingDialogPreview, TheEndOfTheRunDropsThePreviewUnderWay) {
    FilterClasses::RegisterClasses();
    const GatedFilter gated;
    RadiusDialog dialog;
    int shows = 0;
    QTimer::singleShot(0, &dialog, [&] { dialog.hide(); });
    std::thread opener([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        GatedFilter::open = true;
    });
    dialog.ShowModalWithFilter(test::Bound(QStringLiteral("KVTestGated")), test::NoisyPicture(40, 30, 4),
                               test::SolidPicture(40, 30, Qt::white), [&] { ++shows; }, false);
    opener.join();
    test::WaitUntil([] { return false; }, 50);
    EXPECT_EQ(shows, 0);
    EXPECT_FALSE(dialog.PreviewPending());
}

} // namespace
} // namespace kavio
