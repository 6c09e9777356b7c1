// The resize dialog: its answer to the resize edit, the sizes it computes
// and shows, the edit rules of its fields, its settings and place across
// openings, and what its preview and lock bracket draw.
#include "picture/dialogs/WinPicEdit_Resizer.h"

#include "DialogFixture.h"
#include "folderview/panels/imageview/MivoImgView.h"
#include "messages/MC.h"
#include "picture/dialogs/DialogCanvas.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/TPicEditResizer.h"
#include "support/Pixels.h"
#include "support/ScopedScreens.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <memory>

namespace kavio {
namespace {

// Drives the resize dialog with real keys and clicks and checks the sizes it shows, the rules
// linking its fields, its answer and its drawing. One test opens it modally through the resize
// edit; the others build it directly, and those that type are prepared with a picture, shown and
// activated first, as keyboard focus decides which field leads. OK writes the settings and the
// window's place into one table entry that later dialogs read when they are built, while Cancel
// leaves that entry alone. Tests of remembered state therefore depend on the order in which
// dialogs are opened.
const QString kResizerDialogTestName = QStringLiteral("PictureResizer");
const QColor kResizerBlue(0, 0, 255), kResizerRed(255, 0, 0), kBlack(0, 0, 0);

// Reads the colour from the widget's palette and not from drawn pixels, so text smoothing can't
// disturb an exact comparison. Labels use the WindowText role and edit fields the Text role.
QColor TextColour(const QWidget* w, QPalette::ColorRole role) { return w->palette().color(role); }

// Types into the field as the user does: focus, all selected, key by key.
void Type(QLineEdit* field, const QString& text) {
    // Focus comes first because the focused field leads and the other one follows; the lock test
    // below depends on exactly that.
    field->setFocus();
    test::TypeInto(field, text);
}

// Each test works with its own dialogs on a fixed screen. Unit row 0 is pixels and row 1 is
// percent; tab 0 holds the maximum size and tab 1 width and height.
class ResizerDialog : public test::DialogFixture {
protected:
    // A dialog prepared for the picture and shown (not modal), active, so
    // that keyboard focus counts.
    std::unique_ptr<WinPicEdit_Resizer> Open(const Picture& picture) {
        // The source picture is given before the dialog is shown, so its fields are filled by
        // then. The caller owns the dialog and closes it by letting it go.
        auto d = std::make_unique<WinPicEdit_Resizer>();
        d->Prepare(picture);
        d->show();
        // An expectation and not an assertion, because an assertion can't leave a function that
        // returns a value.
        EXPECT_TRUE(test::Activate(*d));
        return d;
    }
    // The width-and-height tab in the unit, the lock as given.
    static void SizeTab(WinPicEdit_Resizer& d, int unitRow, bool locked) {
        d.TPSetting()->setCurrentIndex(1);
        d.PopUnit()->setCurrentIndex(unitRow);
        // A click toggles the lock, so it is made only when the state differs from the one wanted.
        if (d.BBLock()->isChecked() != locked) QTest::mouseClick(d.BBLock(), Qt::LeftButton);
    }

    // Lives as long as the test. The checks of the window's place count on an available area of
    // 1440 × 877 from (0, 23).
    test::ScopedScreens screens;
};

// Two modal runs on one table: the first stores an answer, the second changes fields, cancels and
// must leave the stored entry as it was.
TEST_F(ResizerDialog, OkGivesTheEditTheChosenResizerAndCancelLeavesTheTableAlone) {
    const Picture picture = test::SolidPicture(400, 300, kResizerBlue);
    TPicEditResizer task;
    test::WhenModal<WinPicEdit_Resizer>([](WinPicEdit_Resizer& d) {
        EXPECT_TRUE(test::Activate(d));
        // First use: the record's stretch opens the width-and-height tab.
        EXPECT_EQ(d.TPSetting()->currentIndex(), 1);
        // The fields open in pixels, 400 × 300. Switching to percent turns the width into 400 of
        // 400, which is 100.
        d.PopUnit()->setCurrentIndex(1);
        EXPECT_EQ(d.TFWidth()->text(), QStringLiteral("100"));
        // The lock is on at opening, so the height follows the width to 50.
        Type(d.TFWidth(), QStringLiteral("50"));
        EXPECT_EQ(d.TFHeight()->text(), QStringLiteral("50"));
        QTest::mouseClick(d.PBOK(), Qt::LeftButton);
    });
    ASSERT_TRUE(task.OpenSettingWindow(picture));
    const PictureResizer chosen = task.ParamResizer();
    EXPECT_EQ(chosen.Width, 50.0);
    EXPECT_EQ(chosen.Height, 50.0);
    EXPECT_EQ(chosen.Unit, PictureResizer::Percent);
    EXPECT_EQ(chosen.ResizeMethod, PictureResizer::Stretch);
    EXPECT_EQ(chosen.ClipMethod, PictureResizer::None);
    const DictionaryRef stored = PicEditPrefCenter::GetDict(kResizerDialogTestName);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->HasKey(QStringLiteral("Resizer")));
    EXPECT_EQ(stored->Value(QStringLiteral("TPSettingValue")).IntegerValue(), 1);

    // Taken as bytes because the table entry itself can change later; comparing the entry with
    // itself would prove nothing.
    const QByteArray before = PicEditOutLink::ArchiveDict(stored);
    TPicEditResizer cancelled;
    test::WhenModal<WinPicEdit_Resizer>([](WinPicEdit_Resizer& d) {
        EXPECT_TRUE(test::Activate(d));
        d.TPSetting()->setCurrentIndex(0);
        Type(d.CmSizeMax(), QStringLiteral("128"));
        QTest::mouseClick(d.PushButton2(), Qt::LeftButton);
    });
    EXPECT_FALSE(cancelled.OpenSettingWindow(picture));
    EXPECT_EQ(PicEditOutLink::ArchiveDict(PicEditPrefCenter::GetDict(kResizerDialogTestName)), before);
    EXPECT_EQ(cancelled.ParamResizer().Width, 100.0) << "the edit keeps its own settings";
}

// Each row opens a new dialog, sets it and compares the two result labels, the state of OK, the
// text colours and the preview. OK is not pressed, so no row's settings reach the next.
TEST_F(ResizerDialog, TheResultSizeShownForEachModeAndItsValidity) {
    struct Row {
        const char* label;
        int w, h;
        std::function<void(WinPicEdit_Resizer&)> set;
        const char* width;
        const char* height;
        bool validWidth, validHeight;
    };
    // 300 × 300 px on the second tab, the lock released, the method chosen.
    const auto box = [](int method, bool trim, bool extend) {
        // Returns a step that runs once the dialog is open. The lock is released first, or typing
        // the height would change the width again. Methods 0, 1 and 2 are stretch, fit and fill;
        // trim and extend start unchecked, so one click turns them on.
        return [=](WinPicEdit_Resizer& d) {
            SizeTab(d, 0, false);
            Type(d.TFWidth(), QStringLiteral("300"));
            Type(d.TFHeight(), QStringLiteral("300"));
            QTest::mouseClick(d.DTOption(), Qt::LeftButton);
            QTest::mouseClick(d.RBScaleMethod(method), Qt::LeftButton);
            if (trim) QTest::mouseClick(d.CBClipTrim(), Qt::LeftButton);
            if (extend) QTest::mouseClick(d.CBClipExtend(), Qt::LeftButton);
        };
    };
    // Types the longest side on the first tab; the other side follows from the picture's
    // proportions.
    const auto maximum = [](const char* size) {
        return [=](WinPicEdit_Resizer& d) {
            d.TPSetting()->setCurrentIndex(0);
            Type(d.CmSizeMax(), QString::fromLatin1(size));
        };
    };
    // The lock is on here, so one typed percentage applies to both sides.
    const auto percent = [](const char* size) {
        return [=](WinPicEdit_Resizer& d) {
            SizeTab(d, 1, true);
            Type(d.TFWidth(), QString::fromLatin1(size));
        };
    };
    // A 400 × 200 picture in the 300 box scales by 0.75 to fit and by 1.5 to fill. Fitting gives
    // 300 × 150, and the label shows 150 only when trimmed; filling gives 600 × 300, and it shows
    // 600 only when extended. The percentages come from the rounded size: 1001 × 0.5 = 500.5
    // becomes 501, and 501 / 1001 is 50.05%. A side is valid from 1 to 32767.
    const Row rows[] = {
        {"stretched into the box", 400, 200, box(0, false, false), "300px (75%)", "300px (150%)", true, true},
        {"fitted whole, margins kept", 400, 200, box(1, false, false), "300px (75%)", "300px (150%)", true, true},
        {"fitted whole, trimmed", 400, 200, box(1, true, false), "300px (75%)", "150px (75%)", true, true},
        {"trim counts only when fitting", 400, 200, box(2, true, false), "300px (75%)", "300px (150%)", true, true},
        {"filling, cut at the box", 400, 200, box(2, false, false), "300px (75%)", "300px (150%)", true, true},
        {"filling, extended", 400, 200, box(2, false, true), "600px (150%)", "300px (150%)", true, true},
        {"half of an odd size rounds up", 1001, 801, percent("50"), "501px (50.05%)", "401px (50.06%)", true, true},
        {"maximum size, reduced", 4000, 3000, maximum("1024"), "1024px (25.6%)", "768px (25.6%)", true, true},
        {"maximum size, enlarged", 500, 250, maximum("1024"), "1024px (204.8%)", "512px (204.8%)", true, true},
        {"maximum size 0", 500, 250, maximum("0"), "0px (0%)", "0px (0%)", false, false},
        {"the largest valid side", 32767, 1, percent("100"), "32767px (100%)", "1px (100%)", true, true},
        {"one more is too large", 8192, 1, percent("400"), "32768px (400%)", "4px (400%)", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        auto d = Open(test::SolidPicture(r.w, r.h, kResizerBlue));
        r.set(*d);
        EXPECT_EQ(d->STResizedWidth()->text(), QString::fromLatin1(r.width));
        EXPECT_EQ(d->STResizedHeight()->text(), QString::fromLatin1(r.height));
        // One bad side is enough to turn OK off and to empty the preview, while only the label of
        // the bad side turns red.
        const bool valid = r.validWidth && r.validHeight;
        EXPECT_EQ(d->PBOK()->isEnabled(), valid);
        EXPECT_EQ(TextColour(d->STResizedWidth(), QPalette::WindowText), r.validWidth ? kBlack : kResizerRed);
        EXPECT_EQ(TextColour(d->STResizedHeight(), QPalette::WindowText), r.validHeight ? kBlack : kResizerRed);
        // The field to look at is the one on the open tab. Its colour follows the width, which is
        // the bad side in both invalid rows.
        QLineEdit* field = d->TPSetting()->currentIndex() == 0 ? d->CmSizeMax() : d->TFWidth();
        EXPECT_EQ(TextColour(field, QPalette::Text), r.validWidth ? kBlack : kResizerRed);
        EXPECT_EQ(d->IVPreview()->Image() != nullptr, valid) << "an invalid size previews nothing";
    }
}

// Types into one field and reads both, which shows the limits of the typed field and what the
// other one makes of it.
TEST_F(ResizerDialog, TheSizeFieldRules) {
    struct Row {
        const char* label;
        int w, h;
        int unitRow;
        bool locked;
        bool typeHeight;
        const char* typed;
        const char* width;
        const char* height;
    };
    // With 400 × 300 the height is three quarters of the width: 1001 gives 750.75, shown as 751,
    // and a height of 600 gives a width of 800. The partner is computed from the limited value, so
    // 12000 becomes 10000 and gives 7500. Text that isn't a number counts as 0 in pixels, while in
    // percent the partner takes the same text over.
    const Row rows[] = {
        {"the lock keeps 4:3", 400, 300, 0, true, false, "2000", "2000", "1500"},
        {"rounded to the nearest", 400, 300, 0, true, false, "1001", "1001", "751"},
        {"pixels end at 10000", 400, 300, 0, true, false, "12000", "10000", "7500"},
        {"percent ends at 400", 400, 300, 1, true, false, "500", "400", "400"},
        {"nothing below 0", 400, 300, 0, true, false, "-5", "0", "0"},
        {"letters stay, the partner reads 0", 400, 300, 0, true, false, "abc", "abc", "0"},
        {"letters stay, the partner copies them", 400, 300, 1, true, false, "abc", "abc", "abc"},
        {"percent from the height", 400, 300, 1, true, true, "50", "50", "50"},
        {"pixels from the height", 400, 300, 0, true, true, "600", "800", "600"},
        {"unlocked: the partner stays", 400, 300, 0, false, false, "1000", "1000", "300"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        auto d = Open(test::SolidPicture(r.w, r.h, kResizerBlue));
        SizeTab(*d, r.unitRow, r.locked);
        // The keys arrive one by one and the limit acts while typing: 1200 stands, and the last 0
        // makes it 12000, which is set back to 10000.
        Type(r.typeHeight ? d->TFHeight() : d->TFWidth(), QString::fromLatin1(r.typed));
        EXPECT_EQ(d->TFWidth()->text(), QString::fromLatin1(r.width));
        EXPECT_EQ(d->TFHeight()->text(), QString::fromLatin1(r.height));
    }
    // Letters count 0: invalid, OK off.
    auto d = Open(test::SolidPicture(400, 300, kResizerBlue));
    SizeTab(*d, 0, true);
    Type(d->TFWidth(), QStringLiteral("abc"));
    EXPECT_FALSE(d->PBOK()->isEnabled());
}

// Switches between pixels and percent and back, once where the numbers divide evenly and once
// where the way back loses something.
TEST_F(ResizerDialog, TheUnitSwitchConvertsWholeNumbers) {
    auto d = Open(test::SolidPicture(4000, 3000, kResizerBlue));
    SizeTab(*d, 0, true);
    Type(d->TFWidth(), QStringLiteral("2000"));
    d->PopUnit()->setCurrentIndex(1);
    // 2000 of 4000 is 50 percent, and half of 4000 × 3000 leads back to 2000 × 1500.
    EXPECT_EQ(d->TFWidth()->text(), QStringLiteral("50"));
    EXPECT_EQ(d->TFHeight()->text(), QStringLiteral("50"));
    EXPECT_TRUE(d->TFWidth()->hasFocus());
    d->PopUnit()->setCurrentIndex(0);
    EXPECT_EQ(d->TFWidth()->text(), QStringLiteral("2000"));
    EXPECT_EQ(d->TFHeight()->text(), QStringLiteral("1500"));

    auto wide = Open(test::SolidPicture(3000, 30, kResizerBlue));
    SizeTab(*wide, 0, false);
    // 1000 of 3000 is 33.3 percent, kept as 33, and 33 percent of 3000 is 990: switching there and
    // back is not neutral.
    Type(wide->TFWidth(), QStringLiteral("1000"));
    wide->PopUnit()->setCurrentIndex(1);
    EXPECT_EQ(wide->TFWidth()->text(), QStringLiteral("33"));
    wide->PopUnit()->setCurrentIndex(0);
    EXPECT_EQ(wide->TFWidth()->text(), QStringLiteral("990")) << "the percent is whole";
}

// Covers what turning the lock on rewrites, that turning it off rewrites nothing, and how the
// option page releases it.
TEST_F(ResizerDialog, TheLockAndTheOptionPage) {
    auto d = Open(test::SolidPicture(1000, 700, kResizerBlue));
    SizeTab(*d, 0, false);
    EXPECT_FALSE(d->CanLock()->isVisible());
    Type(d->TFWidth(), QStringLiteral("1002"));
    // The focus decides the result. The lock computes 1002 × 0.7 = 701.4, so 701 goes into the
    // height; as that field has the focus, its own rule then computes 701 / 0.7 = 1001.4 and sets
    // the width to 1001.
    d->TFHeight()->setFocus();
    // The lock writes 701 into the focused height, whose rule writes 1001 back.
    QTest::mouseClick(d->BBLock(), Qt::LeftButton);
    EXPECT_TRUE(d->BBLock()->isChecked());
    EXPECT_EQ(d->TFHeight()->text(), QStringLiteral("701"));
    EXPECT_EQ(d->TFWidth()->text(), QStringLiteral("1001"));
    EXPECT_TRUE(d->CanLock()->isVisible());

    auto square = Open(test::SolidPicture(400, 300, kResizerBlue));
    SizeTab(*square, 0, false);
    Type(square->TFWidth(), QStringLiteral("1000"));
    Type(square->TFHeight(), QStringLiteral("1000"));
    // With the focus in the width, the lock changes only the height: 1000 × 0.75 = 750.
    square->TFWidth()->setFocus();
    QTest::mouseClick(square->BBLock(), Qt::LeftButton);
    EXPECT_EQ(square->TFHeight()->text(), QStringLiteral("750"));
    QTest::mouseClick(square->BBLock(), Qt::LeftButton);
    EXPECT_EQ(square->TFHeight()->text(), QStringLiteral("750")) << "releasing changes nothing";
    EXPECT_FALSE(square->CanLock()->isVisible());

    // Opening the option page releases the lock; closing leaves it released.
    QTest::mouseClick(square->BBLock(), Qt::LeftButton);
    ASSERT_TRUE(square->BBLock()->isChecked());
    QTest::mouseClick(square->DTOption(), Qt::LeftButton);
    EXPECT_TRUE(square->PPOption()->isVisible());
    EXPECT_FALSE(square->BBLock()->isChecked());
    EXPECT_FALSE(square->CanLock()->isVisible());
    // The second click closes the page and must not bring the lock back.
    QTest::mouseClick(square->DTOption(), Qt::LeftButton);
    EXPECT_FALSE(square->PPOption()->isVisible());
    EXPECT_FALSE(square->BBLock()->isChecked());
    // Its caption turns the triangle too.
    QTest::mouseClick(square->StaticText9(), Qt::LeftButton);
    EXPECT_TRUE(square->DTOption()->isChecked());
    EXPECT_TRUE(square->PPOption()->isVisible());
    QTest::mouseClick(square->StaticText9(), Qt::LeftButton);
    EXPECT_FALSE(square->DTOption()->isChecked());
    EXPECT_FALSE(square->PPOption()->isVisible());
}

// A first opening takes its values from the picture: the maximum field gets 640, the longer side,
// and the unit is pixels with the lock on.
TEST_F(ResizerDialog, OpeningFillsTheFieldsFromTheSourceAndPresetsFillTheMaximum) {
    auto d = Open(test::SolidPicture(640, 480, kResizerBlue));
    EXPECT_EQ(d->CmSizeMax()->text(), QStringLiteral("640"));
    EXPECT_EQ(d->TFWidth()->text(), QStringLiteral("640"));
    EXPECT_EQ(d->TFHeight()->text(), QStringLiteral("480"));
    EXPECT_EQ(d->STSourceWidth()->text(), QStringLiteral("640px"));
    EXPECT_EQ(d->STSourceHeight()->text(), QStringLiteral("480px"));
    EXPECT_TRUE(d->BBLock()->isChecked());
    EXPECT_FALSE(d->PPOption()->isVisible());
    EXPECT_EQ(d->PopUnit()->currentIndex(), 0);
    EXPECT_TRUE(d->RBScaleMethod(0)->isChecked());

    d->TPSetting()->setCurrentIndex(0);
    EXPECT_TRUE(d->CmSizeMax()->hasFocus());
    // The field already read 640 from the picture, so this step alone would not prove that a
    // preset was written. The next one does: 512 of 640 is 80%.
    QTest::keyClick(d->CmSizeMaxSel(), Qt::Key_Down); // 1024 → 640
    EXPECT_EQ(d->CmSizeMax()->text(), QStringLiteral("640"));
    EXPECT_EQ(d->STResizedWidth()->text(), QStringLiteral("640px (100%)"));
    QTest::keyClick(d->CmSizeMaxSel(), Qt::Key_Down); // 512
    EXPECT_EQ(d->STResizedWidth()->text(), QStringLiteral("512px (80%)"));

    // The limit of 10000 holds for a value filled in by the dialog as well as for a typed one.
    auto large = Open(test::SolidPicture(12000, 8, kResizerBlue));
    EXPECT_EQ(large->CmSizeMax()->text(), QStringLiteral("10000")) << "clamped however it is filled";
}

// Stores a place with OK, reads it back in a new dialog, then plants other places in the table to
// see how they are fitted to the screen.
TEST_F(ResizerDialog, TheTabAndThePlaceComeBackAfterOkAndArePulledOntoTheScreen) {
    const Picture picture = test::SolidPicture(400, 300, kResizerBlue);
    {
        WinPicEdit_Resizer d;
        d.Prepare(picture);
        d.TPSetting()->setCurrentIndex(0);
        d.setGeometry(100, 120, 700, 420);
        QTest::mouseClick(d.PBOK(), Qt::LeftButton);
        ASSERT_TRUE(d.IsUserAnserOk());
        const DictionaryRef answer = d.GetSettingDict();
        // The place is four little-endian numbers of 8 bytes each, 32 bytes in all: 100 is 64, 120
        // is 78, 700 is bc 02 (2 × 256 + 188) and 420 is a4 01 (256 + 164).
        const QByteArray raw = answer->Value(QStringLiteral("WindowPosition")).ToBytes();
        EXPECT_EQ(test::Hex(raw), test::Hex(test::FromHex("64 00 00 00 00 00 00 00  78 00 00 00 00 00 00 00"
                                                          "bc 02 00 00 00 00 00 00  a4 01 00 00 00 00 00 00")));
        EXPECT_EQ(answer->Value(QStringLiteral("TPSettingValue")).IntegerValue(), 0);
        // The answer is a copy; the table has the same.
        EXPECT_NE(answer, PicEditPrefCenter::GetDict(kResizerDialogTestName));
        EXPECT_EQ(PicEditPrefCenter::GetDict(kResizerDialogTestName)->Value(QStringLiteral("WindowPosition")).ToBytes(), raw);
    }
    {
        WinPicEdit_Resizer again;
        // Tab and place are there as soon as the dialog is built, before any picture is given to
        // it.
        EXPECT_EQ(again.TPSetting()->currentIndex(), 0);
        EXPECT_EQ(again.geometry(), QRect(100, 120, 700, 420));
    }
    struct Row {
        const char* label;
        Coordinates::sRect stored;
        QRect opened;
    };
    // The screen: 1440 × 877 available from (0, 23).
    const Row rows[] = {
        {"partly off the bottom right", {1300, 800, 700, 400}, {740, 477, 700, 400}},
        {"narrower than the minimum", {100, 100, 500, 300}, {100, 100, 640, 380}},
        {"larger than the screen", {-50, 0, 3000, 2000}, {0, 23, 1440, 877}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Changes the entry inside the table directly, since the call returns the stored entry and
        // not a copy; the dialog built next reads it.
        PicEditPrefCenter::GetDict(kResizerDialogTestName)->SetValue(QStringLiteral("WindowPosition"),
                                                    Variant::FromBytes(r.stored.StringValue(true)));
        WinPicEdit_Resizer d;
        EXPECT_EQ(d.geometry(), r.opened);
    }
    // Any other length is no place.
    PicEditPrefCenter::GetDict(kResizerDialogTestName)->SetValue(QStringLiteral("WindowPosition"), Variant::FromBytes("short"));
    WinPicEdit_Resizer d;
    EXPECT_EQ(d.size(), QSize(640, 380));
}

// An entry may lack the resizer itself. The dialog then uses 100 percent for it and still takes
// the tab from the same entry.
TEST_F(ResizerDialog, AnEntryWithoutAResizerKeepsTheDefaults) {
    DictionaryRef entry = PicEditPrefCenter::CreateDict(kResizerDialogTestName);
    entry->SetValue(QStringLiteral("TPSettingValue"), 0);
    PicEditPrefCenter::SetDict(kResizerDialogTestName, entry);
    WinPicEdit_Resizer d;
    EXPECT_EQ(d.Rs().Width, 100.0);
    EXPECT_EQ(d.Rs().Unit, PictureResizer::Percent);
    EXPECT_EQ(d.TPSetting()->currentIndex(), 0);
}

// The preview picture is made at its final size, so the view has nothing left to scale. The scale
// in the label is that of the preview against the result, not against the source.
TEST_F(ResizerDialog, ThePreviewIsDrawnAtTheSizeItIsShown) {
    // 400 × 300 at 100 %: fitted 0.725 would fill the view, so 0.75 of it.
    auto d = Open(test::SolidPicture(400, 300, kResizerBlue));
    SizeTab(*d, 1, true);
    Type(d->TFWidth(), QStringLiteral("100"));
    ASSERT_EQ(d->IVPreview()->size(), QSize(290, 276));
    // The view allows 290 / 400 = 0.725 across and 276 / 300 = 0.92 down. The smaller one counts,
    // and three quarters of it is 0.54375, shown as 54%. That makes the picture 217.5 wide, hence
    // the tolerance of 1, and 163.125 high, drawn as 163.
    EXPECT_DOUBLE_EQ(d->PreviewScale(), 0.725 * 0.75);
    EXPECT_EQ(d->STPreviewScale()->text(), MC::Preview() + QStringLiteral("@54%"));
    ASSERT_TRUE(d->IVPreview()->Image());
    EXPECT_NEAR(d->IVPreview()->Image()->Width(), 218, 1);
    EXPECT_EQ(d->IVPreview()->Image()->Height(), 163);
    EXPECT_EQ(d->IVPreview()->ResizeScale(), 1.0);
    const QImage shown = d->IVPreview()->grab().toImage();
    // The middle of a 290 × 276 view. The picture leaves about 36 pixels free at each side, so (5,
    // 5) shows the background.
    EXPECT_TRUE(test::Near(shown.pixelColor(145, 138), kResizerBlue, 2)) << "the picture in the middle";
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(0x80, 0x80, 0x80)) << "the background around it";

    // A small result is shown at 100 %, never enlarged.
    Type(d->TFWidth(), QStringLiteral("25"));
    EXPECT_EQ(d->STPreviewScale()->text(), MC::Preview() + QStringLiteral("@100%"));
    EXPECT_EQ(d->IVPreview()->Image()->Image().size(), QSize(100, 75));

    // 400 % of a 6000-pixel side: 24000 pixels are valid, and previewed small.
    auto wide = Open(test::SolidPicture(6000, 10, kResizerBlue));
    SizeTab(*wide, 1, true);
    Type(wide->TFWidth(), QStringLiteral("400"));
    EXPECT_EQ(wide->STResizedWidth()->text(), QStringLiteral("24000px (400%)"));
    EXPECT_TRUE(wide->PBOK()->isEnabled());
    ASSERT_TRUE(wide->IVPreview()->Image());
    EXPECT_LE(wide->IVPreview()->Image()->Width(), wide->IVPreview()->width());
    EXPECT_EQ(wide->STPreviewScale()->text(), MC::Preview() + QStringLiteral("@1%"));
}

// Grabs the bracket from a dialog that has not been shown and tests single pixels, since the lines
// are only two pixels thick.
TEST_F(ResizerDialog, TheLockBracketIsGreyOpenToTheLeft) {
    WinPicEdit_Resizer d;
    const QImage bracket = d.CanLock()->Grab();
    ASSERT_EQ(bracket.size(), QSize(14, 42));
    const QColor grey(80, 80, 80);
    // These points lie on the top bar, the bottom bar and the right bar, which fills columns 12
    // and 13. The clear points sit right beside the bars, at row 2 and column 11, and at the open
    // left edge.
    for (const QPoint p : {QPoint(0, 0), QPoint(13, 1), QPoint(0, 41), QPoint(12, 20), QPoint(13, 30)})
        EXPECT_EQ(bracket.pixelColor(p), grey) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(0, 20), QPoint(6, 2), QPoint(11, 20)})
        EXPECT_EQ(qAlpha(bracket.pixel(p)), 0) << p.x() << "," << p.y();
}

// Checks the keyboard ways out of the dialog; Return has to respect the state of OK and not just
// close the window.
TEST_F(ResizerDialog, ReturnIsOkWhileEnabledEscapeCancelsAndThereIsNoCloseButton) {
    auto d = Open(test::SolidPicture(400, 300, kResizerBlue));
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    d->TPSetting()->setCurrentIndex(0);
    // A maximum of 0 gives a result of 0 × 0, which is invalid and switches OK off; 200 makes it
    // valid again.
    Type(d->CmSizeMax(), QStringLiteral("0"));
    ASSERT_FALSE(d->PBOK()->isEnabled());
    QTest::keyClick(d->CmSizeMax(), Qt::Key_Return);
    EXPECT_TRUE(d->isVisible()) << "OK is off";
    Type(d->CmSizeMax(), QStringLiteral("200"));
    QTest::keyClick(d->CmSizeMax(), Qt::Key_Return);
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(d->IsUserAnserOk());

    auto other = Open(test::SolidPicture(400, 300, kResizerBlue));
    // The key goes to a field and not to the window, so this also shows that the field lets Escape
    // through to the dialog.
    QTest::keyClick(other->TFWidth(), Qt::Key_Escape);
    EXPECT_FALSE(other->isVisible());
    EXPECT_FALSE(other->IsUserAnserOk());
}

// The preview uses a general image view, so a click and a drag are tried to show that here they
// neither zoom, scroll nor select.
TEST_F(ResizerDialog, ClicksOnThePreviewDoNothing) {
    auto d = Open(test::SolidPicture(400, 300, kResizerBlue));
    MivoImgView* view = d->IVPreview();
    const double zoom = view->ResizeScale();
    const int64_t scrollX = view->ScrollX(), scrollY = view->ScrollY();
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(145, 138));
    // Press, move and release together form a drag of 100 pixels both ways, enough to be seen if
    // the view scrolled or drew a selection.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(view, QPoint(200, 200));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(view->ResizeScale(), zoom);
    EXPECT_EQ(view->ScrollX(), scrollX);
    EXPECT_EQ(view->ScrollY(), scrollY);
    EXPECT_EQ(view->Selection(), (Coordinates::sRect{}));
}

} // namespace
} // namespace kavio
