// The plug-in settings dialog offscreen: its rows and height, the popup and
// slider rows, the partner controls by index, the buttons and keys (refused
// while a script editor holds the dialog), the parameter text byte for
// byte, values that must stay inside their literals, and the live preview.
#include "../ScriptingFixture.h"

#include "folderview/tabs/ColorWell.h"
#include "picture/edit/MPicMng.h"
#include "runtime/OpenDialog.h"
#include "scripting/plugins/KSGraphicsPluginWindow.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

using PluginWindow = ScriptingTest;

// Parameter text ends its lines with a lone CR, without LF, so the byte comparisons below build
// their expected text from this character.
const QChar kPluginCR(13);

// Appends a CR after each line, the last one too. A text built here therefore already ends its
// last line, and two more CRs after it leave two blank lines.
QString CrLines(const QStringList& lines) {
    QString out;
    for (const QString& l : lines) out += l + kPluginCR;
    return out;
}

// A row takes 36 pixels from a start of 50: five rows end at 50 + 5 * 36 = 230, eight at 338. The
// window keeps its 309 pixels while the rows fit, then follows them: 338 + 20 = 358. The OK button
// moves down with the bottom edge, 358 - 40 = 318.
TEST_F(PluginWindow, RowsStackAndTheWindowGrowsPastFiveEditFields) {
    KSGraphicsPluginWindow none;
    EXPECT_EQ(none.size(), QSize(488, 309));
    KSGraphicsPluginWindow five, eight;
    for (int i = 0; i < 8; ++i) {
        if (i < 5) five.CreateElement_EditField(QStringLiteral("F%1").arg(i), QStringLiteral("F"), QStringLiteral("v"));
        eight.CreateElement_EditField(QStringLiteral("F%1").arg(i), QStringLiteral("F"), QStringLiteral("v"));
    }
    // This counter holds the vertical end of the last row, despite the X in its name.
    EXPECT_EQ(five.LastElement_X, 230);
    EXPECT_EQ(five.height(), 309);
    EXPECT_EQ(eight.LastElement_X, 338);
    EXPECT_EQ(eight.height(), 358);
    EXPECT_EQ(eight.PushButton1()->geometry(), QRect(386, 318, 80, 20));
    // Item numbers count from 1, so row 8 begins at 50 + 7 * 36 = 302.
    EXPECT_EQ(eight.Item_Caption(8)->geometry(), QRect(232, 302, 80, 20));
    EXPECT_EQ(eight.Item_Caption(8)->text(), QStringLiteral("F :"));
    EXPECT_EQ(eight.Item_EditField(8)->geometry(), QRect(324, 303, 130, 22));
}

// Partner controls are numbered per kind, not per row: the first slider is slider 1 although it
// stands in the second row. The second slider and the second file selector are there to show that
// a change reaches its own partner and leaves the first one alone.
TEST_F(PluginWindow, PopupSliderAndPartnersByIndex) {
    KSGraphicsPluginWindow w;
    w.CreateElement_PopupMenu(QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("b"), QStringLiteral("A,,B,b,"));
    // The start value 150 lies above the maximum 100, so the slider holds it back and the label
    // must read 100.
    w.CreateElement_Slider(QStringLiteral("S1"), QStringLiteral("S1"), 150, 0, 100);
    w.CreateElement_Slider(QStringLiteral("S2"), QStringLiteral("S2"), 5, 0, 10);
    w.CreateElement_FileSelector(QStringLiteral("F1"), QStringLiteral("F1"), QStringLiteral("first"));
    w.CreateElement_FileSelector(QStringLiteral("F2"), QStringLiteral("F2"), QStringLiteral("second"));
    QComboBox* popup = w.Item_Popup(1);
    // Of the pieces A, empty, B, b, empty, the two empty ones make no entry.
    ASSERT_EQ(popup->count(), 3);
    EXPECT_EQ(popup->itemText(0), QStringLiteral("A"));
    EXPECT_EQ(popup->itemText(1), QStringLiteral("B"));
    EXPECT_EQ(popup->currentIndex(), 2); // the last piece equal without regard to case
    EXPECT_EQ(w.Item_SliderVal(1)->text(), QStringLiteral("100"));
    w.Item_Slider(2)->setValue(7);
    EXPECT_EQ(w.Item_SliderVal(1)->text(), QStringLiteral("100"));
    EXPECT_EQ(w.Item_SliderVal(2)->text(), QStringLiteral("7"));
    // Answers the file chooser in place of a real dialog, which would block the test.
    OpenDialog::ScopedRunner files([](const OpenDialog&) { return FolderItem(QStringLiteral("/tmp/chosen.png")); });
    w.Item_FileButton(2)->click();
    EXPECT_EQ(w.Item_File(1)->text(), QStringLiteral("first"));
    EXPECT_EQ(w.Item_File(2)->text(), QStringLiteral("/tmp/chosen.png"));
    // Adds up the rows above: start 50, popup 36, two sliders of 45, the first file selector 46,
    // then 24 down inside the second selector's own row.
    EXPECT_EQ(w.Item_FileButton(2)->geometry().topLeft(), QPoint(391, 50 + 36 + 45 + 45 + 46 + 24));
}

// Each way of ending the dialog is tried twice in one modal run, first locked, then unlocked. The
// locked press must show the message and leave the dialog up; the same press unlocked must end it
// with the result that belongs to it.
TEST_F(PluginWindow, ButtonsAndKeysAreRefusedWhileTheScriptIsEdited) {
    struct Case {
        const char* what;
        std::function<void(KSGraphicsPluginWindow&)> press;
        bool ok;
    };
    const Case cases[] = {
        {"OK", [](KSGraphicsPluginWindow& w) { w.PushButton1()->click(); }, true},
        {"Return", [](KSGraphicsPluginWindow& w) { QTest::keyClick(&w, Qt::Key_Return); }, true},
        {"Cancel", [](KSGraphicsPluginWindow& w) { w.PushButton2()->click(); }, false},
        {"Escape", [](KSGraphicsPluginWindow& w) { QTest::keyClick(&w, Qt::Key_Escape); }, false},
        {"close", [](KSGraphicsPluginWindow& w) { w.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Queues the answer for the one message box the locked press raises.
        prompter->AnswerMessage(MessageButton::Action);
        KSGraphicsPluginWindow w;
        w.CreateElement_EditField(QStringLiteral("T"), QStringLiteral("T"), QStringLiteral("v"));
        bool stayed = false;
        // The runner takes the place of the modal loop: InitWithScript calls it with the dialog
        // shown, and the code after that call sees how the dialog ended.
        const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& shown) {
            shown.activateWindow();
            shown.IsLocked = true;
            c.press(shown);
            // Sampled between the two presses, since the second one closes the dialog and would
            // hide a wrong close by the first.
            stayed = shown.isVisible();
            shown.IsLocked = false;
            c.press(shown);
        });
        // The prompter keeps the messages of earlier cases, so the count is compared with its
        // value before this run. One more message for two presses also shows that the unlocked
        // press is silent.
        const size_t before = prompter->Messages().size();
        w.InitWithScript(QString(), QStringLiteral("t"), QString(), nullptr, FolderItem());
        EXPECT_TRUE(stayed);
        ASSERT_EQ(prompter->Messages().size(), before + 1);
        EXPECT_EQ(prompter->Messages().back().message,
                  QStringLiteral("このプラグインのスクリプトは編集中です。先に編集ウインドウを閉じてください"));
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.IsUserSelectOK, c.ok);
        // The source is empty here, yet a confirmed dialog gives a script that isn't: the
        // parameter lines for T are put in front of the source.
        EXPECT_EQ(w.GetScript().isEmpty(), !c.ok);
    }
}

// The text has a fixed order: the declarations with IsPreviewRun first and the rest in order of
// creation, two blank lines, the assignments in the same order, two more blank lines, the
// plug-in's own source.
TEST_F(PluginWindow, TheParameterTextByteForByte) {
    KSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Radius"), QStringLiteral("Radius"), 12, 0, 100);
    w.CreateElement_ColorWell(QStringLiteral("Tint"), QStringLiteral("Tint"), QColor(255, 128, 0));
    w.CreateElement_EditField(QStringLiteral("Title"), QStringLiteral("Title"), QStringLiteral("typed"));
    // The text is taken from the field as it is now, not from the start value "typed"; an empty
    // field must still give a valid literal, two quotes.
    w.Item_EditField(1)->clear();
    // Set by hand because no modal run confirms this dialog; without it GetScript returns an empty
    // string, as the dialog named empty shows below.
    w.IsUserSelectOK = true;
    w.OrgSource = QStringLiteral("Print Str(Radius)");
    const QString params = CrLines({"Dim IsPreviewRun as Boolean", "Dim Radius as Integer", "Dim Tint as Color",
                                    "Dim Title as String", "", "", "IsPreviewRun = False", "Radius = 12",
                                    "Tint = RGB(255,128,0)", "Title = \"\""});
    EXPECT_EQ(w.GetScript(), params + kPluginCR + kPluginCR + QStringLiteral("Print Str(Radius)"));
    // The preview's text may differ from the confirmed one in the value of IsPreviewRun and
    // nowhere else.
    QString preview = params;
    preview.replace(QStringLiteral("IsPreviewRun = False"), QStringLiteral("IsPreviewRun = True"));
    EXPECT_EQ(w.GetScriptForPreview(), preview + kPluginCR + kPluginCR + QStringLiteral("Print Str(Radius)"));

    KSGraphicsPluginWindow empty;
    // Without rows the flag is still declared and set. The three CRs are the end of the
    // declaration line and the two blank lines.
    EXPECT_EQ(empty.CreateParamStr(false), QStringLiteral("Dim IsPreviewRun as Boolean\r\r\rIsPreviewRun = False\r"));
    EXPECT_EQ(empty.GetScript(), QString()); // not confirmed

    // Two rows of the same name are not merged: both declarations and both assignments are
    // written, and the negative value keeps its sign.
    KSGraphicsPluginWindow more;
    more.CreateElement_Slider(QStringLiteral("N"), QStringLiteral("N"), -5, -10, 10);
    more.CreateElement_ColorWell(QStringLiteral("N"), QStringLiteral("N"), QColor(0, 0, 255));
    EXPECT_EQ(more.CreateParamStr(true), CrLines({"Dim IsPreviewRun as Boolean", "Dim N as Integer", "Dim N as Color", "",
                                                  "", "IsPreviewRun = True", "N = -5", "N = RGB(0,0,255)"}));
}

// Runs the finished script instead of comparing its text, so the way the values are escaped is
// free to change as long as they come back unaltered.
TEST_F(PluginWindow, AValueWithAQuoteOrALineBreakStaysInsideItsLiteral) {
    KSGraphicsPluginWindow w;
    // Pasted in unescaped, the quotes would close the literal and Chr(65) would run as code,
    // adding an A to the result.
    const QString quoted = QStringLiteral("say \"hi\"\" \" + Chr(65) + \"");
    // A raw CR would end the script line in the middle of the literal; the LF is there for the
    // same reason.
    const QString path = QStringLiteral("/tmp/a\nb\rc.png");
    w.CreateElement_EditField(QStringLiteral("Q"), QStringLiteral("Q"), quoted);
    w.CreateElement_FileSelector(QStringLiteral("P"), QStringLiteral("P"), path);
    w.IsUserSelectOK = true;
    w.OrgSource = QStringLiteral("Print Q + \"|\" + P");
    const ScriptRunResult run = RunScript(w.GetScript(), QStringLiteral("Graphics"));
    // A failed run puts the collected message boxes into the test output, which tells why the
    // script was refused.
    EXPECT_FALSE(run.failed) << Boxes().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.result, quoted + QLatin1Char('|') + path);
}

// The picture is scaled to fit a square of 200 pixels and centred in it. The first part checks
// where it lands, using a script that draws nothing; the second checks that drawing reaches the
// canvas and not the start picture.
TEST_F(PluginWindow, ThePreviewFitsThePictureAndShowsWhatTheScriptDrew) {
    struct Case {
        int w, h;
        QRect drawn;
    };
    // 400 by 100 is halved to 200 by 50, leaving (200 - 50) / 2 = 75 above it; 50 by 50 is
    // enlarged four times and leaves no margin; 100 by 400 is the first case turned on its side.
    const Case cases[] = {{400, 100, QRect(0, 75, 200, 50)}, {50, 50, QRect(0, 0, 200, 200)}, {100, 400, QRect(75, 0, 50, 200)}};
    for (const Case& c : cases) {
        // Packs both sizes into one number for the trace: 400100 means 400 by 100.
        SCOPED_TRACE(c.w * 1000 + c.h);
        const Picture picture = MPicMng::NewMPicture(c.w, c.h, 32, 1, 1);
        picture->Image().fill(qRgb(0, 0, 255));
        KSGraphicsPluginWindow w;
        Picture shown;
        const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& d) {
            // The preview runs beside the dialog, so its picture may be read only once nothing is
            // pending.
            EXPECT_TRUE(WaitUntil([&] { return !d.PreviewPending(); }));
            shown = d.Canvas1()->Backdrop();
            d.PushButton2_Action();
        });
        // A script that only reads: the preview shows the start picture.
        w.InitWithScript(QStringLiteral("Dim x As Integer\rx = Width"), QStringLiteral("t"), QString(), picture, FolderItem());
        ASSERT_TRUE(w.Preview);
        ASSERT_TRUE(shown);
        const QImage& start = w.Preview->Image();
        // Two pixels inwards, so the samples stay clear of the edge, where scaling may blend
        // picture and margin.
        const QRect inner = c.drawn.adjusted(2, 2, -2, -2);
        for (const QPoint p : {inner.topLeft(), inner.bottomRight(), inner.center()}) {
            EXPECT_EQ(qBlue(start.pixel(p)), 255);
            EXPECT_EQ(start.pixel(p), shown->Image().pixel(p));
        }
        // The picture is pure blue with no red, so a high red value two pixels outside it can come
        // only from the light margin. The square case has no margin and skips both checks.
        if (c.drawn.top() > 0) {
            EXPECT_GT(qRed(start.pixel(100, c.drawn.top() - 2)), 200); // not the picture
        }
        if (c.drawn.left() > 0) {
            EXPECT_GT(qRed(start.pixel(c.drawn.left() - 2, 100)), 200);
        }
    }

    // A script that paints red: the canvas shows it; the start stays.
    const Picture picture = MPicMng::NewMPicture(20, 20, 32, 1, 1);
    KSGraphicsPluginWindow w;
    w.CreateElement_Slider(QStringLiteral("Level"), QStringLiteral("Level"), 10, 0, 255);
    QImage grab;
    int runsAfterMove = 0;
    const KSGraphicsPluginWindow::ScopedModalRunner runner([&](KSGraphicsPluginWindow& d) {
        // Taken before the move, because opening the dialog may already have started a run.
        const int before = d.PreviewRuns();
        d.Item_Slider(1)->setValue(255);
        // Read before waiting: a run counts from its start, so one slider move must add exactly
        // one.
        runsAfterMove = d.PreviewRuns() - before;
        EXPECT_TRUE(WaitUntil([&] { return !d.PreviewPending(); }));
        // Converted to a fixed format with opaque alpha, so that a pixel can be compared with qRgb
        // directly.
        grab = d.Canvas1()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        d.PushButton1_Action();
    });
    w.InitWithScript(QStringLiteral("If IsPreviewRun Then\rForeColor = RGB(Level,0,0)\rFillRect 0,0,200,200\rEnd If"),
                     QStringLiteral("t"), QString(), picture, FolderItem());
    EXPECT_EQ(runsAfterMove, 1);
    ASSERT_EQ(grab.size(), QSize(200, 200));
    // Pure red needs Level 255; the slider's start value 10 would have given almost black. The
    // canvas thus shows the run made after the move.
    EXPECT_EQ(grab.pixel(100, 100), qRgb(255, 0, 0));
    // The mask drops the alpha byte. A red start picture would mean that the script drew on it
    // directly, and the next preview would begin from the last one's drawing.
    EXPECT_NE(w.Preview->Image().pixel(100, 100) & 0xffffff, 0xff0000u);
}

// A picture is passed in, so the empty source alone is what keeps the preview from running.
TEST_F(PluginWindow, AnEmptyScriptNeverRunsAPreview) {
    KSGraphicsPluginWindow w;
    const KSGraphicsPluginWindow::ScopedModalRunner runner([](KSGraphicsPluginWindow& d) { d.PushButton2_Action(); });
    w.InitWithScript(QString(), QStringLiteral("t"), QString(), MPicMng::NewMPicture(10, 10, 32, 1, 1), FolderItem());
    EXPECT_EQ(w.PreviewRuns(), 0);
    EXPECT_EQ(w.Canvas1()->Backdrop(), nullptr);
    // The dialog is closed by now and isVisible would be false in any case; isVisibleTo asks
    // whether the button itself is hidden.
    EXPECT_FALSE(w.PBEdit()->isVisibleTo(&w));
}

} // namespace
} // namespace kavio::test
