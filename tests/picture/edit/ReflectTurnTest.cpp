// Reflect and quarter-turn tasks: pixels against plain loops on one thread and
// many, progress and cancel, the picture they keep, archives and copies.
#include "picture/edit/TPicEditReflect.h"
#include "picture/edit/TPicEditTurn.h"

#include "EditFixtures.h"
#include "core/archive/DictionaryServices.h"
#include "messages/MC.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using ReflectTurnTestScope = imaging::PixelPool::ScopedLimits;

using test::Raw;
using test::RunPic;

TEST(TPicEditReflectTest, FlipsMatchPlainLoops) {
    // The small sizes cover the edge cases: an odd side has a middle line that must stay in place,
    // and with a width of 1 a left-right flip changes nothing.
    for (const auto& [w, h] : {std::pair{102, 202}, {202, 102}, {142, 142}, {14, 14}, {3, 2}, {1, 5}}) {
        const Picture src = test::NoisePicture(w, h, unsigned(w * h), true);
        for (const auto& [fh, fv] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}}) {
            for (const auto& t : test::OneThreadAndMany()) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " H=" + std::to_string(fh) +
                             " V=" + std::to_string(fv) + ", " + t.label);
                // The limits apply while this object lives, so it must be made before the task
                // runs and stay until the comparison is done. Each round then starts from the
                // usual limits again.
                ReflectTurnTestScope scope(t.limits);
                TPicEditReflect task(nullptr, fh, fv);
                const Picture out = RunPic(task, src);
                ASSERT_TRUE(out);
                // Holds for both flags false as well: the pixels are the same then, but the
                // picture object is a new one.
                EXPECT_NE(out, src);
                ASSERT_EQ(out->Image().size(), src->Image().size());
                EXPECT_EQ(task.ErrorCode(), 0);
                // The first flag mirrors the rows and the second the columns. In a 3 × 2 picture
                // with only the first set, result pixel (0, 0) comes from source (0, 1); with only
                // the second set it comes from (2, 0).
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(Raw(out->Image(), x, y), Raw(src->Image(), fv ? w - 1 - x : x, fh ? h - 1 - y : y))
                            << x << "," << y;
            }
        }
    }
}

TEST(TPicEditTurnTest, QuarterTurnsMatchPlainLoops) {
    for (const auto& [w, h] : {std::pair{102, 202}, {202, 102}, {142, 142}, {14, 14}, {2, 1}, {67, 3}}) {
        const Picture src = test::NoisePicture(w, h, unsigned(w + 3 * h), true);
        for (const bool clockwise : {true, false}) {
            for (const auto& t : test::OneThreadAndMany()) {
                SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (clockwise ? " cw, " : " ccw, ") +
                             t.label);
                ReflectTurnTestScope scope(t.limits);
                TPicEditTurn task(nullptr, clockwise);
                const Picture out = RunPic(task, src);
                ASSERT_TRUE(out);
                // A quarter turn swaps the sides, so the loops run over the source and compute
                // where each pixel must land.
                ASSERT_EQ(out->Image().size(), QSize(h, w));
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        // For 67 × 3, the top left pixel (0, 0) goes to (2, 0) when turned
                        // clockwise, the top right corner of the 3 × 67 result. Counter-clockwise
                        // it goes to (0, 66), the bottom left.
                        const QPoint to = clockwise ? QPoint(h - 1 - y, x) : QPoint(y, w - 1 - x);
                        ASSERT_EQ(Raw(out->Image(), to.x(), to.y()), Raw(src->Image(), x, y)) << x << "," << y;
                    }
            }
        }
    }
}

TEST(TPicEditTurnTest, RedLeftBlueRightAndFourTurnsComeBack) {
    const Picture rb = test::PictureOf(2, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    TPicEditTurn cw(nullptr, true), ccw(nullptr, false);
    const Picture a = RunPic(cw, rb), b = RunPic(ccw, rb);
    EXPECT_EQ(a->Image().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(a->Image().pixel(0, 1), qRgb(0, 0, 255));
    EXPECT_EQ(b->Image().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(b->Image().pixel(0, 1), qRgb(255, 0, 0));

    const Picture src = test::NoisePicture(13, 6, 2, true);
    Picture p = src;
    TPicEditTurn again(nullptr, true); // one task object, run four times
    // Reusing one task works because a successful run forgets its picture; if it were kept, each
    // later run would turn the first picture again. The size goes from 13 × 6 to 6 × 13 and back
    // twice.
    for (int i = 0; i < 4; ++i) p = RunPic(again, p);
    EXPECT_EQ(p->Image(), src->Image());
    EXPECT_EQ(RunPic(ccw, RunPic(cw, src))->Image(), src->Image());
}

TEST(PicEditProgressTest, ReflectRowsAndTurnColumns) {
    struct Row {
        const char* label;
        std::function<std::shared_ptr<PicEditTask>()> make;
        int w, h;
        std::vector<int> expected;
    };
    // Reflect reports after each row and once more at the end, so 100 comes twice. With both flags
    // the rows make up the first half and the columns the second: 4 rows give 12.5, 25, 37.5 and
    // 50, cut to whole numbers, then 2 columns give 75 and 100. Turn reports before each source
    // column, so it begins with 0 and reaches 100 only at the end.
    const Row rows[] = {
        {"reflect upside down, 4 rows", [] { return std::make_shared<TPicEditReflect>(nullptr, true, false); }, 3, 4,
         {25, 50, 75, 100, 100}},
        {"reflect both, 4 rows then 2 columns", [] { return std::make_shared<TPicEditReflect>(nullptr, true, true); },
         2, 4, {12, 25, 37, 50, 75, 100, 100}},
        {"turn, 4 columns", [] { return std::make_shared<TPicEditTurn>(nullptr, true); }, 4, 3, {0, 25, 50, 75, 100}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        auto task = r.make();
        std::vector<int> seen;
        // The listener must be set before the run, or the first reports are lost. The whole
        // sequence is compared, so an extra or repeated report fails too.
        task->SetProgressListener([&](int p) { seen.push_back(p); });
        ASSERT_TRUE(task->Run(Variant(test::NoisePicture(r.w, r.h, 1))).IsObject());
        EXPECT_EQ(seen, r.expected);
        EXPECT_EQ(task->GetProgress(), 100);
        EXPECT_EQ(task->GetStates(), MC::Finished());
    }
}

TEST(PicEditProgressTest, CancelStopsBeforeTheNextLineWithNil) {
    const Picture src = test::NoisePicture(4, 3, 1);
    {
        auto turn = std::make_shared<TPicEditTurn>(nullptr, true);
        // The source has 4 columns, so 50 is reported before the third one and the cancel comes
        // with half the work done. The task is captured by reference; a shared pointer copied into
        // the task's own listener would keep the task alive for good.
        turn->SetProgressListener([&](int p) {
            if (p == 50) turn->ReqCancel();
        });
        EXPECT_TRUE(turn->Run(Variant(src)).IsNil());
        EXPECT_EQ(turn->ErrorCode(), Task::ErrorCanceled);
        EXPECT_EQ(turn->ParamImg(), src); // kept after a cancel
    }
    {
        auto reflect = std::make_shared<TPicEditReflect>(nullptr, false, true);
        // Cancels at the very first report, whatever its value. A cancelled run counts as an
        // error, which sets it apart from the nil without an error that reflect gives when it has
        // no picture.
        reflect->SetProgressListener([&](int) { reflect->ReqCancel(); });
        EXPECT_TRUE(reflect->Run(Variant(src)).IsNil());
        EXPECT_TRUE(reflect->HasError());
    }
    // On many threads too: nothing comes back.
    ReflectTurnTestScope scope(imaging::PixelPool::Limits{8, 0, 1});
    auto big = std::make_shared<TPicEditTurn>(nullptr, false);
    // Uses a threshold and not one exact value, so the test does not depend on a certain
    // percentage being reported. Asking again on later reports does no harm.
    big->SetProgressListener([&](int p) {
        if (p >= 10) big->ReqCancel();
    });
    EXPECT_TRUE(big->Run(Variant(test::NoisePicture(300, 40, 4))).IsNil());
}

TEST(PicEditRunTest, WithoutAPictureTurnFailsAndReflectSucceeds) {
    TPicEditTurn turn(nullptr, true);
    EXPECT_TRUE(turn.Run(Variant()).IsNil());
    EXPECT_EQ(turn.ErrorCode(), TPicEditTurn::ErrorNoPicture);
    EXPECT_TRUE(turn.HasError());
    // Input of another type counts as no picture. Reflect then returns nil without an error, so a
    // caller has to look at the result itself and cannot rely on the error state as with turn.
    TPicEditReflect reflect(nullptr, true, false);
    EXPECT_TRUE(reflect.Run(Variant(QStringLiteral("not a picture"))).IsNil());
    EXPECT_EQ(reflect.ErrorCode(), 0);
    EXPECT_FALSE(reflect.HasError());
}

TEST(PicEditRunTest, ConstructorPictureWinsAndIsForgottenAfterSuccess) {
    const Picture own = test::NoisePicture(5, 3, 1);
    const Picture other = test::NoisePicture(7, 2, 2);
    TPicEditTurn turn(own, true);
    // The task's own 5 × 3 picture is used and the 7 × 2 input ignored, hence 3 × 5. After that
    // success the own picture is gone, and the same call now turns the input to 2 × 7.
    EXPECT_EQ(RunPic(turn, other)->Image().size(), QSize(3, 5));
    EXPECT_EQ(turn.ParamImg(), nullptr);
    EXPECT_EQ(RunPic(turn, other)->Image().size(), QSize(2, 7));
    // With both flags false the task only copies. Unlike the turn above it does not let go of its
    // picture, so a second run would not take the input either.
    TPicEditReflect copy(own, false, false);
    const Picture same = RunPic(copy, other);
    EXPECT_EQ(same->Image(), own->Image());
    EXPECT_EQ(copy.ParamImg(), own); // the plain copy keeps its picture
    EXPECT_TRUE(copy.OpenSettingWindow(nullptr));
    EXPECT_TRUE(turn.OpenSettingWindow(own));
    EXPECT_EQ(turn.GetPreviewOfResult(), nullptr);
}

TEST(PicEditArchiveTest, ReflectArchiveRoundTripsWithItsSummary) {
    for (const auto& [h, v] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}}) {
        TPicEditReflect task(test::NoisePicture(2, 2, 1), h, v);
        const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(task.Archive());
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Key(0).StringValue(), QStringLiteral("Class:TPicEditReflect"));
        // The summary follows the first flag alone: with both set it is the text for Y, and with
        // neither set it is still the text for X.
        EXPECT_EQ(d->Value(QStringLiteral("ArchiveInfoText")).StringValue(),
                  h ? MC::Act_ReflectY() : MC::Act_ReflectX());
        TPicEditReflect back;
        back.InitWithArchive(task.Archive());
        EXPECT_EQ(back.ParamH(), h);
        EXPECT_EQ(back.ParamV(), v);
        // The task was made with a picture, but the archive holds only the two flags, so whoever
        // restores a task has to supply the picture again.
        EXPECT_EQ(back.ParamImg(), nullptr);
    }
    // The reader finds its tag whatever the case; a False tag stops it.
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("class:tpiceditREFLECT"), true);
    d->SetValue(QStringLiteral("ParamH"), true);
    d->SetValue(QStringLiteral("ParamV"), true);
    TPicEditReflect found;
    found.InitWithArchive(DictionaryServices::Dictionary_Description(d));
    EXPECT_TRUE(found.ParamH() && found.ParamV());
    d->SetValue(QStringLiteral("Class:TPicEditReflect"), false);
    TPicEditReflect stopped;
    stopped.InitWithArchive(DictionaryServices::Dictionary_Description(d));
    // Both flags are True in the dictionary, so False here shows that reading stopped at the tag
    // and not at a value.
    EXPECT_FALSE(stopped.ParamH() || stopped.ParamV());
    // A missing key is an error for the caller.
    DictionaryRef partial = Dictionary::Create();
    partial->SetValue(QStringLiteral("Class:TPicEditReflect"), true);
    partial->SetValue(QStringLiteral("ParamH"), true);
    TPicEditReflect half;
    // The first flag is read before the second is missed, so the exception leaves the object half
    // changed. Unlike the picture resizer, which logs and returns, this reader needs a caller that
    // catches.
    EXPECT_ANY_THROW(half.InitWithArchive(DictionaryServices::Dictionary_Description(partial)));
    EXPECT_TRUE(half.ParamH());
}

TEST(PicEditArchiveTest, TurnDirectionsAndTheirCopies) {
    DictionaryRef d = Dictionary::Create();
    d->SetValue(QStringLiteral("Class:TPicEditTurn"), true);
    d->SetValue(QStringLiteral("ParamDirection"), 7);
    // Made counter-clockwise, so a clockwise result can only come from the archive. The 7 is kept
    // as it is, neither refused nor changed to a known direction, and the run treats it as
    // clockwise.
    TPicEditTurn seven(nullptr, false);
    seven.InitWithArchive(DictionaryServices::Dictionary_Description(d));
    EXPECT_EQ(seven.ParamDirection(), 7);
    const Picture rb = test::PictureOf(2, 1, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    EXPECT_EQ(RunPic(seven, rb)->Image().pixel(0, 0), qRgb(255, 0, 0)); // clockwise

    // Without its tag nothing is read; the parameterless task turns counter-clockwise.
    DictionaryRef foreign = Dictionary::Create();
    foreign->SetValue(QStringLiteral("Class:TPicEditReflect"), true);
    foreign->SetValue(QStringLiteral("ParamDirection"), 0);
    // The archive carries a direction of 0 under another task's tag; the direction must still be
    // the one the object was made with.
    TPicEditTurn untouched;
    untouched.InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
    EXPECT_EQ(untouched.ParamDirection(), TPicEditTurn::CounterClockwise);

    for (const bool clockwise : {true, false}) {
        // The original holds a noise picture, so a copy that took it along would turn noise and
        // not the red and blue pixels below.
        TPicEditTurn original(test::NoisePicture(3, 3, 1), clockwise);
        const TaskRef copy = original.Copy();
        // Copy returns the general task type; the cast proves that the copy is a real turn task
        // and gives access to its direction.
        const auto turn = std::dynamic_pointer_cast<TPicEditTurn>(copy);
        ASSERT_TRUE(turn);
        EXPECT_NE(turn.get(), &original);
        EXPECT_EQ(turn->ParamDirection(), original.ParamDirection());
        EXPECT_EQ(turn->ParamImg(), nullptr);
        // Clockwise brings the left pixel, red, to the top; counter-clockwise brings up the right
        // one, blue. This proves that the copy acts on its direction and does not merely report
        // it.
        EXPECT_EQ(RunPic(*turn, rb)->Image().pixel(0, 0), clockwise ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    }
    // Both are recorded by their class numbers.
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(TPicEditTurn()), 2006);
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(TPicEditReflect()), 2003);
    // The original is a temporary that is gone after this statement, so the copy must own all it
    // needs. The two flags differ so that swapping them in the copy would show.
    const auto reflectCopy = std::dynamic_pointer_cast<TPicEditReflect>(TPicEditReflect(nullptr, true, false).Copy());
    ASSERT_TRUE(reflectCopy);
    EXPECT_TRUE(reflectCopy->ParamH());
    EXPECT_FALSE(reflectCopy->ParamV());
}

} // namespace
} // namespace kavio
