// The filter task: the picture it works on, its own copy of the filter, the
// settings dialog, its archive, and cancelling (alone, and two tasks from one
// saved filter cancelled apart; label "threads").
#include "picture/edit/TPicEditFilter.h"

#include "EditFixtures.h"
#include "FakeDialogs.h"
#include "messages/MC.h"
#include "picture/edit/TPicEditTurn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace kavio {
namespace {

using test::RunPic;

// Runs filter tasks against an expected image that is made by applying the same filter text
// directly to a deep copy. Each text here is a square size, a divisor, the weights row by row and
// two closing fields. Filter parses such a text, Filtered computes the expected pixels and RunPic
// drives the task. The later tests add a second thread: a slow filter is started, watched through
// its progress and cancelled from outside. Since a run changes its picture in place, expected and
// "before" images have to be taken before the task starts.
const QString kBlur = QStringLiteral("3,9,1,1,1,1,1,1,1,1,1,0,0.000,");
const QString kEdge = QStringLiteral("3,1,-1,-1,-1,-1,8,-1,-1,-1,-1,4,0.000,");
const QString kPlaceholder = QStringLiteral("3,0,0,0,0,0,1,0,0,0,0,0,0.000,");

PictureFilter Filter(const QString& text) {
    PictureFilter f;
    f.InitWithArchive(text);
    return f;
}

// What the filter makes of a copy of the picture.
QImage Filtered(const Picture& p, const QString& text) {
    // The filter writes into the picture it is given, so it works on a detached copy here.
    // Otherwise p would already be filtered when the task under test receives it.
    const Picture copy = PictureObject::FromImage(p->Image().copy());
    Filter(text).AcceptFilterToPicture(copy);
    return copy->Image();
}

TEST(TPicEditFilterTest, FiltersThePictureItIsGivenInPlace) {
    const PictureFilter blur = Filter(kBlur);
    TPicEditFilter task(nullptr, &blur);
    EXPECT_EQ(task.TaskName(), MC::Act_ApplyFilter());
    const Picture p = test::NoisePicture(30, 20, 1);
    const QImage expected = Filtered(p, kBlur);
    EXPECT_EQ(RunPic(task, p), p) << "the same object, changed";
    EXPECT_TRUE(test::SameBytes(p->Image(), expected));
    EXPECT_EQ(task.ErrorCode(), 0);
    // The picture has 20 rows and the last row index is 19, so a completed run ends at 95 and not
    // at 100.
    EXPECT_EQ(task.GetProgress(), 95) << "the filter's: trunc(19 / 20 × 100)";
    EXPECT_EQ(task.GetStates(), MC::FillMsg(MC::Msg_Doing_r(), MC::Act_ApplyFilter()));

    // The run's picture is not kept: run again, the new picture is filtered.
    const Picture second = test::NoisePicture(12, 9, 2);
    const QImage expected2 = Filtered(second, kBlur);
    EXPECT_EQ(RunPic(task, second), second);
    EXPECT_TRUE(test::SameBytes(second->Image(), expected2));
}

TEST(TPicEditFilterTest, TheConstructorsPictureWinsAndNoPictureIsError4) {
    const PictureFilter edge = Filter(kEdge);
    const Picture mine = test::NoisePicture(16, 16, 3), given = test::NoisePicture(16, 16, 4);
    // Both images are computed before the run. The copy of the given picture is deep, so it would
    // reveal a write to the picture that loses to the constructor's.
    const QImage expected = Filtered(mine, kEdge), untouched = given->Image().copy();
    TPicEditFilter task(mine, &edge);
    EXPECT_EQ(RunPic(task, given), mine);
    EXPECT_TRUE(test::SameBytes(mine->Image(), expected));
    EXPECT_TRUE(test::SameBytes(given->Image(), untouched));
    EXPECT_EQ(task.ParamImg(), mine);

    TPicEditFilter none(nullptr, &edge);
    EXPECT_EQ(RunPic(none, nullptr), nullptr);
    EXPECT_EQ(none.ErrorCode(), 4);
    // With no picture from either side the task fails before it announces the work, so its state
    // text must not be the "doing" message.
    EXPECT_NE(none.GetStates(), MC::FillMsg(MC::Msg_Doing_r(), MC::Act_ApplyFilter()));
}

TEST(TPicEditFilterTest, HoldsItsOwnCopyOfTheFilter) {
    PictureFilter item = Filter(kBlur);
    TPicEditFilter task(nullptr, &item);
    ASSERT_TRUE(task.ParamFilter());
    EXPECT_NE(task.ParamFilter().get(), &item);
    // The menu item's filter is changed after the task was made. The task must still carry the
    // blur text, which shows that it holds a copy and no reference to the item.
    item.InitWithArchive(kEdge);
    EXPECT_EQ(task.ParamFilter()->Archive(), kBlur);
    task.ReqCancel();
    EXPECT_FALSE(item.ShouldStop.load()) << "a cancel stops the task's filter, not the item's";

    // Without a filter: the 3 × 3 identity with divisor 0, which divides by 1.
    TPicEditFilter plain;
    // The placeholder has weight 1 in the centre and 0 elsewhere, so each pixel is 1 × itself / 1
    // and the bytes have to come out unchanged.
    EXPECT_EQ(plain.ParamFilter()->Archive(), kPlaceholder);
    const Picture p = test::NoisePicture(9, 7, 5);
    const QImage before = p->Image().copy();
    EXPECT_EQ(RunPic(plain, p), p);
    EXPECT_TRUE(test::SameBytes(p->Image(), before));
}

TEST(TPicEditFilterTest, ArchiveCarriesTheFiltersText) {
    const PictureFilter edge = Filter(kEdge);
    TPicEditFilter task(test::NoisePicture(4, 4, 6), &edge);
    const TaskRef copy = task.Copy();
    auto* filterCopy = dynamic_cast<TPicEditFilter*>(copy.get());
    ASSERT_TRUE(filterCopy);
    EXPECT_EQ(filterCopy->ParamFilter()->Archive(), kEdge);
    EXPECT_EQ(filterCopy->ParamImg(), nullptr) << "a picture is never archived";

    // Another task's archive leaves the placeholder in place.
    TPicEditFilter plain;
    plain.InitWithArchive(TPicEditTurn(nullptr, true).Archive());
    EXPECT_EQ(plain.ParamFilter()->Archive(), kPlaceholder);
}

TEST(TPicEditFilterTest, SettingsFromTheCustomFilterDialog) {
    test::FakeDialogs dialogs;
    const Picture picture = test::NoisePicture(8, 8, 7), preview = test::NoisePicture(4, 4, 8);
    // The preview is a different object from the picture that is passed in, so the pointer
    // comparisons below tell which of the two ended up where.
    dialogs.filter->previewOfResult = preview;

    // A Nil picture: false, no dialog.
    TPicEditFilter task;
    EXPECT_FALSE(task.OpenSettingWindow(nullptr));
    EXPECT_TRUE(dialogs.filter->calls.isEmpty());

    // Cancel: false, the filter kept.
    dialogs.filter->settings = test::Dict({{QStringLiteral("UserSelectedOK"), false},
                                           {QStringLiteral("FilterString"), kEdge}});
    // The answer holds a usable filter text although OK was not chosen. That the placeholder stays
    // shows that the flag decides, not the presence of a text.
    EXPECT_FALSE(task.OpenSettingWindow(picture));
    EXPECT_EQ(task.ParamFilter()->Archive(), kPlaceholder);
    EXPECT_EQ(task.GetPreviewOfResult(), nullptr);

    // OK: the chosen filter and the dialog's preview.
    dialogs.filter->calls.clear();
    // Only the flag changes and the filter text stays the same, so the different outcome comes
    // from OK alone. The call list was cleared first because one script serves every dialog and
    // would still hold the calls of the cancelled one.
    dialogs.filter->settings->SetValue(QStringLiteral("UserSelectedOK"), true);
    EXPECT_TRUE(task.OpenSettingWindow(picture));
    // The order matters: the dialog needs its source before it is shown, and the settings and the
    // preview are read after the modal step but before Close.
    EXPECT_EQ(dialogs.filter->calls, (QStringList{QStringLiteral("SetPreviewSource"), QStringLiteral("ShowModal"),
                                                   QStringLiteral("GetSettingDict"),
                                                   QStringLiteral("GetPreviewOfresult"), QStringLiteral("Close")}));
    EXPECT_EQ(dialogs.filter->shownPicture, picture);
    EXPECT_EQ(task.ParamFilter()->Archive(), kEdge);
    EXPECT_EQ(task.GetPreviewOfResult(), preview);
    EXPECT_EQ(task.ParamImg(), nullptr) << "the picture of the request is not kept";

    // Declared after the fakes, so it is destroyed before them: the fake factories come back
    // first, and then the ones that were registered before the test.
    test::NoDialogs none;
    TPicEditFilter alone;
    EXPECT_FALSE(alone.OpenSettingWindow(picture));
}

// A 15 × 15 blur: slow enough to be caught running.
PictureFilter Dense() {
    // 15 × 15 = 225 weights of 1 with divisor 225 give a plain mean. Each pixel needs 225 products
    // where the 3 × 3 blur needs 9, which gives the polling thread time to step in.
    QString text = QStringLiteral("15,225,");
    for (int i = 0; i < 225; ++i) text += QStringLiteral("1,");
    return Filter(text + QStringLiteral("0,0.000,"));
}

// Runs the task on its own thread (its pixels on that thread only) and asks
// for a cancel once its filter has reached 10 %.
struct CancelledRun {
    // Stays -1 unless RunAndCancel has read a progress, so it cannot be mistaken for a real
    // percentage.
    int progressAtCancel = -1;
    Picture result;
};
// Polls the progress from the calling thread while the runner works. The done flag ends the wait
// if the run finishes or fails before 10 %, which would otherwise loop for ever. The task should
// be fresh: one that still shows 10 % or more from an earlier run would be cancelled at once.
CancelledRun RunAndCancel(TPicEditFilter& task, const Picture& picture) {
    CancelledRun out;
    std::atomic<bool> done{false};
    std::thread runner([&] {
        imaging::PixelPool::ScopedLimits one({1, 0, 0});
        out.result = RunPic(task, picture);
        done = true;
    });
    while (!done && task.GetProgress() < 10) std::this_thread::yield();
    // Read before the cancel is asked for, so it is a lower bound: the rows worked until the task
    // notices the cancel can only raise the progress.
    out.progressAtCancel = task.GetProgress();
    task.ReqCancel();
    // The join has to come before the return, because the runner writes out.result through a
    // reference to this frame.
    runner.join();
    return out;
}

TEST(TPicEditFilterTest, CancelDuringTheRunAnswersNilWithTheStopRowsProgress) {
    const PictureFilter wide = Dense();
    TPicEditFilter task(nullptr, &wide);
    const Picture p = test::NoisePicture(800, 600, 9);
    const QImage before = p->Image().copy();
    const CancelledRun run = RunAndCancel(task, p);
    ASSERT_GE(run.progressAtCancel, 10);
    // With 600 rows a full run ends at trunc(599 / 600 × 100) = 99, so a value of 99 cannot be
    // told from a finished run and the test would prove nothing.
    ASSERT_LT(run.progressAtCancel, 99) << "the run ended before the cancel: make the picture bigger";
    EXPECT_EQ(run.result, nullptr);
    EXPECT_GE(task.GetProgress(), run.progressAtCancel);
    EXPECT_LT(task.GetProgress(), 99);
    // The stop flag of the task's filter is down again after the cancelled run.
    EXPECT_FALSE(task.ParamFilter()->ShouldStop.load());
    // The cancelled run got past 10 % of the rows, yet the picture is byte for byte the old one:
    // no half-filtered image is left behind.
    EXPECT_TRUE(test::SameBytes(p->Image(), before));

    // Cancelled before the run: Nil at once, nothing done.
    TPicEditFilter early(nullptr, &wide);
    // A cancel asked for before Run is not forgotten when the run starts. Progress 0 shows that no
    // row was worked.
    early.ReqCancel();
    EXPECT_EQ(RunPic(early, p), nullptr);
    EXPECT_EQ(early.GetProgress(), 0);
    EXPECT_TRUE(test::SameBytes(p->Image(), before));
}

// Both tasks are built from one filter object and run at the same time. If they shared its stop
// flag, cancelling the first would also end the second.
TEST(TPicEditFilterTest, TwoTasksFromOneSavedFilterAreCancelledApart) {
    const PictureFilter item = Dense(); // the saved filter's object, as its menu item holds it
    TPicEditFilter first(nullptr, &item), second(nullptr, &item);
    const Picture a = test::NoisePicture(800, 600, 10), b = test::NoisePicture(120, 90, 11);
    const QImage aBefore = a->Image().copy();
    // Computed before either thread starts, as the second task changes b in place.
    const QImage bExpected = Filtered(b, item.Archive());

    Picture bResult;
    std::thread other([&] { bResult = RunPic(second, b); });
    const CancelledRun run = RunAndCancel(first, a);
    // Both threads are joined before the checks, since bResult and the pixels of b are written on
    // the other thread.
    other.join();

    EXPECT_EQ(run.result, nullptr);
    EXPECT_TRUE(test::SameBytes(a->Image(), aBefore));
    EXPECT_EQ(bResult, b) << "the other task runs to its end";
    EXPECT_TRUE(test::SameBytes(b->Image(), bExpected));
    EXPECT_FALSE(second.IsCanceled());
}

} // namespace
} // namespace kavio
