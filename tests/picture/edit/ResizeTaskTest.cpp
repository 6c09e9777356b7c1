// The resize task: its runs, failures, the picture it takes, the settings
// dialog and its archive; and copies of the three tasks of this family that
// have settings, through the registry of archivable classes.
#include "picture/edit/TPicEditResizer.h"

#include "EditFixtures.h"
#include "FakeDialogs.h"
#include "support/ScopedLanguage.h"
#include "support/SyslogCapture.h"
#include "core/archive/DictionaryServices.h"
#include "messages/MC.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "picture/edit/TPicEditRotate.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::RunPic;

using ResizeTaskTestR = PictureResizer;

// Small noise pictures go through the resize task, and the result's size or pixels, the error
// code, progress, state and captured log lines are compared with expected values. Settings are
// compared by their archived bytes, so two resizers count as equal when their archives match. The
// first run uses up a picture given to the constructor, and later runs work on their own input.
// The last test puts the colour, rotate and resize tasks through one table, because their copies
// must follow the same rules.
TEST(TPicEditResizerTest, DefaultRunIsASameSizeCopy) {
    const Picture src = test::NoisePicture(33, 19, 1, true);
    TPicEditResizer task;
    EXPECT_EQ(task.TaskName(), MC::Act_AdjustSize());
    EXPECT_EQ(task.ParamResizer().Archive(), ResizeTaskTestR(100, 100, ResizeTaskTestR::Stretch, ResizeTaskTestR::Percent, ResizeTaskTestR::None).Archive());
    const Picture out = RunPic(task, src);
    ASSERT_TRUE(out);
    EXPECT_NE(out, src);
    EXPECT_EQ(out->Image(), src->Image());
    EXPECT_EQ(task.ErrorCode(), 0);
    EXPECT_EQ(task.GetProgress(), 100);
    EXPECT_EQ(task.GetStates(), MC::Finished());
}

TEST(TPicEditResizerTest, FailuresEndWithTheirCodes) {
    {
        TPicEditResizer task;
        test::SyslogCapture log;
        // An empty Variant and no constructor picture leave the task nothing to work on. It stops
        // with progress at 0 and the state still waiting, and writes no log line of its own.
        EXPECT_TRUE(task.Run(Variant()).IsNil());
        EXPECT_EQ(task.ErrorCode(), TPicEditResizer::ErrorNoPicture);
        EXPECT_TRUE(task.HasError());
        EXPECT_EQ(task.GetStates(), MC::Waiting_r());
        EXPECT_EQ(task.GetProgress(), 0);
        EXPECT_EQ(log.CountOf("sender=TPicEditResizer"), 0);
    }
    // Sizes the resizer refuses: a failure, not a success without a result.
    TPicEditResizer task(nullptr, ResizeTaskTestR(0, 150, ResizeTaskTestR::Stretch, ResizeTaskTestR::Pixel, ResizeTaskTestR::None));
    // The capture starts just before the run, so the count of 1 below belongs to this one refusal.
    // A width of 0 is enough for it, although the height of 150 would be usable.
    test::SyslogCapture log;
    EXPECT_TRUE(task.Run(Variant(test::NoisePicture(4, 3, 1))).IsNil());
    EXPECT_EQ(task.ErrorCode(), TPicEditResizer::ErrorNoResult);
    EXPECT_TRUE(task.HasError());
    EXPECT_EQ(log.CountOf("Invalid Size : CSize=[[w=0,h=150]]"), 1);
}

TEST(TPicEditResizerTest, EachRunResizesItsOwnPicture) {
    const Picture own = test::NoisePicture(40, 20, 1), a = test::NoisePicture(10, 10, 2),
                  b = test::NoisePicture(30, 6, 3);
    TPicEditResizer task(own, ResizeTaskTestR(50, 50, ResizeTaskTestR::Stretch, ResizeTaskTestR::Percent, ResizeTaskTestR::None));
    // Half of the constructor's 40 x 20 is 20 x 10, while half of the run's input would be 5 x 5,
    // so the size alone tells which picture was used.
    EXPECT_EQ(RunPic(task, a)->Image().size(), QSize(20, 10)) << "the constructor's picture wins";
    EXPECT_EQ(task.ParamImg(), nullptr);
    // The stored task queued again (the repeated last edit) takes the
    // picture of each run, never that of an earlier one.
    EXPECT_EQ(RunPic(task, a)->Image().size(), QSize(5, 5));
    EXPECT_EQ(task.ParamImg(), nullptr);
    // Half of 30 x 6 is 15 x 3. A picture left over from the earlier runs would give 5 x 5 or 20 x
    // 10 instead.
    EXPECT_EQ(RunPic(task, b)->Image().size(), QSize(15, 3));
    // This relies on NoisePicture giving the same pixels for the same size and seed, so a fresh
    // one serves as the untouched original.
    EXPECT_EQ(a->Image(), test::NoisePicture(10, 10, 2)->Image()) << "the input is left unchanged";
}

TEST(TPicEditResizerTest, SettingsFromTheDialog) {
    test::FakeDialogs dialogs;
    const Picture picture = test::NoisePicture(8, 8, 1);
    const ResizeTaskTestR chosen(640, 480, ResizeTaskTestR::Fit, ResizeTaskTestR::Pixel, ResizeTaskTestR::Trim);
    TPicEditResizer task;
    const QByteArray before = task.ParamResizer().Archive();

    // The dialog holds usable settings but reports a cancel, so the old settings must survive.
    // GetSettingDict is missing from the expected calls: after a cancel the settings are not even
    // fetched, but the dialog is still closed.
    dialogs.resizer->userOk = false;
    dialogs.resizer->settings = test::Dict({{"Resizer", Variant::FromBytes(chosen.Archive())}});
    EXPECT_FALSE(task.OpenSettingWindow(picture));
    EXPECT_EQ(task.ParamResizer().Archive(), before);
    EXPECT_EQ(dialogs.resizer->calls, (QStringList{"Show", "IsUserAnserOk", "CloseSetting"}));
    EXPECT_EQ(dialogs.resizer->shownPicture, picture);

    dialogs.resizer->userOk = true;
    dialogs.resizer->settings = test::Dict({{"TPSettingValue", 1}});
    EXPECT_TRUE(task.OpenSettingWindow(picture)) << "no \"Resizer\": true, settings kept";
    EXPECT_EQ(task.ParamResizer().Archive(), before);

    dialogs.resizer->settings = test::Dict({{"Resizer", Variant::FromBytes(chosen.Archive())}});
    // The fake adds to one list over all its openings. Clearing it makes the list below cover the
    // third opening alone.
    dialogs.resizer->calls.clear();
    EXPECT_TRUE(task.OpenSettingWindow(picture));
    EXPECT_EQ(task.ParamResizer().Archive(), chosen.Archive());
    EXPECT_EQ(dialogs.resizer->calls, (QStringList{"Show", "IsUserAnserOk", "GetSettingDict", "CloseSetting"}));

    // The fake dialogs are still in scope here, and this object hides them for the rest of the
    // test. Opening must then answer false and leave a log line that names the wanted dialog.
    test::NoDialogs none;
    test::SyslogCapture log;
    EXPECT_FALSE(task.OpenSettingWindow(picture));
    EXPECT_TRUE(log.Contains("sender=TPicEditResizer,msg=ERROR@Setting: no dialog PictureResizer"));
}

TEST(TPicEditResizerTest, ArchiveItsFormAndRefusals) {
    // The info text compared below is Japanese, so the language is fixed for the length of the
    // test.
    test::ScopedLanguage japanese;
    const ResizeTaskTestR chosen(25, 75, ResizeTaskTestR::Fill, ResizeTaskTestR::Percent, ResizeTaskTestR::Extend);
    TPicEditResizer task(nullptr, chosen);
    const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(task.Archive());
    ASSERT_TRUE(d);
    QStringList keys;
    for (const Variant& k : d->Keys()) keys << k.StringValue();
    // The order of the keys is part of the form. The class key begins with a small "class:" here,
    // whereas the rotate task writes "Class:", so the two can't share one spelling.
    EXPECT_EQ(keys, (QStringList{"class:TPicEditResizer", "Resizer", "ArchiveInfoText"}));
    EXPECT_EQ(d->Value("ArchiveInfoText").StringValue(), QStringLiteral("サイズの調整 "));
    // The resizer's own archive is stored as bytes inside the task's dictionary, not spread over
    // separate keys.
    EXPECT_EQ(d->Value("Resizer").ToBytes(), chosen.Archive());

    TPicEditResizer back;
    back.InitWithArchive(task.Archive());
    EXPECT_EQ(back.ParamResizer().Archive(), chosen.Archive());

    const QByteArray defaults = TPicEditResizer().ParamResizer().Archive();
    {
        test::SyslogCapture log;
        TPicEditResizer other;
        // Signing with the class name as plain text does not give a dictionary the task accepts.
        // It is refused as a whole, although its "Resizer" entry is valid, and so is the one below
        // that carries the rotate task's key.
        DictionaryRef foreign = DictionaryServices::CreateSignedDict(QStringLiteral("TPicEditResizer"));
        foreign->SetValue("Resizer", Variant::FromBytes(chosen.Archive()));
        other.InitWithArchive(DictionaryServices::Dictionary_Description(foreign));
        other.InitWithArchive(DictionaryServices::Dictionary_Description(
            test::Dict({{"Class:TPicEditRotate", true}, {"Resizer", Variant::FromBytes(chosen.Archive())}})));
        EXPECT_EQ(log.CountOf("sender=TPicEditResizer,msg=Invalid SignedDict"), 2);
        EXPECT_EQ(other.ParamResizer().Archive(), defaults);
    }
    test::SyslogCapture log;
    TPicEditResizer other;
    // Signed from the task object itself, the dictionary passes the class check and fails one step
    // later, because it has no "Resizer" entry. The message differs from the one above, but the
    // defaults stay here too.
    other.InitWithArchive(DictionaryServices::Dictionary_Description(DictionaryServices::CreateSignedDict(other)));
    EXPECT_EQ(log.CountOf("sender=TPicEditResizer,msg=fail to Resizer.InitWithArchive"), 1);
    EXPECT_EQ(other.ParamResizer().Archive(), defaults);
}

TEST(PicEditCopyTest, ColourRotateAndResizeComeBackThroughTheRegistry) {
    const Picture picture = test::NoisePicture(20, 10, 1);
    const TPicEditChangeColor colour(picture, TPicEditChangeColor::ModeRGB, 1, 2, 3);
    const TPicEditRotate rotate(picture, 90, true, Color{4, 5, 6, 255});
    const TPicEditResizer resize(picture, ResizeTaskTestR(50, 50, ResizeTaskTestR::Stretch, ResizeTaskTestR::Percent, ResizeTaskTestR::None));
    // A row only refers to its task, so the three tasks above must outlive the loop.
    struct Row {
        const char* label;
        const Task& task;
        int classNumber;
        QSize size; // of the result for an 8 × 6 picture
    };
    // The sizes follow from an 8 x 6 input: the colour change keeps it, a quarter turn on an
    // enlarged canvas swaps the sides and adds 2 to each (6 + 2 by 8 + 2), and 50 percent halves
    // both.
    for (const Row& r : {Row{"colour", colour, 2000, {8, 6}}, Row{"rotate", rotate, 2005, {8, 10}},
                         Row{"resize", resize, 2008, {4, 3}}}) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(DictionaryServices::GetClassIDByObject(r.task), r.classNumber);
        const TaskRef copy = r.task.Copy();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->FullTypeName(), r.task.FullTypeName());
        EXPECT_NE(copy.get(), &r.task);
        // Equal archives show that the settings came across, since the archive is what holds them.
        EXPECT_EQ(copy->Archive(), r.task.Archive());
        // The copy carries the settings, not the picture: it works on the
        // picture handed to its run.
        const Picture input = test::NoisePicture(8, 6, 2);
        const Picture out = copy->Run(Variant(input)).ObjectAs<PictureObject>();
        ASSERT_TRUE(out);
        EXPECT_EQ(copy->ErrorCode(), 0);
        // Pictures compare by identity here, not by pixels. The colour change hands back the very
        // picture it was given, while rotate and resize answer with a new one.
        EXPECT_EQ(out == input, r.classNumber == 2000) << "only the colour change answers its input";
        EXPECT_EQ(out->Image().size(), r.size);
    }
}

} // namespace
} // namespace kavio
