// The rotate task: pixels against the formula on one thread and many, the
// sizes of enlarged canvases, progress and cancel, the picture it takes, the
// settings dialog and its archive.
#include "picture/edit/TPicEditRotate.h"

#include "EditFixtures.h"
#include "FakeDialogs.h"
#include "support/ScopedLanguage.h"
#include "support/SyslogCapture.h"
#include "core/archive/DictionaryServices.h"
#include "messages/MC.h"
#include "picture/edit/PicEditServices.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using RotateTestScope = imaging::PixelPool::ScopedLimits;
using test::Raw;
using test::RunPic;

// Rotated noise pictures are compared byte for byte with PlainTurn, a plain reference version of
// the same formula, so any difference in sampling, fill or threading shows. The other tests fix
// what pixels can't tell: canvas sizes, the sequence of progress values, how a cancel ends a run,
// and which picture a run takes. A picture from the constructor serves one run and is then let go.
// The settings dialog and the archive are the two ways settings enter an existing task, and both
// are checked for what they leave alone when refused.
TEST(TPicEditRotateTest, ParameterlessTurnsThirtyDegreesOnTheSameCanvasWithBlackCorners) {
    const Picture src = test::NoisePicture(100, 80, 3);
    TPicEditRotate task;
    EXPECT_EQ(task.ParamAngle(), 30.0);
    EXPECT_FALSE(task.ParamShouldResizeCanvas());
    EXPECT_EQ(task.ParamBGColor(), (Color{0, 0, 0, 255}));
    EXPECT_EQ(task.TaskName(), MC::Act_RotateImg());
    const Picture out = RunPic(task, src);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->Image().size(), QSize(100, 80));
    // Seen from the centre, corner (0, 0) lies at about (-50, -40). Turned by 30 degrees either
    // way it falls outside the 100 x 80 source, at about (-23, -60) or (-63, -10), so it has no
    // source pixel and takes the background.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 79), QPoint(99, 79)})
        EXPECT_EQ(Raw(out->Image(), corner.x(), corner.y()), qRgb(0, 0, 0)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(test::SameBytes(out->Image(),
                                test::PlainTurn(src->Image(), PicEditServices::ChangeAngleToRadian(30), false,
                                                qRgb(0, 0, 0))));
    EXPECT_EQ(task.ErrorCode(), 0);
    EXPECT_EQ(task.GetProgress(), 100);
    EXPECT_EQ(task.GetStates(), MC::Finished());
}

TEST(TPicEditRotateTest, PixelsMatchTheFormulaOnOneThreadAndMany) {
    struct Row {
        const char* label;
        int w, h;
        double degrees;
        bool resize;
        Color background;
    };
    // The rows mix no turn, a negative angle, angles past 90 and just short of a full turn, both
    // canvas modes, and strips far wider than high.
    const Row rows[] = {
        {"0 degrees: a copy", 37, 21, 0, false, Color{}},
        {"30 degrees, enlarged, translucent fill", 61, 40, 30, true, Color{10, 200, 30, 128}},
        {"-73 degrees, same canvas", 31, 17, -73, false, Color{255, 255, 255, 255}},
        {"359 degrees, enlarged", 50, 50, 359, true, Color{1, 2, 3, 255}},
        {"135 degrees, enlarged, a wide strip", 120, 8, 135, true, Color{}},
        {"10 degrees, enlarged: the box shrinks in height", 120, 8, 10, true, Color{}},
    };
    for (const Row& r : rows) {
        const Picture src = test::NoisePicture(r.w, r.h, unsigned(r.w * 3 + r.h), true);
        // The expected picture is worked out once per row, outside the loop over thread limits, so
        // both runs are held to the same bytes. The fill is premultiplied first: 10, 200, 30 at
        // alpha 128 becomes 5, 100, 15.
        const QImage expected =
            test::PlainTurn(src->Image(), PicEditServices::ChangeAngleToRadian(r.degrees), r.resize,
                            qPremultiply(qRgba(r.background.r, r.background.g, r.background.b, r.background.a)));
        for (const auto& t : test::OneThreadAndMany()) {
            SCOPED_TRACE(std::string(r.label) + ", " + t.label);
            // The limits hold only for this pass of the loop, so one setting does not leak into
            // the next.
            RotateTestScope scope(t.limits);
            TPicEditRotate task(nullptr, r.degrees, r.resize, r.background);
            const Picture out = RunPic(task, src);
            ASSERT_TRUE(out);
            // Even at 0 degrees, where the pixels are the same, the task must answer with a
            // picture of its own.
            EXPECT_NE(out, src);
            EXPECT_TRUE(test::SameBytes(out->Image(), expected));
        }
    }
}

TEST(TPicEditRotateTest, EnlargedCanvasOfRightAngles) {
    struct Row {
        const char* label;
        int w, h;
        double degrees;
        QSize expected;
    };
    // An enlarged canvas is the turned box plus 2 on each side length. For 100 x 50 a quarter turn
    // gives 50 + 2 by 100 + 2, and a half turn gives 100 + 2 by 50 + 2.
    const Row rows[] = {
        {"square by 90", 100, 100, 90, {102, 102}},   {"100 x 50 by 90", 100, 50, 90, {52, 102}},
        {"100 x 50 by -90", 100, 50, -90, {52, 102}}, {"100 x 50 by 270", 100, 50, 270, {52, 102}},
        {"100 x 50 by 180", 100, 50, 180, {102, 52}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        TPicEditRotate task(nullptr, r.degrees, true, Color{});
        const Picture out = RunPic(task, test::NoisePicture(r.w, r.h, 1));
        ASSERT_TRUE(out);
        EXPECT_EQ(out->Image().size(), r.expected);
    }
    // At 90 degrees what was below the centre ends up to its right.
    const Picture marked = test::PictureOf(3, 3, {0, 0, 0, 0, 0, 0, 0, qRgb(255, 0, 0), 0});
    // The canvas is not enlarged, so it stays 3 x 3 and positions can be compared directly. The
    // red pixel is at index 7, column 1 of row 2, and must end at column 2 of row 1: a positive
    // angle turns counter-clockwise on the screen.
    TPicEditRotate quarter(nullptr, 90, false, Color{});
    const Picture out = RunPic(quarter, marked);
    EXPECT_EQ(Raw(out->Image(), 2, 1), qRgb(255, 0, 0));
}

TEST(TPicEditRotateTest, ProgressPerRowAndCancelBeforeTheFirstRow) {
    TPicEditRotate task(nullptr, 10, false, Color{});
    std::vector<int> seen;
    task.SetProgressListener([&](int p) { seen.push_back(p); });
    ASSERT_TRUE(RunPic(task, test::NoisePicture(3, 4, 1)));
    // The start reports 0, then each of the 4 rows adds a quarter. A change in how often progress
    // is reported breaks this exact list.
    EXPECT_EQ(seen, (std::vector<int>{0, 25, 50, 75, 100}));

    const Picture src = test::NoisePicture(30, 20, 2);
    TPicEditRotate cancelled(src, 10, false, Color{});
    // The request comes before the run and must still count when the run starts. The task holds a
    // picture of its own, so the empty input below ends in the cancel code and not in the code for
    // a missing picture.
    cancelled.ReqCancel();
    EXPECT_EQ(RunPic(cancelled, nullptr), nullptr);
    EXPECT_EQ(cancelled.GetProgress(), 0);
    EXPECT_EQ(cancelled.ErrorCode(), Task::ErrorCanceled);
    EXPECT_EQ(cancelled.ParamImg(), nullptr) << "let go as the run starts";

    // On many threads, a cancel part-way gives nothing back either.
    RotateTestScope scope(imaging::PixelPool::Limits{8, 0, 1});
    auto big = std::make_shared<TPicEditRotate>(nullptr, 33, true, Color{});
    // The listener refers to the local pointer and does not hold a share of it. The task therefore
    // does not keep itself alive, but the pointer must last until the run is over.
    big->SetProgressListener([&](int p) {
        // The test is for 10 or more, not for 10 exactly, because progress may step over a value.
        // The request can therefore be made more than once.
        if (p >= 10) big->ReqCancel();
    });
    EXPECT_TRUE(big->Run(Variant(test::NoisePicture(300, 60, 4))).IsNil());
}

TEST(TPicEditRotateTest, PictureItTakesAndWithoutOne) {
    TPicEditRotate none;
    // A Variant that holds something other than a picture ends like one that holds nothing.
    EXPECT_TRUE(none.Run(Variant(QStringLiteral("not a picture"))).IsNil());
    EXPECT_EQ(none.ErrorCode(), TPicEditRotate::ErrorNoPicture);
    EXPECT_EQ(none.GetStates(), MC::Waiting_r());

    const Picture own = test::NoisePicture(6, 4, 1), other = test::NoisePicture(9, 3, 2);
    // At 0 degrees the output equals its source, so comparing pixels shows which of the two
    // pictures was used.
    TPicEditRotate task(own, 0, false, Color{});
    const Picture first = RunPic(task, other);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Image(), own->Image()) << "the constructor's picture wins";
    EXPECT_EQ(task.ParamImg(), nullptr);
    const Picture second = RunPic(task, other);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Image(), other->Image()) << "a later run takes its own input";
    EXPECT_EQ(other->Image(), test::NoisePicture(9, 3, 2)->Image()) << "the input is left unchanged";
}

TEST(TPicEditRotateTest, SettingsFromTheDialog) {
    test::FakeDialogs dialogs;
    const Picture picture = test::NoisePicture(40, 30, 1);
    const Picture preview = test::NoisePicture(20, 15, 2);
    dialogs.turn->previewOfResult = preview;

    // This dialog reports OK or Cancel inside its settings dictionary. The dictionary therefore
    // has to be fetched even after a cancel, unlike with the resize dialog.
    dialogs.turn->settings = test::Dict({{"R", 0}, {"Resize", true}, {"BackC", Color{1, 2, 3, 255}},
                                         {"UserSelectedOK", false}});
    TPicEditRotate task;
    EXPECT_FALSE(task.OpenSettingWindow(picture));
    EXPECT_EQ(task.ParamAngle(), 30.0);
    EXPECT_FALSE(task.ParamShouldResizeCanvas());
    EXPECT_EQ(task.ParamBGColor(), Color{});
    // The call list below shows that the preview was fetched from the dialog, yet after a cancel
    // the task must not keep it.
    EXPECT_EQ(task.GetPreviewOfResult(), nullptr);
    EXPECT_EQ(dialogs.turn->calls,
              (QStringList{"SetParmPreviewPic", "ShowModal", "GetSettingDict", "GetPreviewOfResult", "Close"}));
    EXPECT_EQ(dialogs.turn->shownPicture, picture);

    // The angle is taken as given: -275 is not brought into the range of one turn, and the whole
    // number arrives as a double.
    dialogs.turn->settings = test::Dict({{"R", -275}, {"Resize", true}, {"BackC", Color{1, 2, 3, 255}},
                                         {"UserSelectedOK", true}});
    EXPECT_TRUE(task.OpenSettingWindow(picture));
    EXPECT_EQ(task.ParamAngle(), -275.0);
    EXPECT_TRUE(task.ParamShouldResizeCanvas());
    EXPECT_EQ(task.ParamBGColor(), (Color{1, 2, 3, 255}));
    EXPECT_EQ(task.GetPreviewOfResult(), preview);
    // The icon measures 32 x 32 although the preview is only 20 x 15.
    EXPECT_EQ(task.GetIcon().size(), QSize(32, 32));
}

TEST(TPicEditRotateTest, NoDialogRegisteredAnswersFalse) {
    test::NoDialogs none;
    test::SyslogCapture log;
    TPicEditRotate task;
    // Without a dialog the answer is the same false as after a cancel, so only the log line tells
    // the two apart.
    EXPECT_FALSE(task.OpenSettingWindow(test::NoisePicture(4, 4, 1)));
    EXPECT_TRUE(log.Contains("sender=TPicEditRotate,msg=ERROR@Setting: no dialog TurnPictureWithRadian"));
}

TEST(TPicEditRotateTest, ArchiveAndCopy) {
    test::ScopedLanguage japanese;
    TPicEditRotate task(test::NoisePicture(5, 5, 1), -42.5, true, Color{9, 8, 7, 200});
    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(task.Archive());
    ASSERT_TRUE(d);
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    // No key stands for the picture, though the task was built with one. That is why the copy
    // below has none.
    EXPECT_EQ(keys, (QStringList{"Class:TPicEditRotate", "ParamAngle", "ParamBGColor", "ParamShouldResizeCanvas",
                                 "ArchiveInfoText"}));
    // The colour must keep its own type in the archive and not come back as text or a number.
    EXPECT_EQ(d->Value("ParamBGColor").VarType(), Variant::TypeColor);
    EXPECT_EQ(d->Value("ArchiveInfoText").StringValue(), QStringLiteral("画像の回転"));
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(task), 2005);

    // Copy answers with the base type, so the cast also proves that the registry made an object of
    // the right class.
    const auto copy = std::dynamic_pointer_cast<TPicEditRotate>(task.Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->ParamAngle(), -42.5);
    EXPECT_TRUE(copy->ParamShouldResizeCanvas());
    EXPECT_EQ(copy->ParamBGColor(), (Color{9, 8, 7, 200}));
    EXPECT_EQ(copy->ParamImg(), nullptr);

    // Another class's dictionary changes nothing; a missing setting raises
    // with those before it read.
    TPicEditRotate other;
    other.InitWithArchive(DictionaryServices::Dictionary_Description(test::Dict({{"Class:TPicEditTurn", true}})));
    EXPECT_EQ(other.ParamAngle(), 30.0);
    // The class key fits and the angle is there, but the other settings are missing. The angle has
    // already been set when the exception is raised and is not put back, so a caller that catches
    // it holds a task with mixed settings.
    EXPECT_THROW(other.InitWithArchive(DictionaryServices::Dictionary_Description(
                     test::Dict({{"Class:TPicEditRotate", true}, {"ParamAngle", 12.0}}))),
                 KeyNotFoundException);
    EXPECT_EQ(other.ParamAngle(), 12.0);
    EXPECT_EQ(other.ParamBGColor(), Color{});
}

} // namespace
} // namespace kavio
