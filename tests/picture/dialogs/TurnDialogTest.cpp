// The turn dialog, as the rotate edit drives it: the angle read into the
// edit and the settings table, Cancel in its three forms, the first use, the
// reduced preview's size, what the preview canvas shows, and the settings
// after a restart.
#include "picture/dialogs/WinPicEdit_Turn.h"

#include "DialogFixture.h"
#include "folderview/tabs/ColorWell.h"
#include "picture/dialogs/DialogCanvas.h"
#include "picture/edit/PicEditMng.h"
#include "picture/edit/TPicEditRotate.h"
#include "support/Pixels.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace kavio {
namespace {

// The key of this edit's settings table; the table also carries the same text under
// EditFunctionName.
const QString kTurnDialogTestName = QStringLiteral("TurnPictureWithRadian");
const QColor kTurnDialogTestRed(255, 0, 0), kTurnBlue(0, 0, 255), kGreen(0, 200, 0);

// Null until a turn dialog has been opened for the first time. The tests ask again after each step
// instead of holding on to an earlier answer.
DictionaryRef TurnDialogTestStored() { return PicEditPrefCenter::GetDict(kTurnDialogTestName); }

// The colour the well's picker answers, without a dialog.
void PickWith(WinPicEdit_Turn& dialog, QColor colour) {
    // The picker only replaces the choosing: the well still has to be clicked for it to run. The
    // colour is captured by value because the picker outlives this call, and true stands for a
    // choice that was accepted.
    dialog.CanBGColor()->SetPicker([colour](QColor& c, const QString&, QWidget*) {
        c = colour;
        return true;
    });
}

// The opaque run of one canvas row: first and last x, or -1.
std::pair<int, int> OpaqueRun(const QImage& canvas, int y) {
    // A row without an opaque pixel leaves both at -1. Gaps inside the run go unnoticed: opaque
    // pixels at 3 and 7 alone give {3, 7}.
    int first = -1, last = -1;
    for (int x = 0; x < canvas.width(); ++x) {
        if (qAlpha(canvas.pixel(x, y)) == 0) continue;
        if (first < 0) first = x;
        last = x;
    }
    return {first, last};
}

class TurnDialog : public test::DialogFixture {
protected:
    // Opens the dialog through the rotate edit, types the angle and leaves
    // with OK; the edit's answer.
    bool RotateWith(TPicEditRotate& task, const QString& angle, const Picture& picture,
                    const std::function<void(WinPicEdit_Turn&)>& more = {}) {
        // The handler has to be in place before OpenSettingWindow, which returns only when the
        // dialog has been left. The extra steps run after the angle is typed and before OK, so
        // what they set is taken along with it.
        test::WhenModal<WinPicEdit_Turn>([=](WinPicEdit_Turn& d) {
            test::TypeInto(d.EFAngle(), angle);
            if (more) more(d);
            QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
        });
        return task.OpenSettingWindow(picture);
    }
};

TEST_F(TurnDialog, OkTakesTheAngleInWholeDegreesModulo360IntoTheEditAndTheTable) {
    struct Row {
        const char* text;
        int degrees;
    };
    // The fraction is cut towards zero and the remainder keeps its sign: -45.9 gives -45, 370
    // gives 10, and text that is no number gives 0. The double nearest to 1e30 is
    // 1000000000000000019884624838656, whose remainder by 360 is 16; an exact power of ten would
    // leave 280.
    const Row rows[] = {
        {"370", 10}, {"-45.9", -45}, {"abc", 0}, {"12.7", 12}, {"-90", -90}, {"720", 0},
        // Beyond 32 bits: the remainder of the whole number, no overflow.
        {"1e30", 16}, {"-1e30", -16},
    };
    const Picture picture = test::SolidPicture(40, 30, kTurnBlue);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The edit is new in each row, but the settings table carries over, so a row also shows
        // that the value of the row before is replaced.
        TPicEditRotate task;
        ASSERT_TRUE(RotateWith(task, QString::fromLatin1(r.text), picture));
        EXPECT_EQ(task.ParamAngle(), double(r.degrees));
        const DictionaryRef d = TurnDialogTestStored();
        ASSERT_TRUE(d);
        // OK stores an integer, whereas the default of the first use is a double; the type is
        // checked because the value alone would not show the difference.
        EXPECT_EQ(d->Value(QStringLiteral("R")).VarType(), Variant::TypeInteger);
        EXPECT_EQ(d->Value(QStringLiteral("R")).IntegerValue(), r.degrees);
        // This has to be read before the next dialog is built, since building one already sets the
        // flag back to false.
        EXPECT_TRUE(d->Value(QStringLiteral("UserSelectedOK")).BooleanValue());
        // The next dialog opens on it.
        WinPicEdit_Turn next;
        EXPECT_EQ(next.EFAngle()->text(), QString::number(r.degrees));
        EXPECT_FALSE(TurnDialogTestStored()->Value(QStringLiteral("UserSelectedOK")).BooleanValue()) << "false from the opening";
    }
}

TEST_F(TurnDialog, ReturnInTheAngleFieldIsOkAndTheCheckBoxAndColourGoAlong) {
    TPicEditRotate task;
    test::WhenModal<WinPicEdit_Turn>([](WinPicEdit_Turn& d) {
        // The picker must be set before the click on the well. Return comes last because it closes
        // the dialog, and only what was set by then reaches the edit.
        PickWith(d, kGreen);
        QTest::mouseClick(d.CanBGColor(), Qt::LeftButton);
        test::ClickBox(d.CBReSize());
        test::TypeInto(d.EFAngle(), QStringLiteral("30"));
        QTest::keyClick(d.EFAngle(), Qt::Key_Return);
    });
    ASSERT_TRUE(task.OpenSettingWindow(test::SolidPicture(40, 30, kTurnBlue)));
    EXPECT_EQ(task.ParamAngle(), 30.0);
    EXPECT_TRUE(task.ParamShouldResizeCanvas());
    EXPECT_EQ(task.ParamBGColor(), Color::FromQColor(kGreen));
}

TEST_F(TurnDialog, CancelEscapeAndTheCloseBoxAnswerFalseAndKeepTheLastOk) {
    const Picture picture = test::SolidPicture(40, 30, kTurnBlue);
    {
        // One OK with 10 gives the table a known state, with the flag UserSelectedOK true, before
        // the three ways of leaving are tried.
        TPicEditRotate task;
        ASSERT_TRUE(RotateWith(task, QStringLiteral("10"), picture));
    }
    struct Row {
        const char* label;
        std::function<void(WinPicEdit_Turn&)> leave;
    };
    const Row rows[] = {
        {"Cancel", [](WinPicEdit_Turn& d) { QTest::mouseClick(d.PushButton2(), Qt::LeftButton); }},
        {"Escape", [](WinPicEdit_Turn& d) { QTest::keyClick(d.EFAngle(), Qt::Key_Escape); }},
        {"close box", [](WinPicEdit_Turn& d) { d.close(); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // Three different angles tell the sources apart: 77 belongs to the edit, 10 to the table
        // and 50 is typed and must be lost. The dialog opens on 10, so it reads the table and not
        // the edit.
        TPicEditRotate task(nullptr, 77, false, Color{});
        test::WhenModal<WinPicEdit_Turn>([&r](WinPicEdit_Turn& d) {
            EXPECT_EQ(d.EFAngle()->text(), QStringLiteral("10"));
            test::TypeInto(d.EFAngle(), QStringLiteral("50"));
            test::ClickBox(d.CBReSize());
            r.leave(d);
        });
        EXPECT_FALSE(task.OpenSettingWindow(picture));
        EXPECT_EQ(task.ParamAngle(), 77.0) << "the edit keeps its own settings";
        // The dialog had a preview of its own, but the edit takes it over only on OK.
        EXPECT_EQ(task.GetPreviewOfResult(), nullptr);
        const DictionaryRef d = TurnDialogTestStored();
        EXPECT_EQ(d->Value(QStringLiteral("R")).IntegerValue(), 10);
        EXPECT_FALSE(d->Value(QStringLiteral("Resize")).BooleanValue());
        // The earlier OK had left true here. Opening the dialog cleared it, and leaving without OK
        // does not bring it back.
        EXPECT_FALSE(d->Value(QStringLiteral("UserSelectedOK")).BooleanValue());
    }
}

TEST_F(TurnDialog, FirstUseStoresTheFiveDefaultsAtOnceAndKeepsThemOnCancel) {
    // The test is meaningful only without stored settings; a table left by an earlier dialog would
    // hide the defaults.
    ASSERT_EQ(TurnDialogTestStored(), nullptr);
    TPicEditRotate task;
    test::WhenModal<WinPicEdit_Turn>([](WinPicEdit_Turn& d) {
        // Read inside the running dialog and before any input, so the table must come from the
        // opening itself and not from the way the dialog is left.
        const DictionaryRef s = TurnDialogTestStored();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->Count(), 5);
        const char* keys[] = {"R", "Resize", "BackC", "UserSelectedOK", "EditFunctionName"};
        // Keys are compared by position, so their order in the table counts as well as their
        // names.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s->Key(i).StringValue(), QString::fromLatin1(keys[i]));
        EXPECT_EQ(s->Value(QStringLiteral("R")).VarType(), Variant::TypeDouble);
        EXPECT_EQ(s->Value(QStringLiteral("R")).DoubleValue(), 0.0);
        EXPECT_FALSE(s->Value(QStringLiteral("Resize")).BooleanValue());
        EXPECT_EQ(s->Value(QStringLiteral("BackC")).ColorValue(), (Color{0, 0, 0, 255}));
        EXPECT_FALSE(s->Value(QStringLiteral("UserSelectedOK")).BooleanValue());
        EXPECT_EQ(s->Value(QStringLiteral("EditFunctionName")).StringValue(), kTurnDialogTestName);
        EXPECT_EQ(d.EFAngle()->text(), QStringLiteral("0.0"));
        EXPECT_FALSE(d.CBReSize()->isChecked());
        EXPECT_EQ(d.CanBGColor()->SelColor, QColor(0, 0, 0));
        EXPECT_EQ(d.BGColor(), (Color{0, 0, 0, 255}));
        QTest::mouseClick(d.PushButton2(), Qt::LeftButton);
    });
    EXPECT_FALSE(task.OpenSettingWindow(test::SolidPicture(40, 30, kTurnBlue)));
    ASSERT_TRUE(TurnDialogTestStored());
    EXPECT_EQ(TurnDialogTestStored()->Count(), 5);
    // The next opening shows the stored 0.0 in the runtime's text form.
    WinPicEdit_Turn next;
    EXPECT_EQ(next.EFAngle()->text(), QStringLiteral("0"));
}

TEST_F(TurnDialog, ThePreviewIsThePictureReducedToTheCanvasNeverBelowOnePixel) {
    struct Row {
        const char* label;
        int w, h;
        QSize reduced;
    };
    // The factor is the smaller of 200 / width and 190 / height, and the products are cut to whole
    // pixels. 1000 × 500 takes 0.2 and gives 200 × 100. For 50 × 50 the factor 3.8 is slightly
    // less as a float, so 189.99… becomes 189. The strip takes 0.02: 199.99… becomes 199, and 0.8
    // would become 0 but is raised to 1.
    const Row rows[] = {
        {"wide: factor 0.2", 1000, 500, {200, 100}},
        {"factor 0.5", 400, 300, {200, 150}},
        {"enlarged: 3.8 in single precision is just below", 50, 50, {189, 189}},
        {"a strip: its height would be 0.8", 10000, 40, {199, 1}},
        {"a column: 0.038 in single precision is just below", 2, 5000, {1, 189}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        WinPicEdit_Turn dialog;
        dialog.SetParmPreviewPic(test::SolidPicture(r.w, r.h, kTurnBlue));
        const Picture preview = dialog.GetPreviewOfResult();
        ASSERT_TRUE(preview) << "drawn once the picture is set";
        EXPECT_EQ(preview->Image().size(), r.reduced);
    }
    WinPicEdit_Turn empty;
    // Even without a picture the preview is not null; it has the full size of the canvas.
    ASSERT_TRUE(empty.GetPreviewOfResult());
    EXPECT_EQ(empty.GetPreviewOfResult()->Image().size(), QSize(200, 190)) << "no picture: the frame alone";
}

TEST_F(TurnDialog, TheCanvasShowsTheFramedPictureTurnedAndTheChosenCornerColourAtOnce) {
    WinPicEdit_Turn dialog;
    // The factor is min(200 / 400, 190 / 200) = 0.5, so the preview is 200 × 100. Centred on 190
    // rows it starts at (190 - 100) / 2 = 45 and ends at row 144, which is where the frame is
    // looked for below.
    dialog.SetParmPreviewPic(test::SolidPicture(400, 200, kTurnBlue));
    // 0°: a 200 × 100 blue picture in a red frame, centred on the canvas.
    QImage canvas = dialog.Canvas1()->Grab();
    ASSERT_EQ(canvas.size(), QSize(200, 190));
    EXPECT_EQ(OpaqueRun(canvas, 95), std::make_pair(0, 199));
    EXPECT_EQ(canvas.pixelColor(0, 95), kTurnDialogTestRed);
    EXPECT_EQ(canvas.pixelColor(199, 95), kTurnDialogTestRed);
    EXPECT_EQ(canvas.pixelColor(100, 45), kTurnDialogTestRed);
    EXPECT_EQ(canvas.pixelColor(100, 144), kTurnDialogTestRed);
    EXPECT_EQ(canvas.pixelColor(100, 95), kTurnBlue);
    EXPECT_EQ(qAlpha(canvas.pixel(100, 44)), 0) << "nothing above the picture";
    EXPECT_EQ(qAlpha(canvas.pixel(100, 145)), 0);

    // 90° with the canvas enlarged: portrait, about 100 wide, still framed
    // (the enlarged box may add a pixel of background on each side).
    test::ClickBox(dialog.CBReSize());
    test::TypeInto(dialog.EFAngle(), QStringLiteral("90"));
    const QSize turned = dialog.GetPreviewOfResult()->Image().size();
    EXPECT_NEAR(turned.width(), 100, 2);
    EXPECT_NEAR(turned.height(), 200, 2);
    canvas = dialog.Canvas1()->Grab();
    const auto [first, last] = OpaqueRun(canvas, 95);
    // The run is as wide as the preview image, so the canvas draws it pixel for pixel and does not
    // scale it again.
    EXPECT_EQ(last - first + 1, turned.width());
    // Both ends move inwards over any background and the red frame until they meet blue. The 100
    // pixels of the short side less one frame pixel on each side leave 98.
    int blueFrom = first, blueTo = last;
    while (blueFrom < last && canvas.pixelColor(blueFrom, 95) != kTurnBlue) ++blueFrom;
    while (blueTo > first && canvas.pixelColor(blueTo, 95) != kTurnBlue) --blueTo;
    EXPECT_EQ(blueTo - blueFrom + 1, 98) << "the picture's 98 inner columns";
    EXPECT_EQ(canvas.pixelColor(blueFrom - 1, 95), kTurnDialogTestRed);
    EXPECT_EQ(canvas.pixelColor(blueTo + 1, 95), kTurnDialogTestRed);
    // About 200 rows on a canvas of 190 lose some at the top and bottom, so even row 0 already
    // lies inside the turned picture.
    EXPECT_EQ(OpaqueRun(canvas, 0).second - OpaqueRun(canvas, 0).first + 1, turned.width())
        << "taller than the canvas";

    // 45° on the same canvas: black corners, then green as soon as it is picked.
    test::ClickBox(dialog.CBReSize());
    test::TypeInto(dialog.EFAngle(), QStringLiteral("45"));
    // Row 45 again. The probes lie one pixel inside the corners. Seen from the centre a corner is
    // about 99 across and 49 down, which at 45° is 148 / 1.414, or about 105, along one axis of
    // the picture and so outside it.
    const int top = (190 - 100) / 2;
    EXPECT_EQ(dialog.Canvas1()->Grab().pixelColor(1, top + 1), QColor(0, 0, 0));
    PickWith(dialog, kGreen);
    // Nothing is typed or confirmed after the click, so the new colour on the canvas can only come
    // from a redraw on picking.
    QTest::mouseClick(dialog.CanBGColor(), Qt::LeftButton);
    EXPECT_EQ(dialog.BGColor(), Color::FromQColor(kGreen));
    canvas = dialog.Canvas1()->Grab();
    for (const QPoint p : {QPoint(1, top + 1), QPoint(198, top + 1), QPoint(1, top + 98), QPoint(198, top + 98)})
        EXPECT_EQ(canvas.pixelColor(p), kGreen) << p.x() << "," << p.y();
    EXPECT_EQ(canvas.pixelColor(100, 95), kTurnBlue);
}

TEST_F(TurnDialog, TheEditKeepsTheDialogsLastPreview) {
    TPicEditRotate task;
    Picture last;
    test::WhenModal<WinPicEdit_Turn>([&last](WinPicEdit_Turn& d) {
        test::TypeInto(d.EFAngle(), QStringLiteral("20"));
        // Taken after the last input and before OK, as the dialog is gone when the edit is asked.
        // The comparison below is between handles: the edit must hold this very picture, not an
        // equal one.
        last = d.GetPreviewOfResult();
        QTest::mouseClick(d.PushButton1(), Qt::LeftButton);
    });
    ASSERT_TRUE(task.OpenSettingWindow(test::SolidPicture(300, 200, kTurnBlue)));
    ASSERT_TRUE(last);
    EXPECT_EQ(task.GetPreviewOfResult(), last);
    // The factor is min(200 / 300, 190 / 200) = 0.667, and 200 × 0.667 = 133.3 is cut to 133.
    EXPECT_EQ(last->Image().size(), QSize(200, 133));
}

TEST_F(TurnDialog, TheLastOkComesBackFromTheSettingsFileAfterARestart) {
    TPicEditRotate task;
    ASSERT_TRUE(RotateWith(task, QStringLiteral("30"), test::SolidPicture(40, 30, kTurnBlue), [](WinPicEdit_Turn& d) {
        PickWith(d, kGreen);
        QTest::mouseClick(d.CanBGColor(), Qt::LeftButton);
        test::ClickBox(d.CBReSize());
    }));
    // Saving has to come before the reset, which stands for the restart: from then on the next
    // dialog depends on what the file holds.
    PicEditMng::SavePicEditMng();
    PicEditPrefCenter::ResetForTesting();
    ASSERT_TRUE(QFileInfo::exists(QDir(home.Config()).filePath(QStringLiteral("kavio/PictureEditPrefs.pref"))));
    WinPicEdit_Turn next;
    EXPECT_EQ(next.EFAngle()->text(), QStringLiteral("30"));
    EXPECT_TRUE(next.CBReSize()->isChecked());
    EXPECT_EQ(next.BGColor(), Color::FromQColor(kGreen));
    EXPECT_EQ(next.CanBGColor()->SelColor, kGreen);
}

} // namespace
} // namespace kavio
