// The slideshow settings dialog, answered while its modal loop runs: Nil
// shows nothing, every way out but OK changes nothing, OK writes the
// controls back (sliders in whole milliseconds, labels in whole tenths), a
// transition not in the list selects no row and leaves the settings without
// one, a row change replays the preview with the current colour and length,
// and the manager stores confirmed settings at once and reads back only its
// own archives.
#include "core/archive/DictionaryServices.h"
#include "core/prefs/AppPref.h"
#include "folderview/tabs/ColorWell.h"
#include "slideshow/MivoSlideView.h"
#include "slideshow/MivoSlideshowMng.h"
#include "slideshow/SlideTransitions.h"
#include "slideshow/WinMivoSlideSetting.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>
#include <functional>

using namespace kavio;

namespace {

// Runs `answer` on the dialog once its modal loop runs, then the dialog.
bool RunDialog(WinMivoSlideSetting& dialog, const MivoSlideshowSettingsRef& settings,
         std::function<void(WinMivoSlideSetting&)> answer) {
    bool answered = false;
    QTimer::singleShot(0, &dialog, [&] {
        answered = true;
        answer(dialog);
    });
    const bool ok = dialog.ShowSettingModal(settings);
    EXPECT_TRUE(answered);
    return ok;
}

// The settings as their archive plus what it leaves out.
QByteArray Snapshot(const MivoSlideshowSettings& s) { return s.Archive(); }

class SlideSettingTest : public ::testing::Test {
public:
    test::ScopedXdgHome xdg;
    test::ScopedLanguage ja;
};

} // namespace

TEST_F(SlideSettingTest, NilShowsNothing) {
    WinMivoSlideSetting dialog;
    EXPECT_FALSE(dialog.ShowSettingModal(nullptr));
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.LBTransition()->count(), 0);
}

TEST_F(SlideSettingTest, EveryWayOutButOkChangesNothing) {
    const std::vector<std::pair<const char*, std::function<void(WinMivoSlideSetting&)>>> ways = {
        {"Cancel", [](WinMivoSlideSetting& d) { d.PushButton3()->click(); }},
        {"Escape", [](WinMivoSlideSetting& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](WinMivoSlideSetting& d) { d.close(); }},
    };
    for (const auto& [label, way] : ways) {
        SCOPED_TRACE(label);
        auto settings = std::make_shared<MivoSlideshowSettings>();
        settings->IsRepeat = true;
        settings->Interval = 2.25;
        const auto transition = settings->Transition();
        const QByteArray before = Snapshot(*settings);
        WinMivoSlideSetting dialog;
        const bool ok = RunDialog(dialog, settings, [&](WinMivoSlideSetting& d) {
            // Change every control first.
            d.RBNext(0)->setChecked(true);
            d.CBRepeat()->setChecked(false);
            d.CBFullScreen()->setChecked(false);
            d.SlInterval()->setValue(9000);
            d.SlTransitionLen()->setValue(7000);
            d.CWBackColor()->SelColor = Qt::yellow;
            d.LBTransition()->setCurrentRow(0);
            way(d);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(Snapshot(*settings), before);
        EXPECT_EQ(settings->Transition(), transition);
    }
}

TEST_F(SlideSettingTest, OkWritesTheControlsBack) {
    auto settings = std::make_shared<MivoSlideshowSettings>();
    settings->EffectLength = 1.5; // the length slider's value at creation
    settings->Interval = 0.1;     // the interval slider's value at creation
    WinMivoSlideSetting dialog;
    const bool ok = RunDialog(dialog, settings, [](WinMivoSlideSetting& d) {
        // Filled from the settings, labels included though the sliders kept
        // their values.
        EXPECT_TRUE(d.RBNext(1)->isChecked());
        EXPECT_TRUE(d.CBFullScreen()->isChecked());
        EXPECT_FALSE(d.CBRepeat()->isChecked());
        EXPECT_EQ(d.STInterval()->text(), QStringLiteral("0.1秒"));
        EXPECT_EQ(d.STTransitionLen()->text(), QStringLiteral("1.5秒"));
        EXPECT_EQ(d.CWBackColor()->SelColor, QColor(0, 0, 0));
        // The flash row is chosen and its preview runs already (its sample
        // slide is made first).
        ASSERT_EQ(d.LBTransition()->selectedItems().size(), 1);
        EXPECT_EQ(d.LBTransition()->selectedItems().first()->text(), MC::Act_Flash());
        EXPECT_TRUE(d.CanPreview()->IsTransitioning() || d.CanPreview()->IsMakingSlide());

        d.RBNext(0)->setChecked(true);
        d.CBRepeat()->setChecked(true);
        d.CBFullScreen()->setChecked(false);
        d.SlInterval()->setValue(1999);
        EXPECT_EQ(d.STInterval()->text(), QStringLiteral("1.9秒"));
        d.SlTransitionLen()->setValue(13000); // beyond its end
        EXPECT_EQ(d.STTransitionLen()->text(), QStringLiteral("10秒"));
        d.CWBackColor()->SelColor = QColor(1, 2, 3);
        d.LBTransition()->setCurrentRow(7); // the crystallize row
        d.PushButton1()->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(settings->IsAutoPlay);
    EXPECT_TRUE(settings->IsRepeat);
    EXPECT_FALSE(settings->IsFullScreen);
    EXPECT_DOUBLE_EQ(settings->Interval, 1.999);
    EXPECT_DOUBLE_EQ(settings->EffectLength, 10);
    EXPECT_EQ(settings->BackgroundColor, (Color{1, 2, 3}));
    // The settings keep the row's own transition.
    EXPECT_EQ(settings->Transition(), dialog.RowTransition(7));
    EXPECT_EQ(MivoSlideshowMng::NameForTransition(settings->Transition()), QStringLiteral("CICrystallize"));
}

TEST_F(SlideSettingTest, SecondsShowWholeTenthsWithoutTrailingZeros) {
    const std::vector<std::pair<int, const char*>> rows = {
        {100, "0.1"}, {1550, "1.5"}, {1999, "1.9"}, {4000, "4"}, {13000, "13"}, {12999, "12.9"}};
    for (const auto& [ms, text] : rows) EXPECT_EQ(WinMivoSlideSetting::SecondsText(ms), QString::fromLatin1(text)) << ms;
}

TEST_F(SlideSettingTest, ATransitionOutsideTheListSelectsNoRowAndOkLeavesAFlash) {
    auto settings = std::make_shared<MivoSlideshowSettings>();
    settings->SetTransition(std::make_shared<ZbCIPageCurlTransition>());
    WinMivoSlideSetting dialog;
    const bool ok = RunDialog(dialog, settings, [](WinMivoSlideSetting& d) {
        EXPECT_EQ(d.LBTransition()->count(), 9);
        EXPECT_TRUE(d.LBTransition()->selectedItems().isEmpty());
        EXPECT_FALSE(d.CanPreview()->IsTransitioning());
        d.PushButton1()->click();
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::dynamic_pointer_cast<ZbCIFlashTransition>(settings->Transition()));

    // A selection the user cleared leaves no transition either.
    auto other = std::make_shared<MivoSlideshowSettings>();
    other->SetTransition(MivoSlideshowMng::TransitionForName(QStringLiteral("CIModTransition")));
    WinMivoSlideSetting second;
    EXPECT_TRUE(RunDialog(second, other, [](WinMivoSlideSetting& d) {
        d.LBTransition()->clearSelection();
        d.PushButton1()->click();
    }));
    EXPECT_TRUE(std::dynamic_pointer_cast<ZbCIFlashTransition>(other->Transition()));
}

TEST_F(SlideSettingTest, ARowChangeReplaysThePreviewWithTheCurrentChoices) {
    auto settings = std::make_shared<MivoSlideshowSettings>();
    WinMivoSlideSetting dialog;
    const KavioFileRef first = dialog.KFSampleImg1, second = dialog.KFSampleImg2;
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->TrueFolderItem().NativePath().endsWith(QStringLiteral("Data/sampleimg1.jpg")));
    EXPECT_TRUE(first->Exists()); // shipped with the program
    RunDialog(dialog, settings, [&](WinMivoSlideSetting& d) {
        // The first preview brought in the second sample.
        EXPECT_EQ(d.KFSampleImg1, second);
        d.CWBackColor()->SelColor = QColor(200, 0, 0);
        d.SlTransitionLen()->setValue(2500);
        // A keyboard change of the length replays nothing.
        EXPECT_EQ(d.KFSampleImg1, second);
        d.LBTransition()->setCurrentRow(1);
        MivoSlideView* v = d.CanPreview();
        EXPECT_EQ(v->Transition, d.RowTransition(1));
        EXPECT_EQ(v->BackgroundColor, QColor(200, 0, 0));
        EXPECT_DOUBLE_EQ(v->TransitionLength, 2.5);
        EXPECT_EQ(d.KFSampleImg1, first); // the samples take turns
        d.PushButton3()->click();
    });
}

TEST_F(SlideSettingTest, AShortPressOnTheLengthSliderReplaysAtItsReleaseALongOneNot) {
    auto settings = std::make_shared<MivoSlideshowSettings>();
    WinMivoSlideSetting dialog;
    double nowUs = 0;
    dialog.SetClock([&] { return nowUs; });
    RunDialog(dialog, settings, [&](WinMivoSlideSetting& d) {
        const KavioFileRef next = d.KFSampleImg2;
        QSlider* slider = d.SlTransitionLen();
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, 9));
        nowUs += 10'000'000;
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(5, 9));
        QApplication::processEvents();
        EXPECT_NE(d.KFSampleImg2, next); // replayed: the samples turned
        const KavioFileRef after = d.KFSampleImg2;
        QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(5, 9));
        nowUs += 10'000'001;
        QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(5, 9));
        QApplication::processEvents();
        EXPECT_EQ(d.KFSampleImg2, after);
        d.PushButton3()->click();
    });
}

TEST_F(SlideSettingTest, TheManagerStoresConfirmedSettingsAtOnceAndReadsOnlyItsOwn) {
    AppPref::InitAppPref();
    MivoSlideshowMng::ResetForTesting();
    const QString key = QString::fromLatin1(AppPref::Keys::SlideshowMng);
    // Cancel: nothing stored, nothing changed.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<WinMivoSlideSetting*>(QApplication::activeModalWidget())) d->PushButton3()->click();
    });
    MivoSlideshowMng::OpenSettingWindow();
    EXPECT_EQ(AppPref::AppPref_GetDict(key), nullptr);
    const MivoSlideshowSettingsRef defaults = MivoSlideshowMng::DefaultSetting();
    EXPECT_DOUBLE_EQ(defaults->Interval, 4);
    // OK: stored at once, before any save of the preferences.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<WinMivoSlideSetting*>(QApplication::activeModalWidget());
        ASSERT_TRUE(d);
        d->SlInterval()->setValue(6500);
        d->PushButton1()->click();
    });
    EXPECT_FALSE(MivoSlideshowMng::OpenSettingWindow());
    EXPECT_EQ(MivoSlideshowMng::DefaultSetting(), defaults);
    EXPECT_DOUBLE_EQ(defaults->Interval, 6.5);
    const DictionaryRef stored = AppPref::AppPref_GetDict(key);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Value(QStringLiteral("DefaultSetting")).ToBytes(), defaults->Archive());

    // Read back by a new run.
    MivoSlideshowMng::ResetForTesting();
    EXPECT_DOUBLE_EQ(MivoSlideshowMng::DefaultSetting()->Interval, 6.5);
    // A foreign archive, or no archive at all, gives the built-in defaults.
    for (const QByteArray& bad : {DictionaryServices::Description(DictionaryServices::CreateSignedDict(QStringLiteral("x"))),
                                  QByteArray("\x09\0\0\0\x02\0abc", 9)}) {
        stored->SetValue(QStringLiteral("DefaultSetting"), Variant::FromBytes(bad));
        MivoSlideshowMng::ResetForTesting();
        EXPECT_DOUBLE_EQ(MivoSlideshowMng::DefaultSetting()->Interval, 4);
        EXPECT_EQ(MivoSlideshowMng::DefaultSetting()->Archive(), MivoSlideshowSettings().Archive());
    }
    MivoSlideshowMng::ResetForTesting();
}
