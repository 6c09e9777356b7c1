// The colour-change task: its pixels against the pixel services and the
// formula, the modes, progress and cancel (the picture untouched), the
// picture it works on, the settings dialog and its archive.
#include "picture/edit/TPicEditChangeColor.h"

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

using Scope = imaging::PixelPool::ScopedLimits;
using test::Raw;
using test::RunPic;
using T = TPicEditChangeColor;

// Each row runs under every threading setting on a fresh copy of the same noise, because the task
// changes its target in place and a second run on one copy would shift the colours twice.
TEST(TPicEditChangeColorTest, SameAsThePixelServicesOnOneThreadAndMany) {
    struct Row {
        const char* label;
        int mode;
        double a, b, c;
    };
    const Row rows[] = {
        // Single-precision values, so that the services' float parameters
        // are the task's doubles.
        {"HSV shift, saturate, darken", T::ModeHSV, 0.3125, 1.75, 0.625},
        {"HSV shift down, brighten", T::ModeHSV, -0.4375, 0.375, 2.0},
        {"RGB whole offsets", T::ModeRGB, 200, -255, 37},
    };
    for (const Row& r : rows) {
        // Alpha noise brings in partly transparent premultiplied pixels. With tiles of 3 lines, 43
        // rows make 14 full tiles and a last one of a single row, so an uneven end is covered too.
        const Picture src = test::NoisePicture(61, 43, 7, true);
        const Picture expected = PicEditServices::CopyPicture(src, false);
        if (r.mode == T::ModeHSV) {
            PicEditServices::ChangeColorHSV(expected, float(r.a), float(r.b), float(r.c));
        } else {
            // The offsets of the RGB row are whole numbers, so the casts to int lose nothing and
            // both sides add the same amounts.
            PicEditServices::ChangeColorRGB(expected, int(r.a), int(r.b), int(r.c));
        }
        for (const auto& t : test::OneThreadAndMany()) {
            SCOPED_TRACE(std::string(r.label) + ", " + t.label);
            // Made before the run and alive to the end of the iteration, so that the task's pixels
            // are computed under these limits.
            Scope scope(t.limits);
            const Picture target = PicEditServices::CopyPicture(src, false);
            T task(nullptr, r.mode, r.a, r.b, r.c);
            // Compares pointers, not pixels: the task must hand back the very object it was given.
            EXPECT_EQ(RunPic(task, target), target) << "the same picture, changed";
            EXPECT_TRUE(test::SameBytes(target->Image(), expected->Image()));
            EXPECT_EQ(task.GetProgress(), 100);
            EXPECT_EQ(task.GetStates(), MC::Finished());
            EXPECT_EQ(task.ErrorCode(), 0);
        }
    }
}

TEST(TPicEditChangeColorTest, KnownColours) {
    // Runs the task on a single pixel given as straight ARGB and returns the stored, premultiplied
    // value, which is why the expected colours with alpha below go through qPremultiply.
    const auto one = [](QRgb straight, int mode, double a, double b, double c) {
        const Picture p = test::PictureOf(1, 1, {straight});
        T task(nullptr, mode, a, b, c);
        EXPECT_EQ(RunPic(task, p), p);
        return Raw(p->Image(), 0, 0);
    };
    // A hue shift of -0.5 is half a turn: red at hue 0 wraps round to 0.5, which is cyan. The
    // factors 1 and 1 leave saturation and value alone.
    EXPECT_EQ(one(qRgb(255, 0, 0), T::ModeHSV, -0.5, 1, 1), qRgb(0, 255, 255)) << "red turns cyan";
    // The shift has to act on the straight colour: the expected pixel is cyan at alpha 100, stored
    // as 0, 100, 100 with alpha 100.
    EXPECT_EQ(one(qRgba(255, 0, 0, 100), T::ModeHSV, -0.5, 1, 1), qPremultiply(qRgba(0, 255, 255, 100)))
        << "its alpha kept";
    // A premultiplied pixel of alpha 0 must have all channels 0; adding the 50s to it would store
    // colour under no alpha.
    EXPECT_EQ(one(qRgba(10, 100, 200, 0), T::ModeRGB, 50, 50, 50), 0u) << "transparent stays transparent";
    // RGB: each sum in double, truncated toward zero, then limited.
    EXPECT_EQ(one(qRgb(10, 100, 200), T::ModeRGB, -10.5, 20.7, 255), qRgb(0, 120, 255));
    // 100 - 0.5 = 99.5 gives 99, where rounding would give 100; 10 - 9.9 gives 0, and 200 - 300 is
    // limited to 0.
    EXPECT_EQ(one(qRgb(10, 100, 200), T::ModeRGB, -9.9, -0.5, -300), qRgb(0, 99, 0));
    // Sums far beyond the range of int and a NaN must still give a defined channel: 1e300 ends as
    // 255, NaN and -1e300 as 0. In C++ a direct conversion of such doubles to int is undefined.
    EXPECT_EQ(one(qRgb(10, 100, 200), T::ModeRGB, 1e300, std::nan(""), -1e300), qRgb(255, 0, 0));

    // The parameterless task: value 0, black. Saturation 0: grey of the
    // value, the largest component (±1).
    const Picture noise = test::NoisePicture(40, 30, 5);
    const QImage before = noise->Image().copy();
    T black;
    const Picture blackened = PicEditServices::CopyPicture(noise, false);
    RunPic(black, blackened);
    const Picture grey = PicEditServices::CopyPicture(noise, false);
    T greying(nullptr, T::ModeHSV, 0, 0, 1);
    RunPic(greying, grey);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // ASSERT in the pixel loop stops at the first wrong pixel instead of reporting up to
            // 1200 of them.
            ASSERT_EQ(Raw(blackened->Image(), x, y), qRgb(0, 0, 0));
            const QRgb g = Raw(grey->Image(), x, y), o = Raw(before, x, y);
            ASSERT_TRUE(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
            ASSERT_NEAR(qRed(g), std::max({qRed(o), qGreen(o), qBlue(o)}), 1);
        }
}

TEST(TPicEditChangeColorTest, OtherModesChangeNothingAndFinish) {
    const Picture p = test::NoisePicture(9, 7, 3, true);
    // QImage::copy takes a deep copy, so the comparison still has the old pixels although the task
    // works on the picture itself.
    const QImage before = p->Image().copy();
    T task(nullptr, 2, 50, 50, 50);
    EXPECT_EQ(RunPic(task, p), p);
    EXPECT_TRUE(test::SameBytes(p->Image(), before));
    EXPECT_EQ(task.GetProgress(), 100);
    EXPECT_EQ(task.GetStates(), MC::Finished());
    EXPECT_EQ(task.Settings().colorMode, 2);
    // For a mode that is neither HSV nor RGB the constructor still keeps its numbers, and keeps
    // them as the RGB settings.
    EXPECT_EQ(task.Settings().r, 50);

    // Height 0: finished at once.
    const Picture empty = std::make_shared<PictureObject>(QImage(), 72, 72, 32, false);
    // With no rows there is no row step to raise the progress, so the 100 checked below has to
    // come from finishing.
    T hsv(nullptr, T::ModeHSV, 0.1, 1, 1);
    EXPECT_EQ(RunPic(hsv, empty), empty);
    EXPECT_EQ(hsv.GetProgress(), 100);
    EXPECT_EQ(hsv.ErrorCode(), 0);

    // No picture at all: nothing, and no failure.
    T none;
    // A nil result alone does not tell a failure: here it comes with error code 0, while a
    // cancelled run also returns nil but sets ErrorCanceled.
    EXPECT_TRUE(none.Run(Variant()).IsNil());
    EXPECT_EQ(none.ErrorCode(), 0);
}

TEST(TPicEditChangeColorTest, ProgressPerRowAndACancelLeavesThePictureAsItWas) {
    const Picture p = test::NoisePicture(5, 10, 2);
    const QImage before = p->Image().copy();
    auto task = std::make_shared<T>(nullptr, T::ModeRGB, 40, 40, 40);
    std::vector<int> seen;
    QStringList states;
    // Ten rows make each row worth 10 percent. The listener takes the task by reference, since a
    // captured shared_ptr copy would make the task own itself.
    task->SetProgressListener([&](int percent) {
        seen.push_back(percent);
        if (percent == 20) task->ReqCancel(); // while the third row is worked on
        states << task->GetStates();
    });
    EXPECT_TRUE(task->Run(Variant(p)).IsNil());
    // The cancel asked for at 20 does not break off the row in work: the third row is still
    // counted, giving 30, and the run stops before the fourth.
    EXPECT_EQ(task->GetProgress(), 30);
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 30}));
    // The last report comes after the request but before the task has stopped, so it still shows
    // the waiting state; Aborted is seen once Run has returned.
    EXPECT_EQ(states.last(), MC::Msg_Task_WaitForStop_r());
    EXPECT_EQ(task->GetStates(), MC::Aborted());
    EXPECT_EQ(task->ErrorCode(), Task::ErrorCanceled);
    // Rows had already been computed when the cancel came, so this fails if finished rows are
    // written to the picture one by one and left there.
    EXPECT_TRUE(test::SameBytes(p->Image(), before)) << "no row of the picture changed";

    auto whole = std::make_shared<T>(nullptr, T::ModeRGB, 1, 1, 1);
    seen.clear();
    whole->SetProgressListener([&](int percent) { seen.push_back(percent); });
    EXPECT_EQ(whole->Run(Variant(p)).ObjectAs<PictureObject>(), p);
    // One report at the start and one after each of the ten rows make eleven.
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(whole->GetStates(), MC::Finished());

    // On many threads, a cancel part-way leaves the picture as it was too.
    Scope scope(imaging::PixelPool::Limits{8, 0, 1});
    const Picture big = test::NoisePicture(400, 300, 9);
    const QImage bigBefore = big->Image().copy();
    auto many = std::make_shared<T>(nullptr, T::ModeHSV, 0.2, 1, 1);
    many->SetProgressListener([&](int percent) {
        // Asking at 20 or above does not depend on exactly 20 being reported; the request may
        // therefore be made more than once.
        if (percent >= 20) many->ReqCancel();
    });
    EXPECT_TRUE(many->Run(Variant(big)).IsNil());
    EXPECT_TRUE(test::SameBytes(big->Image(), bigBefore));
}

// Both pictures start with the same pixel, so the one that reads 15 afterwards (10 + 5) is the one
// the task worked on.
TEST(TPicEditChangeColorTest, TheConstructorsTargetWinsAndIsForgotten) {
    const Picture own = test::PictureOf(1, 1, {qRgb(10, 10, 10)});
    const Picture other = test::PictureOf(1, 1, {qRgb(10, 10, 10)});
    T task(own, T::ModeRGB, 5, 5, 5);
    EXPECT_EQ(RunPic(task, other), own);
    EXPECT_EQ(Raw(own->Image(), 0, 0), qRgb(15, 15, 15));
    EXPECT_EQ(Raw(other->Image(), 0, 0), qRgb(10, 10, 10));
    // The target is dropped after the run. Were it kept, the second run below would change own
    // again and ignore its input.
    EXPECT_EQ(task.ParamTargetImg(), nullptr);
    EXPECT_EQ(RunPic(task, other), other) << "run again: its own input";
    EXPECT_EQ(Raw(other->Image(), 0, 0), qRgb(15, 15, 15));

    // A cancelled run keeps no picture of its input for the next run.
    auto cancelled = std::make_shared<T>(nullptr, T::ModeRGB, 5, 5, 5);
    // Cancelled before it is started: Run must honour a request made earlier and not clear it on
    // entry.
    cancelled->ReqCancel();
    EXPECT_TRUE(cancelled->Run(Variant(other)).IsNil());
    EXPECT_EQ(cancelled->ParamTargetImg(), nullptr);
}

TEST(TPicEditChangeColorTest, SettingsFromTheDialog) {
    test::FakeDialogs dialogs;
    const Picture picture = test::NoisePicture(1000, 500, 1);
    struct Row {
        const char* label;
        DictionaryRef settings;
        bool answer;
        T::Params expected; // r g b h s v mode
    };
    // The settings each task holds before its dialog opens. A row expecting start, or parts of it,
    // shows what the dialog's answer must leave alone.
    const T::Params start{7, 8, 9, 0.1, 0.2, 0.3, T::ModeRGB};
    // The dialog gives H, S and V in percent, so 25, 150 and 100 become 0.25, 1.5 and 1.0, while
    // R, G and B are taken as they are. An unknown exchange type counts as accepted but changes
    // nothing; a missing one is refused.
    const Row rows[] = {
        {"HSV", test::Dict({{"UserSelectedOK", true}, {"AnsExchangeType", "HSV"}, {"H", 25}, {"S", 150}, {"V", 100}}),
         true, {7, 8, 9, 0.25, 1.5, 1.0, T::ModeHSV}},
        {"RGB", test::Dict({{"UserSelectedOK", true}, {"AnsExchangeType", "RGB"}, {"R", -255}, {"G", 3}, {"B", 255}}),
         true, {-255, 3, 255, 0.1, 0.2, 0.3, T::ModeRGB}},
        {"cancelled", test::Dict({{"UserSelectedOK", false}, {"AnsExchangeType", "HSV"}, {"H", 1}}), false, start},
        {"no exchange type", test::Dict({{"UserSelectedOK", true}, {"H", 1}}), false, start},
        {"another exchange type", test::Dict({{"UserSelectedOK", true}, {"AnsExchangeType", "CMYK"}}), true, start},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        dialogs.color->settings = r.settings;
        // One script serves all rows, so the calls of the row before have to go first.
        dialogs.color->calls.clear();
        T task(nullptr, T::ModeRGB, 7, 8, 9);
        {
            // The constructor takes three numbers for one mode, so an archive is used to give all
            // six settings a known value.
            DictionaryRef d = Dictionary::Create();
            d->SetValue("Class:TPicEditChangeColor", true);
            // The first entry is spelled as std::pair because the element type of the list is
            // deduced from it; bare braces alone would give none.
            for (const auto& [k, v] : {std::pair{"ParamR", 7.0}, {"ParamG", 8.0}, {"ParamB", 9.0}, {"ParamH", 0.1},
                                       {"ParamS", 0.2}, {"ParamV", 0.3}})
                d->SetValue(k, v);
            d->SetValue("ParamColorMode", T::ModeRGB);
            task.InitWithArchive(DictionaryServices::Dictionary_Description(d));
        }
        EXPECT_EQ(task.OpenSettingWindow(picture), r.answer);
        const T::Params p = task.Settings();
        EXPECT_EQ(p.r, r.expected.r);
        EXPECT_EQ(p.g, r.expected.g);
        EXPECT_EQ(p.b, r.expected.b);
        EXPECT_DOUBLE_EQ(p.h, r.expected.h);
        EXPECT_DOUBLE_EQ(p.s, r.expected.s);
        EXPECT_DOUBLE_EQ(p.v, r.expected.v);
        EXPECT_EQ(p.colorMode, r.expected.colorMode);
        // The same three calls in every row: the dialog is closed after a refused answer as well
        // as after an accepted one.
        EXPECT_EQ(dialogs.color->calls, (QStringList{"Show", "GetSettingDict", "CloseSetting"}));
        ASSERT_TRUE(dialogs.color->shownPicture);
        // The smaller factor decides: 200 / 1000 = 0.2 against 190 / 500 = 0.38, so 1000 x 500
        // becomes 200 x 100.
        EXPECT_EQ(dialogs.color->shownPicture->Image().size(), QSize(200, 100)) << "reduced into 200 x 190";
        if (r.answer) {
            // Compares pointers: after an accepted answer the preview is the same object that the
            // dialog was shown, and after a refused one there is none.
            EXPECT_EQ(task.GetPreviewOfResult(), dialogs.color->shownPicture);
        } else {
            EXPECT_EQ(task.GetPreviewOfResult(), nullptr);
        }
    }
}

TEST(TPicEditChangeColorTest, SettingFailuresAnswerFalse) {
    const Picture picture = test::NoisePicture(10, 10, 1);
    {
        test::FakeDialogs dialogs;
        dialogs.color->settings = test::Dict({{"AnsExchangeType", "HSV"}});
        test::SyslogCapture log;
        T task;
        // An answer without UserSelectedOK is logged and refused, yet the dialog must still be
        // closed, as the calls below show.
        EXPECT_FALSE(task.OpenSettingWindow(picture)) << "no UserSelectedOK";
        EXPECT_TRUE(log.Contains("sender=TPicEditChangeColorHSV,msg=ERROR@Setting"));
        EXPECT_EQ(dialogs.color->calls, (QStringList{"Show", "GetSettingDict", "CloseSetting"}));
        EXPECT_FALSE(task.OpenSettingWindow(nullptr));
        // The calls were not cleared after the first attempt, so a count still at 3 proves that
        // the second one opened nothing.
        EXPECT_EQ(dialogs.color->calls.size(), 3) << "no dialog without a picture";
    }
    // The fakes of the block above are gone by now, so their destructor cannot put factories back
    // while this object keeps them empty.
    test::NoDialogs none;
    test::SyslogCapture log;
    T task;
    EXPECT_FALSE(task.OpenSettingWindow(picture));
    EXPECT_TRUE(log.Contains("sender=TPicEditChangeColorHSV,msg=ERROR@Setting: no dialog ChangeColorHSV"));
}

TEST(TPicEditChangeColorTest, ArchiveBothSummariesAndCopy) {
    // The summary texts expected below have Japanese labels.
    test::ScopedLanguage japanese;
    // Archives the task and parses the result back into a dictionary, so the checks see what a
    // reader of the archive would get.
    const auto archived = [](const T& task) {
        const DictionaryRef d = DictionaryServices::Dictionary_InitDictWithArchive(task.Archive());
        EXPECT_TRUE(d);
        return d;
    };
    const DictionaryRef hsv = archived(T(nullptr, T::ModeHSV, 0.25, 1.5, 1.0));
    QStringList keys;
    for (const Variant& k : hsv->Keys()) keys << k.StringValue();
    // Comparing lists checks the order of the keys as well as their names.
    EXPECT_EQ(keys, (QStringList{"Class:TPicEditChangeColor", "ParamR", "ParamG", "ParamB", "ParamH", "ParamS",
                                 "ParamV", "ParamColorMode", "ArchiveInfoText"}));
    EXPECT_EQ(hsv->Value("ParamColorMode").VarType(), Variant::TypeInteger);
    EXPECT_EQ(hsv->Value("ParamH").VarType(), Variant::TypeDouble);
    // Numbers are shown with at most one decimal, without a leading zero or an empty fraction:
    // 0.25 becomes .3 and 1.0 becomes 1.
    EXPECT_EQ(hsv->Value("ArchiveInfoText").StringValue(), QStringLiteral("色相：.3 彩度：1.5 明度：1"));
    EXPECT_EQ(archived(T(nullptr, T::ModeRGB, 20.7, -10, 0))->Value("ArchiveInfoText").StringValue(),
              QStringLiteral("R：20.7 G：-10 B：0"));
    EXPECT_EQ(archived(T(nullptr, 2, 1, 2, 3))->Value("ArchiveInfoText").StringValue(),
              QStringLiteral("R：1 G：2 B：3"))
        << "any mode but 0 is summed up as RGB";

    // Given a target on purpose: the copy must take over the settings but not the picture.
    T task(test::NoisePicture(3, 3, 1), T::ModeHSV, 0.25, 1.5, 1.0);
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(task), 2000);
    const auto copy = std::dynamic_pointer_cast<T>(task.Copy());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Settings().h, 0.25);
    EXPECT_EQ(copy->Settings().s, 1.5);
    EXPECT_EQ(copy->Settings().colorMode, T::ModeHSV);
    EXPECT_EQ(copy->ParamTargetImg(), nullptr);

    // Without the tag nothing is read; a missing setting raises, those
    // before it read.
    T other(nullptr, T::ModeRGB, 1, 2, 3);
    other.InitWithArchive(DictionaryServices::Dictionary_Description(test::Dict({{"ParamR", 50.0}})));
    EXPECT_EQ(other.Settings().r, 1);
    // The archive has ParamR and ParamG but no ParamB, so reading stops there. A caller that
    // catches the exception holds a half-read task: 50 and 60 are new, the 3 is old.
    EXPECT_THROW(other.InitWithArchive(DictionaryServices::Dictionary_Description(
                     test::Dict({{"Class:TPicEditChangeColor", true}, {"ParamR", 50.0}, {"ParamG", 60.0}}))),
                 KeyNotFoundException);
    EXPECT_EQ(other.Settings().r, 50);
    EXPECT_EQ(other.Settings().g, 60);
    EXPECT_EQ(other.Settings().b, 3);
}

} // namespace
} // namespace kavio
