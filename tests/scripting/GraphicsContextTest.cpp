// The "Graphics" context: its drawing state handed to and read from the
// target's drawing context, pixels and channels on both paths (with their
// bounds), colour values, the picture table (names, failed opens, select,
// close), the nested run's hand-over, and the sample run in a test window.
#include "ScriptingFixture.h"

#include "runtime/OpenDialog.h"
#include "scripting/KSGraphicsContext.h"
#include "scripting/KSGraphicsTestWindow.h"
#include "scripting/KavioScriptMng.h"
#include "scripting/KavioScriptWindow.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

using GraphicsContext = ScriptingTest;

ScriptRunResult RunOn(const Picture& target, const QString& source) {
    const KavioScriptMng::ScopedTargetPicture scope(target);
    return RunScript(source, QStringLiteral("Graphics"));
}

std::shared_ptr<KSGraphicsContext> ContextOn(const Picture& target) {
    auto context = std::make_shared<KSGraphicsContext>();
    context->Constructor(target);
    return context;
}

std::vector<KSGraphicsTestWindow*> TestWindows() {
    std::vector<KSGraphicsTestWindow*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = dynamic_cast<KSGraphicsTestWindow*>(w); t && t->isVisible()) out.push_back(t);
    }
    return out;
}

void CloseTestWindows() {
    for (KSGraphicsTestWindow* w : TestWindows()) delete w;
}

TEST_F(GraphicsContext, TheStartStateReachesThePictureWithTheFirstDrawAndFollowsTheFocus) {
    Picture picture = PictureObject::Create(20, 10);
    PictureDrawing::DrawingContext(picture)->SetPenWidth(5);
    PictureDrawing::DrawingContext(picture)->SetTextSize(40);
    PictureDrawing::DrawingContext(PictureDrawing::Mask(picture))->SetTextSize(30);
    auto context = ContextOn(picture);
    EXPECT_EQ(context->PenWidth, 1);
    EXPECT_EQ(context->PenHeight, 1);
    EXPECT_EQ(context->TextSize, 12);
    EXPECT_EQ(context->ForeColor, (Color{0, 0, 0, 255}));
    EXPECT_EQ(PictureDrawing::DrawingContext(picture)->PenWidth(), 5); // not pulled from the picture
    EXPECT_EQ(context->Width(), 20);
    EXPECT_EQ(PictureDrawing::DrawingContext(picture)->PenWidth(), 5); // Width hands nothing over
    context->DrawRect(0, 0, 20, 10);
    EXPECT_EQ(PictureDrawing::DrawingContext(picture)->PenWidth(), 1);
    EXPECT_EQ(PictureDrawing::DrawingContext(picture)->TextSize(), 12);

    // Switching to the mask hands the state to the picture and shows the mask's.
    const ScriptRunResult run = RunOn(picture, "TextSize = 99\rGraphics_FocusMask\rPrint Str(TextSize)");
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("30"));
    EXPECT_EQ(PictureDrawing::DrawingContext(picture)->TextSize(), 99);
}

TEST_F(GraphicsContext, PixelsAndChannelsOnBothPaths) {
    Picture picture = PictureObject::CreateWithAlpha(4, 4);
    picture->Image().setPixel(0, 0, qPremultiply(qRgba(10, 100, 50, 128)));
    picture->Image().setPixel(1, 0, qRgb(255, 0, 0));
    picture->Image().setPixel(2, 0, qRgb(0, 255, 0));
    picture->Image().setPixel(3, 0, qRgb(0, 0, 255));
    const QImage before = picture->Image().copy();
    struct Case {
        const char* source;
        const char* result;
    };
    const Case cases[] = {
        // A channel written into a half-transparent pixel: opaque, the others kept.
        {"Rof(0,0) = 250\rPrint Str(Rof(0,0)) + \",\" + Str(Gof(0,0)) + \",\" + Str(Bof(0,0))", "250,100,50"},
        // Channels keep their low 8 bits.
        {"Bof(0,1) = 256 + 7\rPrint Str(Bof(0,1))", "7"},
        {"Print Str(Round(Hof(1,0) * 1000)) + \",\" + Str(Round(Hof(2,0) * 1000)) + \",\" + Str(Round(Hof(3,0) * 1000))",
         "0,333,667"},
        {"Print Str(Round(Hof(\"\",2,0) * 1000)) + \",\" + Str(Round(Hof(RGB(0,0,255)) * 1000))", "333,667"},
        {"Dim c As Color\rc = RGB(200, 100, 50)\rVof(c, 0.5)\rPrint Str(Rof(c)) + \",\" + Str(Gof(c)) + \",\" + Str(Bof(c))",
         "128,64,32"},
        {"Dim c As Color\rc = RGB(255, 0, 0)\rHof(c) = 0.5\rPrint Str(Rof(c)) + \",\" + Str(Gof(c)) + \",\" + Str(Bof(c))",
         "0,255,255"},
        {"Dim c As Color\rc = RGB(255, 0, 0)\rSof(c) = 0\rRof(c) = 300\rPrint Str(Rof(c)) + \",\" + Str(Gof(c))", "44,255"},
        // HSV values outside 0-1 are clamped; NaN counts as 0.
        {"Dim c As Color\rc = RGB(10, 10, 10)\rVof(c, 7)\rPrint Str(Bof(c))", "255"},
        // Outside: 0 on the pixel surface and on the mask's drawing context.
        {"Print Str(Rof(-1,0) + Rof(4,0) + Bof(0,4)) + \",\" + Str(Pixel(Width, 0) = RGB(0,0,0))", "0,True"},
        {"Graphics_FocusMask\rPixel(-1,0) = RGB(128,128,128)\rPixel(Width,0) = RGB(128,128,128)\rHof(0,-1) = 0.5\r"
         "Print Str(Pixel(-1, 0) = RGB(0,0,0)) + Str(Rof(Width, 0))",
         "True0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        picture->Image() = before.copy();
        const ScriptRunResult run = RunOn(picture, QString::fromUtf8(c.source));
        EXPECT_FALSE(run.failed) << Boxes().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(run.result, QString::fromUtf8(c.result));
    }
    EXPECT_EQ(qAlpha(picture->Image().pixel(0, 0)), 128); // the outside writes above changed nothing
}

TEST_F(GraphicsContext, ThePictureTable) {
    QTemporaryDir dir;
    Picture initial = PictureObject::Create(30, 40);
    initial->Image().setPixel(0, 0, qRgb(1, 2, 3));
    auto context = ContextOn(initial);

    EXPECT_FALSE(context->Graphics_NewPicture(QString(), 10, 20));
    EXPECT_FALSE(context->Graphics_OpenImgFile((dir.path() + "/missing.jpg").toUtf8(), QStringLiteral("x")));
    WriteAll(dir.path() + "/bad.jpg", "not a picture");
    EXPECT_FALSE(context->Graphics_OpenImgFile((dir.path() + "/bad.jpg").toUtf8(), QStringLiteral("x")));
    EXPECT_FALSE(context->Graphics_OpenImgFile((dir.path() + "/bad.jpg").toUtf8(), QString()));
    EXPECT_EQ(context->CurrentPicture(), initial);
    EXPECT_EQ(context->Width(), 30);

    context->TextSize = 50;
    ASSERT_TRUE(context->Graphics_NewPicture(QStringLiteral("a"), 10, 20));
    EXPECT_EQ(context->Width(), 10);
    EXPECT_EQ(context->Height(), 20);
    EXPECT_EQ(context->TextSize, 12); // the new picture's state
    EXPECT_EQ(PictureDrawing::DrawingContext(initial)->TextSize(), 50);
    EXPECT_EQ(context->BofIn(QString(), 0, 0), 3); // the initial picture, read by ""
    EXPECT_EQ(context->BofIn(QStringLiteral("A"), 0, 0), 255); // the current one, in another case
    EXPECT_EQ(context->BofIn(QStringLiteral("nothing"), 0, 0), 0);
    EXPECT_EQ(context->BofIn(QString(), 0, 0), 3);

    context->Graphics_FocusMask();
    EXPECT_TRUE(context->MaskFocused());
    context->Graphics_SelectPicture(QStringLiteral("unknown"));
    EXPECT_TRUE(context->MaskFocused());
    EXPECT_EQ(context->Width(), 10);
    context->Graphics_SelectPicture(QString());
    EXPECT_FALSE(context->MaskFocused());
    EXPECT_EQ(context->CurrentPicture(), initial);
    EXPECT_EQ(context->TextSize, 50);

    context->Graphics_SelectPicture(QStringLiteral("a"));
    context->Graphics_ClosePicture();
    EXPECT_EQ(context->CurrentPicture(), nullptr);
    EXPECT_EQ(context->Width(), 0);
    EXPECT_EQ(context->StringWidth(QStringLiteral("wide text")), 0);
    const QImage kept = initial->Image().copy();
    context->FillRect(0, 0, 100, 100);
    context->Graphics_SelectPicture(QStringLiteral("a"));
    EXPECT_EQ(context->CurrentPicture(), nullptr);
    EXPECT_EQ(initial->Image(), kept);
}

TEST_F(GraphicsContext, ANestedRunDrawsOnTheParentsPictureAndTheHandOverIsClearedAfter) {
    Picture picture = PictureObject::Create(8, 8);
    const QString key = QString::fromLatin1(KavioScriptMng::kGraphicsHandOverKey);
    // The parent makes a picture of its own; the nested script draws on it.
    Picture drawn;
    {
        auto context = ContextOn(picture);
        ASSERT_TRUE(context->Graphics_NewPicture(QStringLiteral("mine"), 6, 6));
        EXPECT_EQ(context->KS_RunScript(QStringLiteral("ForeColor = RGB(255,0,0)\rFillRect 0,0,3,3\rPrint Str(Width)"),
                                        QString()),
                  QStringLiteral("6"));
        drawn = context->CurrentPicture();
        EXPECT_EQ(KavioScriptMng::GetPref(key).IsNil(), true);
        // A failing nested run clears it too.
        EXPECT_EQ(context->KS_RunScript(QStringLiteral("Dim a(1) As Integer\ra(5) = 1\rPrint \"no\""), QString()), QString());
        EXPECT_TRUE(KavioScriptMng::GetPref(key).IsNil());
    }
    EXPECT_EQ(drawn->Image().pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(drawn->Image().pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(picture->Image().pixel(1, 1), qRgb(255, 255, 255));

    // A non-picture in the entry is refused when the context is built.
    KavioScriptMng::SetPref(key, Variant(ObjectRef(std::make_shared<KSGraphicsContext>())));
    auto refused = std::make_shared<KSGraphicsContext>();
    EXPECT_THROW(refused->Constructor(nullptr), TypeMismatchException);
    KavioScriptMng::SetPref(key, Variant());
}

TEST_F(GraphicsContext, TheSampleDrawsTranslucentGradientLettersOverTheChosenPictureInOneTestWindow) {
    QTemporaryDir dir;
    const QString jpeg = dir.path() + "/blue.jpg";
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 255));
    ASSERT_TRUE(blue.save(jpeg, "JPEG", 95));
    prompter->AnswerMessage(MessageButton::Action);
    OpenDialog::ScopedRunner files([&](const OpenDialog&) { return FolderItem(jpeg); });
    CloseTestWindows();

    // The sample draws its letters pixel by pixel: under the sanitizers on a
    // busy machine that takes longer than a run's default budget.
    const ScriptRunResult run = RunScript(KavioScriptWindow::GraphicsSample(), QStringLiteral("Graphics"), FolderItem(),
                                          std::chrono::minutes(2));
    EXPECT_FALSE(run.failed) << Boxes().join(QLatin1Char('\n')).toStdString();
    const std::vector<KSGraphicsTestWindow*> windows = TestWindows();
    ASSERT_EQ(windows.size(), 1u);
    KSGraphicsTestWindow* window = windows[0];
    EXPECT_EQ(window->windowTitle(), QStringLiteral("GraphicsContext test window"));
    EXPECT_EQ(window->size(), QSize(400, 300));
    const QImage grab = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grab.size(), QSize(400, 300));
    // Around the letters the picture shows (blue); in them the gradient
    // (red across, green down, blue full) lies over it at the mask's 135 of
    // 255 (grey 120): its green there is 135/255 of the gradient's, not all.
    EXPECT_GE(qBlue(grab.pixel(5, 5)), 250);
    EXPECT_LT(qRed(grab.pixel(5, 5)) + qGreen(grab.pixel(5, 5)), 10);
    int letters = 0, opaque = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const QRgb p = grab.pixel(x, y);
            if (qRed(p) + qGreen(p) <= 40) continue;
            ++letters;
            if (qGreen(p) > 0.6 * (y * 255.0 / 300) + 3) ++opaque;
        }
    }
    EXPECT_GT(letters, 1000);
    EXPECT_EQ(opaque, 0);
    const QRgb inLetter = grab.pixel(40, 140);
    EXPECT_NEAR(qGreen(inLetter), 135.0 / 255 * (140 * 255.0 / 300), 4);
    EXPECT_GE(qBlue(inLetter), 250);
    CloseTestWindows();
}

TEST_F(GraphicsContext, TwoTestWindowsAndTheSecondIsTheInitialPicture) {
    CloseTestWindows();
    const ScriptRunResult run =
        RunScript("Graphics_OpenTestWindow\rFillRect 0,0,10,10\rPrint Str(Width) + \"x\" + Str(Height)", "Graphics");
    EXPECT_FALSE(run.failed);
    EXPECT_EQ(run.result, QStringLiteral("400x300"));
    const std::vector<KSGraphicsTestWindow*> windows = TestWindows();
    ASSERT_EQ(windows.size(), 2u);
    int drawnOn = 0;
    for (KSGraphicsTestWindow* w : windows) drawnOn += w->Backdrop()->Image().pixel(5, 5) == qRgb(0, 0, 0);
    EXPECT_EQ(drawnOn, 1);
    CloseTestWindows();
}

} // namespace
} // namespace kavio::test
