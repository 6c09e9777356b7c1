// The Core Image edit task: what its run edits (the rectangle cases, the
// target view, copies), its archive, and its settings request against the
// test dialogs.
#include "EditFixtures.h"

#include "../FilterFixtures.h"
#include "core/archive/DictionaryServices.h"
#include "coreimage/filters/ColorFilters.h"
#include "coreimage/filters/GaussianFilters.h"
#include "coreimage/filters/GeometryFilters.h"
#include "coreimage/filters/TPicEditCoreImageFilter.h"
#include "messages/MC.h"
#include "platform/imaging/PixelPool.h"
#include "support/CoordinatesPrint.h"
#include "support/SyslogCapture.h"

#include <gtest/gtest.h>
#include <atomic>
#include <memory>

namespace kavio {
namespace {

using Coordinates::sRect;
using ZbCoreImage::ZbCIFilterRef;

// Mid-range channels, so that raising the exposure changes them; black would stay black and look
// unfiltered.
const QColor kFlat(100, 50, 20);

// One stop more exposure. It works on each pixel alone, so a changed area has sharp borders; a
// blur would leave the middle of a flat picture as it was and could not show what was filtered.
std::shared_ptr<ZbCIExposureAdjust> Brighter() {
    auto f = std::make_shared<ZbCIExposureAdjust>();
    f->inputEV(1.0f);
    return f;
}

// Passes an empty Variant for a null picture, which is a run with no input. The answer is null
// when the task's result holds no picture.
Picture RunOn(const TaskRef& task, const Picture& given) {
    const Variant result = task->Run(given ? Variant(given) : Variant());
    return result.ObjectAs<PictureObject>();
}

// Every pixel of `result` inside `changed` differs from the flat colour, and
// every one outside equals it.
void ExpectChangedExactly(const Picture& result, const sRect& changed) {
    ASSERT_NE(result, nullptr);
    const QImage& img = result->Image();
    // The rectangle is origin and size, so {600, 400, 40, 80} takes in x 600 to 639 and y 400 to
    // 479, the last pixel of a 640 x 480 picture included.
    const QRect inside(int(changed.x), int(changed.y), int(changed.w), int(changed.h));
    // Wrong pixels are counted and checked once at the end; a check per pixel could print 307200
    // failures for one 640 x 480 picture.
    int wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool same = img.pixel(x, y) == kFlat.rgb();
            if (inside.contains(x, y) && same) ++wrongInside;
            if (!inside.contains(x, y) && !same) ++wrongOutside;
        }
    EXPECT_EQ(wrongInside, 0);
    EXPECT_EQ(wrongOutside, 0);
}

TEST(CoreImageEditRun, RectangleDecidesWhatIsFilteredOn640x480) {
    struct Case {
        const char* what;
        sRect paramR;
        sRect changed; // w 0: the source itself comes back
    };
    // The corner case runs from 600 to 700 and from 400 to 500, and the picture cuts it to 640 -
    // 600 = 40 by 480 - 400 = 80. The one around the picture reaches from -10 to 650 and 490, so
    // nothing is left out. The last starts at x 700, past the right edge, and leaves nothing to
    // filter, which is not an error.
    const Case cases[] = {
        {"no rectangle: whole picture", {0, 0, 0, 0}, {0, 0, 640, 480}},
        {"rectangle over the corner: cut to the picture", {600, 400, 100, 100}, {600, 400, 40, 80}},
        {"rectangle around the picture: whole picture", {-10, -10, 660, 500}, {0, 0, 640, 480}},
        {"rectangle beside the picture: the source itself", {700, 0, 50, 50}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Picture source = test::SolidPicture(640, 480, kFlat);
        auto task = std::make_shared<TPicEditCoreImageFilter>(source, Brighter(), c.paramR, nullptr);
        const Picture result = RunOn(task, nullptr);
        if (c.changed.w == 0) {
            // Same object, not just equal pixels: with nothing to filter the run makes no copy.
            // The other cases must give a new picture.
            EXPECT_EQ(result, source);
        } else {
            EXPECT_NE(result, source);
            ExpectChangedExactly(result, c.changed);
        }
        EXPECT_EQ(source->Image().pixel(639, 479), kFlat.rgb()) << "the given picture is never changed";
        EXPECT_EQ(task->ErrorCode(), 0);
    }
}

TEST(CoreImageEditRun, WithoutPictureOfItsOwnTheRunEditsThePictureItIsGiven) {
    auto task = std::make_shared<TPicEditCoreImageFilter>(ZbCIFilterRef(Brighter()));
    ExpectChangedExactly(RunOn(task, test::SolidPicture(64, 48, kFlat)), {0, 0, 64, 48});
    // With neither a picture of its own, nor a view, nor an input, the run has nothing to edit and
    // answers null.
    EXPECT_EQ(RunOn(std::make_shared<TPicEditCoreImageFilter>(ZbCIFilterRef(Brighter())), nullptr), nullptr);
}

TEST(CoreImageEditRun, TargetViewsPictureAndSelectionWinOverTheTasksOwn) {
    test::FakeEditor view;
    view.picture = test::SolidPicture(640, 480, kFlat);
    const Picture own = test::SolidPicture(32, 32, kFlat);
    // The task's own rectangle would change just the corner from 600, 400 of the view's picture. A
    // result changed all over therefore shows that the rectangle is ignored while a view is the
    // target.
    auto task = std::make_shared<TPicEditCoreImageFilter>(own, Brighter(), sRect{600, 400, 100, 100}, &view);

    // No selection: the whole of the view's picture.
    ExpectChangedExactly(RunOn(task, test::SolidPicture(16, 16, kFlat)), {0, 0, 640, 480});
    // A selection: that part of it.
    view.selection = {10, 20, 30, 40};
    // The same task runs again, so the selection is read at run time and not when the task is
    // made. Flat pixels outside it also show that the first run wrote nothing back into the view's
    // picture.
    ExpectChangedExactly(RunOn(task, nullptr), {10, 20, 30, 40});
}

TEST(CoreImageEditRun, ClosedViewOrViewWithoutPictureFailsTheRunCleanly) {
    auto view = std::make_unique<test::FakeEditor>();
    auto withoutPicture = std::make_shared<TPicEditCoreImageFilter>(view.get(), Brighter());
    // The picture given to the run is no substitute: a task aimed at a view without a picture
    // fails.
    EXPECT_EQ(RunOn(withoutPicture, test::SolidPicture(8, 8, kFlat)), nullptr);
    EXPECT_EQ(withoutPicture->ErrorCode(), PicEditTask::ErrorEditRaised);

    view->picture = test::SolidPicture(8, 8, kFlat);
    auto task = std::make_shared<TPicEditCoreImageFilter>(view.get(), Brighter());
    // Copied while the view still exists, so the copy has to notice the closing for itself.
    const TaskRef replay = task->Copy();
    view.reset();
    EXPECT_EQ(task->ParamTargetView(), nullptr);
    // The task still knows that it was meant for a view although the pointer is null now. That
    // difference makes it fail below where a task without a view would edit the picture it is
    // given.
    EXPECT_TRUE(task->HasTargetView());
    for (const TaskRef& t : {TaskRef(task), replay}) {
        EXPECT_EQ(RunOn(t, test::SolidPicture(8, 8, kFlat)), nullptr);
        EXPECT_EQ(t->ErrorCode(), PicEditTask::ErrorEditRaised);
    }
}

TEST(CoreImageEditRun, PartialEditWithoutFilterFailsWholeEditGivesNothing) {
    const Picture source = test::SolidPicture(20, 20, kFlat);
    // No filter, but a rectangle: filtering a part raises an error. The task below has no
    // rectangle and also gives no picture, yet its error code stays 0, so a null result alone
    // doesn't tell the two apart.
    auto part = std::make_shared<TPicEditCoreImageFilter>(source, nullptr, sRect{0, 0, 10, 10}, nullptr);
    EXPECT_EQ(RunOn(part, nullptr), nullptr);
    EXPECT_EQ(part->ErrorCode(), PicEditTask::ErrorEditRaised);
    auto whole = std::make_shared<TPicEditCoreImageFilter>(source, nullptr);
    EXPECT_EQ(RunOn(whole, nullptr), nullptr);
    EXPECT_EQ(whole->ErrorCode(), 0);
}

TEST(CoreImageEditRun, CancelStopsTheRenderBetweenTilesAndGivesNoPicture) {
    // Two threads, one row per tile. The first tile raises the task's cancel
    // flag; by then the other thread may have begun any number of tiles (the
    // first one's thread can be held up before it raises), and it may still
    // begin the one it had already looked at the flag for, but no other.
    imaging::PixelPool::ScopedLimits oneRowTiles({2, 0, 1});
    // Starts at -1 so that a flag never raised is caught by the check for at least 1 below.
    auto begunWhenRaised = std::make_shared<std::atomic<int>>(-1);
    // The counter belongs to the filter, and the filter is built from `raise`, so the callback
    // takes this pointer by reference and it is filled in before the run starts.
    std::shared_ptr<std::atomic<int>> tiles;
    auto raise = [&tiles, begunWhenRaised](int tile, const std::weak_ptr<Task>& owner) {
        if (tile == 0)
            if (auto t = owner.lock()) {
                t->ReqCancel();
                // Read after the cancel is raised, never before: tiles begun in between are then
                // already counted, and at most the one the other thread had passed its check for
                // can still follow.
                begunWhenRaised->store(tiles->load());
            }
    };
    auto filter = std::make_shared<test::TaskTileFilter>(raise);
    tiles = filter->tiles;
    const Picture source = test::SolidPicture(50, 100, kFlat);
    auto task = std::make_shared<TPicEditCoreImageFilter>(source, filter);
    // Set once both exist: the task needs the filter to be made, and the filter needs the task to
    // hand it to the callback.
    filter->task = task;
    EXPECT_EQ(RunOn(task, nullptr), nullptr);
    ASSERT_GE(begunWhenRaised->load(), 1);
    // If 3 tiles had begun when the flag was raised, at most 4 may have begun in the end. The
    // picture has 100 rows and so 100 tiles, which the next check uses as its limit.
    EXPECT_LE(filter->tiles->load(), begunWhenRaised->load() + 1);
    EXPECT_LT(filter->tiles->load(), 100) << "the render ran on to the end";
    EXPECT_EQ(task->ErrorCode(), Task::ErrorCanceled);
    EXPECT_EQ(source->Image().pixel(0, 0), kFlat.rgb());
}

// ---------------------------------------------------------------- archive

TEST(CoreImageEditArchive, BloomTaskComesBackWithItsInputsAndRectangle) {
    auto bloom = std::make_shared<ZbCIBloom>();
    bloom->inputRadius(7.5f);
    bloom->inputIntensity(0.25f);
    test::FakeEditor view;
    auto task = std::make_shared<TPicEditCoreImageFilter>(test::SolidPicture(8, 8, kFlat), bloom,
                                                          sRect{10, 20, 30, 40}, &view);

    auto restored = std::make_shared<TPicEditCoreImageFilter>();
    restored->InitWithArchive(task->Archive());
    const auto filter = std::dynamic_pointer_cast<ZbCIBloom>(restored->ParamFilter());
    ASSERT_NE(filter, nullptr);
    // A new filter object of the same class and with the same archive: the inputs travelled
    // through the text, not through a shared pointer.
    EXPECT_NE(filter, bloom);
    EXPECT_EQ(filter->Archive(), bloom->Archive());
    EXPECT_EQ(restored->ParamR(), (sRect{10, 20, 30, 40}));
    EXPECT_EQ(restored->TaskName(), MC::Act_ApplyFilter() + QStringLiteral(":") + bloom->DisplayName);
    // The picture and the view stay out of the archive, so a restored task edits what its run is
    // given.
    EXPECT_EQ(restored->ParamP(), nullptr);
    EXPECT_FALSE(restored->HasTargetView());
}

TEST(CoreImageEditArchive, CopyKeepsTheViewCopyForFileDropsIt) {
    test::FakeEditor view;
    view.picture = test::SolidPicture(30, 30, QColor(0, 0, 0));
    auto task = std::make_shared<TPicEditCoreImageFilter>(test::SolidPicture(8, 8, kFlat), Brighter(),
                                                          sRect{1, 2, 3, 4}, &view);
    const auto copy = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(task->Copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ParamTargetView(), &view);
    EXPECT_EQ(copy->ParamR(), (sRect{1, 2, 3, 4}));
    // The copy drops the task's own picture but keeps the view and the rectangle.
    EXPECT_EQ(copy->ParamP(), nullptr);
    ASSERT_NE(copy->ParamFilter(), nullptr);
    // The filter is copied too, so changing the settings of one task leaves the other's alone.
    EXPECT_NE(copy->ParamFilter(), task->ParamFilter());
    EXPECT_EQ(copy->ParamFilter()->Archive(), task->ParamFilter()->Archive());

    // The folder window's task over its single-picture panel: the batch's
    // copy for one file edits that file's picture, not the panel's.
    auto batch = std::make_shared<TPicEditCoreImageFilter>(&view, Brighter());
    const auto forFile = std::dynamic_pointer_cast<TPicEditCoreImageFilter>(batch->CopyForFile());
    ASSERT_NE(forFile, nullptr);
    EXPECT_FALSE(forFile->HasTargetView());
    const Picture file = test::SolidPicture(12, 9, kFlat);
    // Had the copy edited the panel's 30 x 30 black picture, the pixels beyond 12 x 9 would not
    // have the flat colour and would be counted as wrong.
    ExpectChangedExactly(RunOn(forFile, file), {0, 0, 12, 9});
    EXPECT_EQ(file->Image().pixel(0, 0), kFlat.rgb());
}

TEST(CoreImageEditArchive, MissingKeysReadAsZeroMissingTagChangesNothing) {
    auto task = std::make_shared<TPicEditCoreImageFilter>(test::SolidPicture(8, 8, kFlat), Brighter(),
                                                          sRect{5, 6, 7, 8}, nullptr);
    const ZbCIFilterRef filter = task->ParamFilter();

    DictionaryRef untagged = Dictionary::Create();
    // A value unlike the task's own 5, so that reading any of the untagged dictionary would show
    // in ParamR.
    untagged->SetValue(QStringLiteral("ParamR.x"), Variant(int64_t(99)));
    test::SyslogCapture log;
    task->InitWithArchive(DictionaryServices::Dictionary_Description(untagged));
    EXPECT_EQ(log.CountOf(QStringLiteral("InitTaskWithArchive: Invalid archive dict. fail to init.")), 1);
    EXPECT_EQ(task->ParamR(), (sRect{5, 6, 7, 8}));
    EXPECT_EQ(task->ParamFilter(), filter);

    // Tagged, without "ParamR" keys and with a "ParamFilter" that is no filter.
    DictionaryRef tagged = DictionaryServices::CreateSignedDict(*task);
    tagged->SetValue(QStringLiteral("ParamFilter"), Variant(QStringLiteral("not a filter")));
    task->InitWithArchive(DictionaryServices::Dictionary_Description(tagged));
    // The two fields are restored independently: missing rectangle keys overwrite it with zeros,
    // while a "ParamFilter" of the wrong kind leaves the old filter object in place.
    EXPECT_EQ(task->ParamR(), (sRect{0, 0, 0, 0}));
    EXPECT_EQ(task->ParamFilter(), filter);
}

// ---------------------------------------------------------------- settings

TEST(CoreImageEditSettings, FilterWithoutDialogAnswersFalseAndShowsNothing) {
    test::ScopedTestDialogs dialogs;
    for (const ZbCIFilterRef& filter : {ZbCIFilterRef(std::make_shared<ZbCIAffineTransform>()), ZbCIFilterRef()}) {
        auto task = std::make_shared<TPicEditCoreImageFilter>(filter);
        EXPECT_FALSE(task->OpenSettingWindow());
    }
    // The factories were never called, so the answer false comes before a dialog is made, not from
    // one that was cancelled.
    EXPECT_EQ(dialogs.made, 0);
}

TEST(CoreImageEditSettings, WithoutViewOrPictureTheDialogRunsWithoutPreviewAndOkAnswersTrue) {
    test::ScopedTestDialogs dialogs;
    auto blur = std::make_shared<ZbCIGaussianBlur>();
    auto task = std::make_shared<TPicEditCoreImageFilter>(ZbCIFilterRef(blur));
    // Starts as true, the value the test must not end with, so an action that never ran would fail
    // it.
    bool sawWindow = true;
    test::WhenModal([&](test::TestSettingDialog& d) {
        sawWindow = d.PreviewBox() != nullptr;
        d.slider->setValue(42);
        d.ok->click();
    });
    EXPECT_TRUE(task->OpenSettingWindow());
    EXPECT_FALSE(sawWindow);
    EXPECT_EQ(blur->GetSettings()->Lookup(QStringLiteral("inputRadius"), Variant(-1.0)).DoubleValue(), -1.0)
        << "no preview: the dialog never wrote into the filter";
}

TEST(CoreImageEditSettings, WithViewThePreviewGoesToTheViewAndEndsWithTheDialog) {
    test::ScopedTestDialogs dialogs;
    test::FakeEditor view;
    view.picture = test::SolidPicture(40, 30, kFlat);
    auto blur = std::make_shared<ZbCIGaussianBlur>();
    auto task = std::make_shared<TPicEditCoreImageFilter>(&view, blur);
    int updatesWhileOpen = -1;
    test::WhenModal([&](test::TestSettingDialog& d) {
        // Waits for the first preview before moving the slider; otherwise the two requests might
        // be shown as one and the count below would not be 2.
        test::WaitForPreview(d);
        d.slider->setValue(42);
        test::WaitForPreview(d);
        updatesWhileOpen = view.previewUpdates;
        d.ok->click();
    });
    EXPECT_TRUE(task->OpenSettingWindow(test::SolidPicture(5, 5, kFlat)));
    EXPECT_EQ(updatesWhileOpen, 2) << "the first preview, then the slider's";
    EXPECT_EQ(view.previewEnds, 1);
    EXPECT_EQ(blur->GetSettings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 42.0);

    // Cancel answers false, ends the preview too, and keeps what the
    // previews wrote.
    test::WhenModal([&](test::TestSettingDialog& d) {
        // No wait before Cancel: the 7 must reach the filter although the dialog is left at once.
        d.slider->setValue(7);
        d.cancel->click();
    });
    EXPECT_FALSE(task->OpenSettingWindow());
    // The view counts across both runs, one end for OK and one for Cancel.
    EXPECT_EQ(view.previewEnds, 2);
    EXPECT_EQ(blur->GetSettings()->Value(QStringLiteral("inputRadius")).DoubleValue(), 7.0);
}

} // namespace
} // namespace kavio
