/*
 * Gives a script a small drawing surface: a table of named pictures, one current target, and one
 * further picture cached for reading. ScriptClass binds the script's names to the methods, and
 * Constructor must pick the first target before drawing calls have an effect. Drawing and
 * measuring calls push the public state fields into TargetG and then forward to it. Pixel calls
 * prefer TargetRGB and fall back to TargetG, which is how the mask is reached. A change of target
 * has to replace TargetG, TargetP, TargetRGB, TargetName and maskFocus_ together, since the other
 * methods read them as one unit.
 */
#include "scripting/KSGraphicsContext.h"

#include "picture/edit/MPicMng.h"
#include "platform/imaging/ImageFile.h"
#include "runtime/RuntimeException.h"
#include "runtime/script/HostBinding.h"
#include "scripting/KSGraphicsTestWindow.h"
#include "scripting/ScriptDiskCall.h"
#include "scripting/KavioScriptMng.h"

#include <QtCore/QSet>
#include <cmath>

namespace kavio {

using script::HostClass;
using script::HostClassBuilder;
using script::ScriptColor;

namespace {

// Truncated toward zero, as the script's Integer takes a measure.
int64_t GraphicsTruncated(double v) {
    // NaN fails both range tests below, so without this line it would reach the cast, which is
    // undefined for it.
    if (std::isnan(v)) return 0;
    // The limits lie a little inside the int64 range (about 9.223e18), because casting a double
    // outside it is undefined. Values past a limit saturate; in between the cast drops the
    // fraction, so 12.9 gives 12 and -3.7 gives -3.
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return int64_t(v);
}

// Rebuilds the colour from its three channels with one replaced: for red 16, green 32, blue 48 and
// v 200, FromRGB gets 200, 32, 48. The old alpha is not passed on. The green and blue versions
// work alike.
uint32_t GraphicsWithRed(uint32_t c, int64_t v) {
    return ScriptColors::FromRGB(v, ScriptColors::Green(c), ScriptColors::Blue(c));
}
uint32_t GraphicsWithGreen(uint32_t c, int64_t v) {
    return ScriptColors::FromRGB(ScriptColors::Red(c), v, ScriptColors::Blue(c));
}
uint32_t GraphicsWithBlue(uint32_t c, int64_t v) {
    return ScriptColors::FromRGB(ScriptColors::Red(c), ScriptColors::Green(c), v);
}
// Goes through HSV and back to a packed colour, so only what the RGB result can express survives.
// A grey has saturation 0 and a black has value 0, so a new hue leaves either looking the same,
// and the hue given is not remembered for a later call.
uint32_t GraphicsWithHue(uint32_t c, double v) {
    const ScriptColors::HSV hsv = ScriptColors::ToHSV(c);
    return ScriptColors::FromHSV(v, hsv.s, hsv.v);
}
// Hue and value are taken from the colour as it is now. When a script builds a colour from grey,
// it must raise the saturation before a hue can show.
uint32_t GraphicsWithSaturation(uint32_t c, double v) {
    const ScriptColors::HSV hsv = ScriptColors::ToHSV(c);
    return ScriptColors::FromHSV(hsv.h, v, hsv.v);
}
uint32_t GraphicsWithValue(uint32_t c, double v) {
    const ScriptColors::HSV hsv = ScriptColors::ToHSV(c);
    return ScriptColors::FromHSV(hsv.h, hsv.s, v);
}

// Sets the thread's hand-over entry for a started run and clears it
// however that run ends, its runner's making included.
class GraphicsHandOverScope {
public:
    // Stores a shared reference to the picture, so the entry itself keeps the picture alive while
    // the started run looks it up.
    explicit GraphicsHandOverScope(const Picture& picture) {
        KavioScriptMng::SetPref(QString::fromLatin1(KavioScriptMng::kGraphicsHandOverKey), Variant(ObjectRef(picture)));
    }
    // Runs during exception unwinding too. A leftover entry would make a later Graphics context on
    // this thread, built without a picture, draw on this one. The entry is emptied, not put back
    // to an earlier value; a started context reads it once, in Constructor, so a deeper run
    // clearing it does no harm.
    ~GraphicsHandOverScope() {
        KavioScriptMng::SetPref(QString::fromLatin1(KavioScriptMng::kGraphicsHandOverKey), Variant());
    }
    // A copy would clear the entry when it is destroyed, while the run it was set for may still
    // need it.
    GraphicsHandOverScope(const GraphicsHandOverScope&) = delete;
    GraphicsHandOverScope& operator=(const GraphicsHandOverScope&) = delete;
};

} // namespace

KSGraphicsContext::KSGraphicsContext() = default;

KSGraphicsContext::~KSGraphicsContext() {
    // The caller takes the picture back: with what was drawn on its mask.
    if (initial_ && PictureDrawing::HasMask(initial_)) PictureDrawing::ApplyMask(initial_);
    // The windows are tracked by QPointer, which turns null when a widget is destroyed, so a
    // window that went away during the run is skipped. update() only schedules a repaint; the mask
    // above has been applied by then.
    for (const QPointer<QWidget>& window : testWindows_) {
        if (window) window->update();
    }
}

const HostClass& KSGraphicsContext::ScriptClass() {
    using C = KSGraphicsContext;
    // Built once, on first use, and shared by every context. Several script names are overloaded:
    // Rof stands for three readers (at a point of the target, of a colour, in a named picture) and
    // two assignments, told apart by their parameters. A new overload therefore needs a parameter
    // list that differs from those already bound under its name.
    static const auto c =
        HostClassBuilder<C>(QStringLiteral("KSGraphicsContext"), &KavioScriptGlobalContext::ScriptClass())
            .Field<&C::ForeColor>(QStringLiteral("ForeColor"))
            .Field<&C::Italic>(QStringLiteral("Italic"))
            .Field<&C::PenHeight>(QStringLiteral("PenHeight"))
            .Field<&C::PenWidth>(QStringLiteral("PenWidth"))
            .Field<&C::TextFont>(QStringLiteral("TextFont"))
            .Field<&C::TextSize>(QStringLiteral("TextSize"))
            .Field<&C::UnderLine>(QStringLiteral("UnderLine"))
            .Field<&C::Bold>(QStringLiteral("Bold"))
            .Method<&C::KS_RunScript>(QStringLiteral("KS_RunScript"))
            .Assign<&C::SetPixelAt>(QStringLiteral("Pixel"))
            .Method<&C::Width>(QStringLiteral("Width"))
            .Method<&C::Height>(QStringLiteral("Height"))
            .Method<&C::ClearRect>(QStringLiteral("ClearRect"))
            .Method<&C::DrawCautionIcon>(QStringLiteral("DrawCautionIcon"))
            .Method<&C::TextAscent>(QStringLiteral("TextAscent"))
            .Method<&C::PixelAt>(QStringLiteral("Pixel"))
            .Method<&C::DrawLine>(QStringLiteral("DrawLine"))
            .Method<&C::DrawOval>(QStringLiteral("DrawOval"))
            .Method<&C::DrawPicture>(QStringLiteral("DrawPicture"))
            .Method<&C::DrawPictureScaled>(QStringLiteral("DrawPicture"))
            .Method<&C::DrawPolygon>(QStringLiteral("DrawPolygon"))
            .Method<&C::DrawRect>(QStringLiteral("DrawRect"))
            .Method<&C::DrawRoundRect>(QStringLiteral("DrawRoundRect"))
            .Method<&C::DrawStopIcon>(QStringLiteral("DrawStopIcon"))
            .Method<&C::FillOval>(QStringLiteral("FillOval"))
            .Method<&C::DrawStringWrapped>(QStringLiteral("DrawString"))
            .Method<&C::FillPolygon>(QStringLiteral("FillPolygon"))
            .Method<&C::FillRect>(QStringLiteral("FillRect"))
            .Method<&C::FillRoundRect>(QStringLiteral("FillRoundRect"))
            .Method<&C::StringWidth>(QStringLiteral("StringWidth"))
            .Method<&C::StringHeight>(QStringLiteral("StringHeight"))
            .Method<&C::Graphics_FocusMask>(QStringLiteral("Graphics_FocusMask"))
            .Method<&C::Graphics_FocusRGB>(QStringLiteral("Graphics_FocusRGB"))
            .Method<&C::Graphics_OpenImgFile>(QStringLiteral("Graphics_OpenImgFile"))
            .Method<&C::Graphics_NewPicture>(QStringLiteral("Graphics_NewPicture"))
            .Method<&C::Graphics_OpenTestWindow>(QStringLiteral("Graphics_OpenTestWindow"))
            .Method<&C::Graphics_SelectPicture>(QStringLiteral("Graphics_SelectPicture"))
            .Method<&C::Graphics_ClosePicture>(QStringLiteral("Graphics_ClosePicture"))
            .Assign<&C::SetRofAt>(QStringLiteral("Rof"))
            .Assign<&C::SetGofAt>(QStringLiteral("Gof"))
            .Assign<&C::SetBofAt>(QStringLiteral("Bof"))
            .Method<&C::RofAt>(QStringLiteral("Rof"))
            .Method<&C::GofAt>(QStringLiteral("Gof"))
            .Method<&C::BofAt>(QStringLiteral("Bof"))
            .Assign<&C::SetHofAt>(QStringLiteral("Hof"))
            .Assign<&C::SetSofAt>(QStringLiteral("Sof"))
            .Assign<&C::SetVofAt>(QStringLiteral("Vof"))
            .Method<&C::HofAt>(QStringLiteral("Hof"))
            .Method<&C::SofAt>(QStringLiteral("Sof"))
            .Method<&C::VofAt>(QStringLiteral("Vof"))
            .Method<&C::DrawString>(QStringLiteral("DrawString"))
            .Method<&C::RofColor>(QStringLiteral("Rof"))
            .Method<&C::GofColor>(QStringLiteral("Gof"))
            .Method<&C::BofColor>(QStringLiteral("Bof"))
            .Method<&C::HofColor>(QStringLiteral("Hof"))
            .Method<&C::SofColor>(QStringLiteral("Sof"))
            .Method<&C::VofColor>(QStringLiteral("Vof"))
            .Assign<&C::SetRofColor>(QStringLiteral("Rof"))
            .Assign<&C::SetGofColor>(QStringLiteral("Gof"))
            .Assign<&C::SetBofColor>(QStringLiteral("Bof"))
            .Assign<&C::SetHofColor>(QStringLiteral("Hof"))
            .Assign<&C::SetSofColor>(QStringLiteral("Sof"))
            .Method<&C::Vof>(QStringLiteral("Vof"))
            .Method<&C::TextHeight>(QStringLiteral("TextHeight"))
            .Method<&C::RofIn>(QStringLiteral("Rof"))
            .Method<&C::GofIn>(QStringLiteral("Gof"))
            .Method<&C::BofIn>(QStringLiteral("Bof"))
            .Method<&C::HofIn>(QStringLiteral("Hof"))
            .Method<&C::SofIn>(QStringLiteral("Sof"))
            .Method<&C::VofIn>(QStringLiteral("Vof"))
            .Method<&C::PixelIn>(QStringLiteral("Pixel"))
            .Build();
    return *c;
}

// Every access to DicImg has to use this key. The empty name becomes "_inital" after folding, so a
// script that writes "_INITAL" reaches the same entry as one that passes an empty name.
QString KSGraphicsContext::KeyOf(const QString& name) {
    return (name.isEmpty() ? QString::fromLatin1(kInitialName) : name).toCaseFolded();
}

Picture KSGraphicsContext::Lookup(const QString& name) const { return DicImg.value(KeyOf(name)); }

// Chooses the target in order: the argument, then the picture in the thread's hand-over entry,
// then a new test window. The state fields are neither read from the chosen picture nor pushed to
// it here; the test window path is the exception, as it reads them from its picture.
void KSGraphicsContext::Constructor(Picture target) {
    DicImg.clear();
    if (!target) {
        const ObjectRef handed = KS_GetObjectPref(QString::fromLatin1(KavioScriptMng::kGraphicsHandOverKey));
        if (handed) {
            target = std::dynamic_pointer_cast<PictureObject>(handed);
            // An object of another type under the hand-over key is an error, not a reason to fall
            // back to the test window.
            if (!target) {
                throw TypeMismatchException(QStringLiteral("The picture handed to a graphics script is a ") +
                                            handed->FullTypeName());
            }
        }
    }
    if (!target) {
        Graphics_OpenTestWindow();
        return;
    }
    // From here on, the empty TargetName and the entry under the folded kInitialName refer to the
    // same picture.
    DicImg.insert(KeyOf(QString()), target);
    TargetName.clear();
    TargetG = PictureDrawing::DrawingContext(target);
    TargetP = target;
    TargetRGB = PictureDrawing::PixelSurface(target);
    maskFocus_ = false;
    // Set only on this path. After a start on a test window it stays null, so the destructor has
    // no mask to apply and the window's picture counts in ScriptHeldBytes.
    initial_ = target;
}

// ---- the drawing state ----

void KSGraphicsContext::SetPropToGraphics() {
    // With no target the fields simply keep their values, which lets the switching methods call
    // this without a check of their own after Graphics_ClosePicture.
    if (!TargetG) return;
    TargetG->SetForeColor(ForeColor);
    TargetG->SetItalic(Italic);
    TargetG->SetBold(Bold);
    TargetG->SetPenHeight(PenHeight);
    TargetG->SetPenWidth(PenWidth);
    TargetG->SetTextFont(TextFont);
    TargetG->SetTextSize(double(TextSize));
    TargetG->SetUnderline(UnderLine);
}

void KSGraphicsContext::SetPropFromGraphisc() {
    // Overwrites what the script assigned to the fields, so a switch must call SetPropToGraphics
    // on the outgoing target first or those values are lost.
    if (!TargetG) return;
    ForeColor = TargetG->ForeColor();
    Italic = TargetG->Italic();
    Bold = TargetG->Bold();
    PenHeight = TargetG->PenHeight();
    PenWidth = TargetG->PenWidth();
    TextFont = TargetG->TextFont();
    // The field is an integer: a context with size 12.5 shows the script 12, and the next push
    // sets the context to 12.0.
    TextSize = GraphicsTruncated(TargetG->TextSize());
    UnderLine = TargetG->Underline();
}

// ---- drawing and measuring ----

int64_t KSGraphicsContext::Width() { return TargetG ? GraphicsTruncated(TargetG->Width()) : 0; }
// Follows TargetG, so with the mask focused it measures the mask. The size does not depend on the
// drawing state, hence no push as in the text measures.
int64_t KSGraphicsContext::Height() { return TargetG ? GraphicsTruncated(TargetG->Height()) : 0; }

// The pattern of the drawing calls below: nothing without a target, then the state push, then the
// forward. The push has to come on each call because the script changes the fields directly, with
// no setter that could pass a change on.
void KSGraphicsContext::ClearRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->ClearRect(double(x), double(y), double(width), double(height));
}

void KSGraphicsContext::DrawCautionIcon(int64_t x, int64_t y) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawCautionIcon(double(x), double(y));
}

void KSGraphicsContext::DrawStopIcon(int64_t x, int64_t y) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawStopIcon(double(x), double(y));
}

// Font, size and style fields affect the result, so measuring pushes the state just as drawing
// does. A script can set TextSize and measure at once, without drawing first.
int64_t KSGraphicsContext::TextAscent() {
    if (!TargetG) return 0;
    SetPropToGraphics();
    return GraphicsTruncated(TargetG->TextAscent());
}

int64_t KSGraphicsContext::TextHeight() {
    if (!TargetG) return 0;
    SetPropToGraphics();
    return GraphicsTruncated(TargetG->TextHeight());
}

int64_t KSGraphicsContext::StringWidth(const QString& text) {
    if (!TargetG) return 0;
    SetPropToGraphics();
    return GraphicsTruncated(TargetG->StringWidth(text));
}

int64_t KSGraphicsContext::StringHeight(const QString& text, int64_t wrapWidth) {
    if (!TargetG) return 0;
    SetPropToGraphics();
    return GraphicsTruncated(TargetG->StringHeight(text, double(wrapWidth)));
}

void KSGraphicsContext::DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawLine(double(x1), double(y1), double(x2), double(y2));
}

void KSGraphicsContext::DrawOval(int64_t x, int64_t y, int64_t width, int64_t height) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawOval(double(x), double(y), double(width), double(height));
}

void KSGraphicsContext::FillOval(int64_t x, int64_t y, int64_t width, int64_t height) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->FillOval(double(x), double(y), double(width), double(height));
}

void KSGraphicsContext::DrawRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawRect(double(x), double(y), double(width), double(height));
}

void KSGraphicsContext::FillRect(int64_t x, int64_t y, int64_t width, int64_t height) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->FillRect(double(x), double(y), double(width), double(height));
}

void KSGraphicsContext::DrawRoundRect(int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth,
                                      int64_t arcHeight) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawRoundRect(double(x), double(y), double(width), double(height), double(arcWidth), double(arcHeight));
}

void KSGraphicsContext::FillRoundRect(int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth,
                                      int64_t arcHeight) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->FillRoundRect(double(x), double(y), double(width), double(height), double(arcWidth), double(arcHeight));
}

void KSGraphicsContext::DrawPolygon(std::vector<int64_t> points) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawPolygon(points);
}

void KSGraphicsContext::FillPolygon(std::vector<int64_t> points) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->FillPolygon(points);
}

void KSGraphicsContext::DrawStringWrapped(const QString& text, int64_t x, int64_t y, int64_t wrapWidth) {
    if (!TargetG) return;
    SetPropToGraphics();
    TargetG->DrawString(text, double(x), double(y), double(wrapWidth));
}

// Passes 32000 as the wrap width, so text is in practice kept on its own lines. It goes through
// the virtual DrawStringWrapped, so an override of that changes both forms.
void KSGraphicsContext::DrawString(const QString& text, int64_t x, int64_t y) { DrawStringWrapped(text, x, y, 32000); }

void KSGraphicsContext::DrawPicture(const QString& name, int64_t x, int64_t y) {
    if (!TargetG) return;
    SetPropToGraphics();
    // The name is looked up in the table, whether or not that picture is the current one. An
    // unknown name draws nothing, though the state has been pushed by then.
    if (const Picture picture = Lookup(name)) TargetG->DrawPicture(picture, double(x), double(y));
}

// The first four numbers place the result on the target, the last four choose the part of the
// source picture. With width 50 and sourceWidth 100 the part is drawn at half its width.
void KSGraphicsContext::DrawPictureScaled(const QString& name, int64_t x, int64_t y, int64_t width, int64_t height,
                                          int64_t sourceX, int64_t sourceY, int64_t sourceWidth, int64_t sourceHeight) {
    if (!TargetG) return;
    SetPropToGraphics();
    if (const Picture picture = Lookup(name)) {
        TargetG->DrawPicture(picture, double(x), double(y), double(width), double(height), double(sourceX),
                             double(sourceY), double(sourceWidth), double(sourceHeight));
    }
}

// ---- pixels of the target ----

uint32_t KSGraphicsContext::TargetPixel(int64_t x, int64_t y) {
    // The surface is null while the mask has the focus and after Graphics_ClosePicture. The
    // fallback checks the bounds itself: for a target 100 wide, x from 0 to 99 is accepted and 100
    // reads as 0.
    if (TargetRGB) return TargetRGB->Pixel(x, y);
    if (TargetG && x >= 0 && y >= 0 && x < Width() && y < Height()) return script::ScriptColorOf(TargetG->Pixel(x, y)).argb;
    return 0;
}

void KSGraphicsContext::SetTargetPixel(int64_t x, int64_t y, uint32_t color) {
    // Must choose between surface and drawing context exactly as TargetPixel does, because the
    // channel writers read through one and write through the other.
    if (TargetRGB) {
        TargetRGB->SetPixel(x, y, color);
    } else if (TargetG && x >= 0 && y >= 0 && x < Width() && y < Height()) {
        TargetG->SetPixel(x, y, script::RuntimeColorOf(ScriptColor{color}));
    }
}

ScriptColor KSGraphicsContext::PixelAt(int64_t x, int64_t y) { return ScriptColor{TargetPixel(x, y)}; }
void KSGraphicsContext::SetPixelAt(int64_t x, int64_t y, ScriptColor c) { SetTargetPixel(x, y, c.argb); }

// The readers at a point all go through TargetPixel, so a point outside the target gives the
// channels of colour 0 and not an error.
int64_t KSGraphicsContext::RofAt(int64_t x, int64_t y) { return ScriptColors::Red(TargetPixel(x, y)); }
int64_t KSGraphicsContext::GofAt(int64_t x, int64_t y) { return ScriptColors::Green(TargetPixel(x, y)); }
int64_t KSGraphicsContext::BofAt(int64_t x, int64_t y) { return ScriptColors::Blue(TargetPixel(x, y)); }
double KSGraphicsContext::HofAt(int64_t x, int64_t y) { return ScriptColors::ToHSV(TargetPixel(x, y)).h; }
double KSGraphicsContext::SofAt(int64_t x, int64_t y) { return ScriptColors::ToHSV(TargetPixel(x, y)).s; }
double KSGraphicsContext::VofAt(int64_t x, int64_t y) { return ScriptColors::ToHSV(TargetPixel(x, y)).v; }

// Reads, changes one channel and writes back. Outside the target the read gives 0, a colour is
// still built from it, and the write then drops it. Setting three channels this way costs three
// reads and three writes; SetPixelAt does it in one.
void KSGraphicsContext::SetRofAt(int64_t x, int64_t y, int64_t v) {
    SetTargetPixel(x, y, GraphicsWithRed(TargetPixel(x, y), v));
}
void KSGraphicsContext::SetGofAt(int64_t x, int64_t y, int64_t v) {
    SetTargetPixel(x, y, GraphicsWithGreen(TargetPixel(x, y), v));
}
void KSGraphicsContext::SetBofAt(int64_t x, int64_t y, int64_t v) {
    SetTargetPixel(x, y, GraphicsWithBlue(TargetPixel(x, y), v));
}
// Each HSV writer starts from the pixel as stored, so setting hue, saturation and value one by one
// converts and rounds three times, and the order matters on grey or black pixels.
void KSGraphicsContext::SetHofAt(int64_t x, int64_t y, double v) {
    SetTargetPixel(x, y, GraphicsWithHue(TargetPixel(x, y), v));
}
void KSGraphicsContext::SetSofAt(int64_t x, int64_t y, double v) {
    SetTargetPixel(x, y, GraphicsWithSaturation(TargetPixel(x, y), v));
}
void KSGraphicsContext::SetVofAt(int64_t x, int64_t y, double v) {
    SetTargetPixel(x, y, GraphicsWithValue(TargetPixel(x, y), v));
}

// ---- colour values ----

int64_t KSGraphicsContext::RofColor(ScriptColor c) { return ScriptColors::Red(c.argb); }
int64_t KSGraphicsContext::GofColor(ScriptColor c) { return ScriptColors::Green(c.argb); }
int64_t KSGraphicsContext::BofColor(ScriptColor c) { return ScriptColors::Blue(c.argb); }
double KSGraphicsContext::HofColor(ScriptColor c) { return ScriptColors::ToHSV(c.argb).h; }
double KSGraphicsContext::SofColor(ScriptColor c) { return ScriptColors::ToHSV(c.argb).s; }
double KSGraphicsContext::VofColor(ScriptColor c) { return ScriptColors::ToHSV(c.argb).v; }
// These writers take the colour by reference and change the script's own variable. No picture is
// touched, so they work without a target.
void KSGraphicsContext::SetRofColor(ScriptColor& c, int64_t v) { c.argb = GraphicsWithRed(c.argb, v); }
void KSGraphicsContext::SetGofColor(ScriptColor& c, int64_t v) { c.argb = GraphicsWithGreen(c.argb, v); }
void KSGraphicsContext::SetBofColor(ScriptColor& c, int64_t v) { c.argb = GraphicsWithBlue(c.argb, v); }
void KSGraphicsContext::SetHofColor(ScriptColor& c, double v) { c.argb = GraphicsWithHue(c.argb, v); }
void KSGraphicsContext::SetSofColor(ScriptColor& c, double v) { c.argb = GraphicsWithSaturation(c.argb, v); }
// Bound in ScriptClass with Method, where the five writers above use Assign; the colour is changed
// through the reference all the same.
void KSGraphicsContext::Vof(ScriptColor& c, double v) { c.argb = GraphicsWithValue(c.argb, v); }

// ---- pictures read by name ----

bool KSGraphicsContext::SetPictureToSecond(const QString& name) {
    // The lookup comes before any member is changed, so an unknown name leaves the earlier second
    // picture loaded and still matching SecondName.
    const Picture picture = Lookup(name);
    if (!picture) return false;
    // SecondName is the cache key that SecondPixel compares against, so it must change together
    // with the context and the surface.
    SecondName = name;
    SecondG = PictureDrawing::DrawingContext(picture);
    SecondRGB = PictureDrawing::PixelSurface(picture);
    return true;
}

// Resolves a name in three steps: the current target, the cached second picture, then the table. A
// script that loops over one other picture thus loads it once; one that alternates between two
// non-current pictures reloads on every change of name.
uint32_t KSGraphicsContext::SecondPixel(const QString& name, int64_t x, int64_t y) {
    // The current picture's name leads to the focused target, so while the mask has the focus this
    // reads the mask and not the colours.
    if (name.compare(TargetName, Qt::CaseInsensitive) == 0) return TargetPixel(x, y);
    // Relies on short-circuit order: the picture is loaded only when the name differs from the
    // cached one, and a failed load reads as 0.
    if (name.compare(SecondName, Qt::CaseInsensitive) != 0 && !SetPictureToSecond(name)) return 0;
    if (SecondRGB) return SecondRGB->Pixel(x, y);
    // Used when the second picture has no pixel surface. The size is truncated as in Width(), so
    // both paths by drawing context share the same bounds.
    if (SecondG && x >= 0 && y >= 0 && x < GraphicsTruncated(SecondG->Width()) && y < GraphicsTruncated(SecondG->Height())) {
        return script::ScriptColorOf(SecondG->Pixel(x, y)).argb;
    }
    return 0;
}

ScriptColor KSGraphicsContext::PixelIn(const QString& name, int64_t x, int64_t y) {
    return ScriptColor{SecondPixel(name, x, y)};
}
int64_t KSGraphicsContext::RofIn(const QString& name, int64_t x, int64_t y) { return ScriptColors::Red(SecondPixel(name, x, y)); }
int64_t KSGraphicsContext::GofIn(const QString& name, int64_t x, int64_t y) { return ScriptColors::Green(SecondPixel(name, x, y)); }
int64_t KSGraphicsContext::BofIn(const QString& name, int64_t x, int64_t y) { return ScriptColors::Blue(SecondPixel(name, x, y)); }
double KSGraphicsContext::HofIn(const QString& name, int64_t x, int64_t y) { return ScriptColors::ToHSV(SecondPixel(name, x, y)).h; }
double KSGraphicsContext::SofIn(const QString& name, int64_t x, int64_t y) { return ScriptColors::ToHSV(SecondPixel(name, x, y)).s; }
double KSGraphicsContext::VofIn(const QString& name, int64_t x, int64_t y) { return ScriptColors::ToHSV(SecondPixel(name, x, y)).v; }

// ---- focus ----

void KSGraphicsContext::Graphics_FocusMask() {
    // TargetP stays the colour picture while its mask is focused. That is how Graphics_FocusRGB
    // finds the way back, and why a repeated call asks for the picture's mask again and not for a
    // mask of the mask.
    if (!TargetP) return;
    const Picture mask = PictureDrawing::Mask(TargetP);
    if (!mask) return;
    // Comes after the checks, so a refused focus changes nothing, and before TargetG is replaced,
    // so the state goes to the outgoing context.
    SetPropToGraphics();
    TargetG = PictureDrawing::DrawingContext(mask);
    // Without this, pixel calls would keep working on the colour surface while drawing went to the
    // mask.
    TargetRGB = nullptr;
    maskFocus_ = true;
    SetPropFromGraphisc();
}

void KSGraphicsContext::Graphics_FocusRGB() {
    if (!TargetP) return;
    // Picture and mask each keep a drawing state in their own context. If the script sets PenWidth
    // to 3 on the mask, that value is stored there, and the picture's own pen width comes back
    // with the read below.
    SetPropToGraphics();
    TargetG = PictureDrawing::DrawingContext(TargetP);
    TargetRGB = PictureDrawing::PixelSurface(TargetP);
    maskFocus_ = false;
    SetPropFromGraphisc();
}

// ---- pictures ----

void KSGraphicsContext::MakeCurrent(const QString& name, const Picture& picture) {
    // TargetG is still the outgoing context here; after the assignment below, the script's values
    // would land in the new picture instead.
    SetPropToGraphics();
    // Replaces a picture already stored under the name. It comes before the next line so that,
    // when the current picture's own name is used again, the lookup there finds the new picture
    // and not the replaced one.
    DicImg.insert(KeyOf(name), picture);
    // The outgoing picture becomes the second one while TargetName still names it. A script that
    // makes a copy and then reads the original by name finds it already loaded.
    SetPictureToSecond(TargetName);
    TargetName = name;
    TargetG = PictureDrawing::DrawingContext(picture);
    TargetP = picture;
    TargetRGB = PictureDrawing::PixelSurface(picture);
    maskFocus_ = false;
    SetPropFromGraphisc();
}

int64_t KSGraphicsContext::ScriptHeldBytes() const {
    // Summed afresh from the table on each call, so a picture that was closed or replaced stops
    // counting without any bookkeeping elsewhere.
    int64_t bytes = 0;
    QSet<const PictureObject*> counted;
    for (const Picture& picture : DicImg) {
        // The set counts a picture once even if it sits under several names. The initial picture
        // is recognised by identity, not by its key, so another picture stored under that key does
        // count.
        if (!picture || picture == initial_ || counted.contains(picture.get())) continue;
        counted.insert(picture.get());
        bytes += picture->Image().sizeInBytes();
        if (const Picture mask = PictureDrawing::Mask(picture, false)) bytes += mask->Image().sizeInBytes();
    }
    return bytes;
}

bool KSGraphicsContext::Graphics_OpenImgFile(const QByteArray& path, const QString& name) {
    // An empty name would map to the initial picture's key and replace that entry.
    if (name.isEmpty()) return false;
    const FolderItem item = Protected_GetFolderItem(path);
    if (item.IsNull()) return false;
    const Picture picture = ScriptDiskCall<Picture>(
        [item] { return item.Exists() ? OSLib::OpenAsPictureByCoreGraphics(item) : Picture(); });
    // Covers both a file that does not exist and one that could not be read as a picture. The
    // table and the target are still as they were.
    if (!picture) return false;
    // Its size is known once it is read.
    script::ReserveRunMemory(picture->Image().sizeInBytes());
    // Reached only after the reservation succeeded. If that raises, the picture is not yet in the
    // table and goes with this local reference.
    MakeCurrent(name, picture);
    return true;
}

bool KSGraphicsContext::Graphics_NewPicture(const QString& name, int64_t width, int64_t height) {
    if (name.isEmpty()) return false;
    // Reserves before the pixels are allocated, at 4 bytes each for depth 32: 400 x 300 asks for
    // 480000 bytes. The side checks keep negative and oversized values out of the product; such
    // sizes go on to NewMPicture without a reservation, and a nil result there gives False.
    if (width > 0 && height > 0 && width <= PictureObject::kMaxSide && height <= PictureObject::kMaxSide)
        script::ReserveRunMemory(width * height * 4);
    const Picture picture = MPicMng::NewMPicture(width, height, 32, 1, 1);
    if (!picture) return false;
    MakeCurrent(name, picture);
    return true;
}

void KSGraphicsContext::Graphics_OpenTestWindow() {
    // Must stay first, since the lines below create and show a widget, which Qt allows on the main
    // thread only.
    RequireMainThread("Graphics_OpenTestWindow");
    Graphics::PrepareSystemIcons();
    const Picture picture = MPicMng::NewMPicture(400, 300, 32, 1, 1);
    auto* window = new KSGraphicsTestWindow();
    // Window and drawing context share this one picture, so what the script draws appears at the
    // window's next repaint.
    window->SetBackdrop(picture);
    window->show();
    // Kept as a guarded pointer, not as ownership: the window stays open after the context ends,
    // and the destructor only asks it to repaint.
    testWindows_.emplace_back(window);
    // Takes the initial picture's place in the table, so the empty name now means the window's
    // picture. initial_ is left as it is.
    DicImg.insert(KeyOf(QString()), picture);
    TargetName.clear();
    TargetG = PictureDrawing::DrawingContext(picture);
    TargetP = picture;
    TargetRGB = PictureDrawing::PixelSurface(picture);
    maskFocus_ = false;
    // Replaces the fields' start values with those of the new picture's context.
    SetPropFromGraphisc();
}

// Switches among pictures already in the table. An unknown name leaves the target, the state and
// the mask focus untouched. Selecting the current picture by name while its mask is focused
// returns the focus to the colours.
void KSGraphicsContext::Graphics_SelectPicture(const QString& name) {
    const Picture picture = Lookup(name);
    if (!picture) return;
    SetPropToGraphics();
    // Needs the outgoing TargetName, so it has to run before the name is assigned below.
    SetPictureToSecond(TargetName);
    TargetP = picture;
    TargetG = PictureDrawing::DrawingContext(picture);
    TargetRGB = PictureDrawing::PixelSurface(picture);
    TargetName = name;
    maskFocus_ = false;
    SetPropFromGraphisc();
}

void KSGraphicsContext::Graphics_ClosePicture() {
    // The initial picture's entry is addressed by the empty name itself,
    // under which the table holds nothing: it stays.
    if (!TargetName.isEmpty()) DicImg.remove(KeyOf(TargetName));
    // No other picture takes over: drawing calls do nothing and measures give 0 until a picture is
    // selected, made or opened. The state fields keep their values until then and are overwritten
    // from the next target's context.
    TargetName.clear();
    TargetG = nullptr;
    TargetP = nullptr;
    TargetRGB = nullptr;
    maskFocus_ = false;
}

// ---- nested runs ----

QString KSGraphicsContext::KS_RunScript(const QString& source, const QString& contextName) {
    // Hands over TargetP and not the focused mask. Both scripts then work on the same picture: a
    // started Graphics context that takes it as its initial picture applies its mask when it ends,
    // before this script goes on. The scope must outlive the call below.
    const GraphicsHandOverScope handOver(TargetP);
    // An empty context name means "Graphics" here, so the started script can pick up the
    // handed-over picture. The qualified call is needed, as an unqualified one would call this
    // override again.
    return KavioScriptGlobalContext::KS_RunScript(source, contextName.isEmpty() ? QStringLiteral("Graphics") : contextName);
}

} // namespace kavio
