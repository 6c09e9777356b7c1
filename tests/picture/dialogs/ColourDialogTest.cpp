// The colour dialog, as the colour edit drives it: the settings it keeps
// (first use, OK, Cancel, the close box, a damaged entry), the two modes'
// sliders, tags and value texts, Reset and the mode switch, and what the
// preview shows.
#include "picture/dialogs/WinPicEdit_HSV.h"

#include "DialogFixture.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "picture/edit/TPicEditChangeColor.h"
#include "support/Pixels.h"
#include "support/ScopedLanguage.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

namespace kavio {
namespace {

// Drives WinPicEdit_HSV by its widgets and compares what it shows with the dictionary
// PicEditPrefCenter keeps under kName. Most tests go through TPicEditChangeColor: Open runs an
// action inside the modal dialog and returns the edit's answer, true after OK and false after the
// other ways out. The last two build the dialog themselves and call Prepare with a picture. The
// stored entry outlives a dialog, so a second opening within a test starts from what the first one
// left, and tests that loop over cases clear it at each round.
const QString kName = QStringLiteral("ChangeColorHSV");
const QColor kRed(255, 0, 0), kBlue(0, 0, 255);

DictionaryRef Stored() { return PicEditPrefCenter::GetDict(kName); }

// A copy of what the dialog showed at one moment; it does not follow later changes, so Read has to
// be called again after a click. One index means the same slider in all the arrays: 0, 1 and 2 are
// hue, saturation and value in HSV mode, and red, green and blue in RGB mode.
struct Shown {
    int row;
    QString tags[3];
    int low[3], high[3], value[3];
    QString texts[3];
};

Shown Read(const WinPicEdit_HSV& d) {
    Shown s;
    s.row = d.PopupMenu1()->currentIndex();
    QLabel* tags[3] = {d.STTagH(), d.STTagS(), d.STTagV()};
    QSlider* sliders[3] = {d.SlH(), d.SlS(), d.SlV()};
    QLabel* texts[3] = {d.STH(), d.STS(), d.STV()};
    for (int i = 0; i < 3; ++i) {
        s.tags[i] = tags[i]->text();
        s.low[i] = sliders[i]->minimum();
        s.high[i] = sliders[i]->maximum();
        s.value[i] = sliders[i]->value();
        s.texts[i] = texts[i]->text();
    }
    return s;
}

// Hue is a signed shift around 0, the other two are percentages with 100 as the neutral middle of
// 0 to 200. It serves for a first opening and for a return from RGB mode, where it also shows that
// tags and ranges were switched back.
void ExpectHsvDefaults(const WinPicEdit_HSV& d) {
    const Shown s = Read(d);
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(s.tags[0], QStringLiteral("色相："));
    EXPECT_EQ(s.tags[1], QStringLiteral("彩度："));
    EXPECT_EQ(s.tags[2], QStringLiteral("明度："));
    EXPECT_EQ(s.value[0], 0);
    EXPECT_EQ(s.value[1], 100);
    EXPECT_EQ(s.value[2], 100);
    EXPECT_EQ(s.low[0], -50);
    EXPECT_EQ(s.high[0], 50);
    EXPECT_EQ(s.low[1], 0);
    EXPECT_EQ(s.high[2], 200);
    EXPECT_EQ(s.texts[0], QStringLiteral("0"));
    EXPECT_EQ(s.texts[1], QStringLiteral("100%"));
    EXPECT_EQ(s.texts[2], QStringLiteral("100%"));
}

class ColourDialog : public test::DialogFixture {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // Opens the dialog through the colour edit; `act` runs in its modal run.
    bool Open(TPicEditChangeColor& task, const std::function<void(WinPicEdit_HSV&)>& act,
              const Picture& picture = test::SolidPicture(40, 30, kRed)) {
        // Set up before the opening, because OpenSettingWindow returns only when the dialog has
        // closed. Each act therefore ends by closing it, with a button, Escape, close() or
        // reject().
        test::WhenModal<WinPicEdit_HSV>([act](WinPicEdit_HSV& d) { act(d); });
        return task.OpenSettingWindow(picture);
    }
};

TEST_F(ColourDialog, FirstUseStoresTheNineKeysBeforeAnyClick) {
    TPicEditChangeColor task;
    EXPECT_FALSE(Open(task, [](WinPicEdit_HSV& d) {
        const DictionaryRef s = Stored();
        ASSERT_TRUE(s);
        const char* keys[] = {"H", "S", "V", "R", "G", "B", "AnsExchangeType", "UserSelectedOK", "EditFunctionName"};
        // The count is asserted first so that the loop asks only for keys that exist. The loop
        // then checks their order too, from H at 0 to EditFunctionName at 8.
        ASSERT_EQ(s->Count(), 9);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(s->Key(i).StringValue(), QString::fromLatin1(keys[i]));
        EXPECT_EQ(s->Value(QStringLiteral("S")).IntegerValue(), 100);
        EXPECT_EQ(s->Value(QStringLiteral("AnsExchangeType")).StringValue(), QStringLiteral("HSV"));
        EXPECT_FALSE(s->Value(QStringLiteral("UserSelectedOK")).BooleanValue());
        EXPECT_EQ(s->Value(QStringLiteral("EditFunctionName")).StringValue(), kName);
        ExpectHsvDefaults(d);
        QTest::mouseClick(d.PushButton2(), Qt::LeftButton);
    }));
    EXPECT_EQ(Stored()->Count(), 9) << "kept after Cancel";
}

TEST_F(ColourDialog, OkInRgbReachesTheEditAndReopensInRgb) {
    TPicEditChangeColor task;
    ASSERT_TRUE(Open(task, [](WinPicEdit_HSV& d) {
        // The mode comes first: switching puts the sliders at the new mode's defaults, and the hue
        // slider's range of -50 to 50 has to widen to -255 to 255 for the amounts to fit.
        d.PopupMenu1()->setCurrentIndex(1);
        d.SlH()->setValue(-30);
        d.SlS()->setValue(10);
        d.SlV()->setValue(200);
        QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
    }));
    // In RGB mode the edit gets the slider numbers as they are, unlike the HSV percentages, which
    // reach it as fractions.
    const TPicEditChangeColor::Params p = task.Settings();
    EXPECT_EQ(p.colorMode, TPicEditChangeColor::ModeRGB);
    EXPECT_EQ(p.r, -30.0);
    EXPECT_EQ(p.g, 10.0);
    EXPECT_EQ(p.b, 200.0);
    EXPECT_TRUE(Stored()->Value(QStringLiteral("UserSelectedOK")).BooleanValue());

    // A fresh edit has none of the first one's settings, so the mode and values seen here can only
    // come from the stored entry.
    TPicEditChangeColor again;
    EXPECT_FALSE(Open(again, [](WinPicEdit_HSV& d) {
        const Shown s = Read(d);
        EXPECT_EQ(s.row, 1);
        EXPECT_EQ(s.tags[0], QStringLiteral("赤："));
        EXPECT_EQ(s.tags[1], QStringLiteral("緑："));
        EXPECT_EQ(s.tags[2], QStringLiteral("青："));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(s.low[i], -255);
            EXPECT_EQ(s.high[i], 255);
        }
        EXPECT_EQ(s.value[0], -30);
        EXPECT_EQ(s.value[1], 10);
        EXPECT_EQ(s.value[2], 200);
        EXPECT_EQ(s.texts[0], QStringLiteral("-30"));
        EXPECT_EQ(s.texts[1], QStringLiteral("+10"));
        EXPECT_EQ(s.texts[2], QStringLiteral("+200"));
        // The first run's OK left this true. Reading false before any button is pressed shows that
        // opening clears it, so leaving by Escape cannot pass for an earlier OK.
        EXPECT_FALSE(Stored()->Value(QStringLiteral("UserSelectedOK")).BooleanValue()) << "false from the opening";
        // The preview has the amounts added: red 255 − 30, green 10, blue 200.
        ASSERT_TRUE(d.AttachedPreview());
        EXPECT_TRUE(test::Near(d.AttachedPreview()->Image().pixelColor(5, 5), QColor(225, 10, 200), 1));
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
}

TEST_F(ColourDialog, CancelAndTheCloseBoxKeepTheMovedValuesButSetUpNoEdit) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        // Without this the second round would start from the first one's 1 and 80 and end at 2 and
        // 60.
        PicEditPrefCenter::ResetForTesting();
        TPicEditChangeColor task;
        EXPECT_FALSE(Open(task, [closeBox](WinPicEdit_HSV& d) {
            d.SlH()->setFocus();
            QTest::keyClick(d.SlH(), Qt::Key_Right); // one step: +1
            QTest::keyClick(d.SlS(), Qt::Key_PageDown); // one page: −20
            if (closeBox)
                d.close();
            else
                QTest::mouseClick(d.PushButton2(), Qt::LeftButton);
        }));
        EXPECT_EQ(task.Settings().h, 0.0) << "the edit keeps its own settings";
        // Slider moves reach the stored entry without OK, so the flag, not the values, tells
        // whether the user confirmed.
        const DictionaryRef s = Stored();
        EXPECT_FALSE(s->Value(QStringLiteral("UserSelectedOK")).BooleanValue());
        EXPECT_EQ(s->Value(QStringLiteral("H")).IntegerValue(), 1);
        EXPECT_EQ(s->Value(QStringLiteral("S")).IntegerValue(), 80);
        TPicEditChangeColor next;
        EXPECT_FALSE(Open(next, [](WinPicEdit_HSV& d) {
            EXPECT_EQ(d.SlH()->value(), 1);
            EXPECT_EQ(d.STH()->text(), QStringLiteral("+1"));
            EXPECT_EQ(d.SlS()->value(), 80);
            EXPECT_EQ(d.STS()->text(), QStringLiteral("80%"));
            d.reject();
        }));
    }
}

TEST_F(ColourDialog, StoredEntriesOpenTruncatedOrAtTheDefaultsOfWhatIsMissing) {
    // One damaged entry: damage alters a complete dictionary, row is the mode's index expected in
    // the popup, and values are the three slider positions expected in that mode.
    struct Row {
        const char* label;
        std::function<void(Dictionary&)> damage;
        int row;
        int values[3];
    };
    // The undamaged entry has 5, 100, 100 for HSV and 7, 8, 9 for RGB, so the numbers shown tell
    // which mode's keys were read. A missing key costs only its own value: without G the sliders
    // show 7, 0, 9. A missing mode and an unknown one differ: the first opens in HSV, "LAB" in
    // RGB.
    const Row rows[] = {
        {"a fraction is cut", [](Dictionary& d) { d.SetValue(QStringLiteral("S"), 99.9); }, 0, {5, 99, 100}},
        {"no mode: HSV", [](Dictionary& d) { d.Remove(QStringLiteral("AnsExchangeType")); }, 0, {5, 100, 100}},
        {"a key of the mode missing",
         [](Dictionary& d) {
             // The entry has to be in RGB mode for the missing G to matter, since the HSV sliders
             // do not show it.
             d.SetValue(QStringLiteral("AnsExchangeType"), QStringLiteral("RGB"));
             d.Remove(QStringLiteral("G"));
         },
         1, {7, 0, 9}},
        {"another mode text opens in RGB",
         [](Dictionary& d) { d.SetValue(QStringLiteral("AnsExchangeType"), QStringLiteral("LAB")); }, 1, {7, 8, 9}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        PicEditPrefCenter::ResetForTesting();
        DictionaryRef d = Dictionary::Create();
        d->SetValue(QStringLiteral("H"), 5);
        d->SetValue(QStringLiteral("S"), 100);
        d->SetValue(QStringLiteral("V"), 100);
        d->SetValue(QStringLiteral("R"), 7);
        d->SetValue(QStringLiteral("G"), 8);
        d->SetValue(QStringLiteral("B"), 9);
        d->SetValue(QStringLiteral("AnsExchangeType"), QStringLiteral("HSV"));
        d->SetValue(QStringLiteral("UserSelectedOK"), true);
        r.damage(*d);
        PicEditPrefCenter::SetDict(kName, d);
        TPicEditChangeColor task;
        EXPECT_TRUE(Open(task, [&r](WinPicEdit_HSV& d) {
            const Shown s = Read(d);
            EXPECT_EQ(s.row, r.row);
            for (int i = 0; i < 3; ++i) EXPECT_EQ(s.value[i], r.values[i]) << i;
            QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
        }));
        // OK answers the values shown, and the entry is whole again.
        const TPicEditChangeColor::Params p = task.Settings();
        // The middle slider is checked, the one the damage touches. In HSV the edit gets a
        // fraction, so the stored 99.9 shows as 99 and arrives as 0.99; in RGB the missing G
        // arrives as 0.0.
        if (r.row == 0)
            EXPECT_EQ(p.s, r.values[1] / 100.0);
        else
            EXPECT_EQ(p.g, double(r.values[1]));
        // The mode is written back as one of the two known texts: the removed one becomes "HSV"
        // and "LAB" becomes "RGB".
        EXPECT_EQ(Stored()->Value(QStringLiteral("AnsExchangeType")).StringValue(),
                  r.row == 0 ? QStringLiteral("HSV") : QStringLiteral("RGB"));
    }
}

TEST_F(ColourDialog, ResetAndTheModeSwitchGiveTheModesDefaults) {
    WinPicEdit_HSV d;
    d.Prepare(test::SolidPicture(20, 20, kRed));
    // These two moves are there to be forgotten: a dialog that remembered each mode's values would
    // bring 20 and 150 back at the return to HSV below.
    d.SlH()->setValue(20);
    d.SlS()->setValue(150);
    d.PopupMenu1()->setCurrentIndex(1);
    d.SlH()->setValue(-100);
    d.SlV()->setValue(55);
    EXPECT_EQ(d.STV()->text(), QStringLiteral("+55"));
    QTest::mouseClick(d.PushButton3(), Qt::LeftButton);
    Shown s = Read(d);
    EXPECT_EQ(s.row, 1) << "Reset keeps the mode";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.value[i], 0);
        EXPECT_EQ(s.texts[i], QStringLiteral("0"));
    }
    // The same reference is read again after the mode switches below, so those checks rely on the
    // dialog changing the stored dictionary in place.
    const DictionaryRef stored = Stored();
    for (const char* key : {"R", "G", "B"}) EXPECT_EQ(stored->Value(QString::fromLatin1(key)).IntegerValue(), 0) << key;

    d.SlS()->setValue(-40);
    d.PopupMenu1()->setCurrentIndex(0);
    ExpectHsvDefaults(d);
    EXPECT_EQ(stored->Value(QStringLiteral("H")).IntegerValue(), 0) << "not the 20 used before";
    EXPECT_EQ(stored->Value(QStringLiteral("S")).IntegerValue(), 100);
    d.PopupMenu1()->setCurrentIndex(1);
    EXPECT_EQ(d.SlS()->value(), 0) << "not the -40 used before";
    EXPECT_EQ(stored->Value(QStringLiteral("AnsExchangeType")).StringValue(), QStringLiteral("RGB"));
}

TEST_F(ColourDialog, ThePreviewShowsTheHueTurnedAndIsNeverEnlarged) {
    WinPicEdit_HSV d;
    d.Prepare(test::SolidPicture(40, 30, kRed));
    // The size fixes the preview area at 200 × 190, on which the scale and the pixel positions
    // checked below depend.
    d.resize(526, 281);
    d.show();
    // The slider has 100 steps to a turn, so 33 is 118.8 degrees, 1.2 short of pure green. That
    // leaves 255 × 1.2 / 60, about 5, of red, hence the expected (5, 255, 0).
    d.SlH()->setValue(33); // a third of a turn: red becomes green
    const Picture preview = d.CanPreview()->Image();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview, d.AttachedPreview());
    EXPECT_TRUE(test::Near(preview->Image().pixelColor(3, 3), QColor(5, 255, 0), 6));
    // Fitting the picture to the area would enlarge it five times (200 / 40, less than 190 / 30),
    // so 1.0 shows that the scale is capped.
    EXPECT_EQ(d.CanPreview()->ResizeScale(), 1.0) << "40 × 30 in 200 × 190: shown at 100 %";
    const QImage shown = d.CanPreview()->grab().toImage();
    // The picture is centred and covers x 80 to 119 and y 80 to 109: (100, 95) lies inside it,
    // (100, 5) well above.
    EXPECT_TRUE(test::Near(shown.pixelColor(100, 95), QColor(5, 255, 0), 6));
    EXPECT_EQ(shown.pixelColor(100, 5), QColor(0x80, 0x80, 0x80)) << "the background around it";
    // Each preview starts from the picture: back to 0 is red again.
    d.SlH()->setValue(0);
    EXPECT_EQ(d.CanPreview()->Image()->Image().pixelColor(3, 3), kRed);
}

} // namespace
} // namespace kavio
