// KSGraphicsContext: the context of scripts run as "Graphics". Besides every
// global function it draws on pictures, reads and writes their pixels (as
// colours, channels 0-255 or hexcone HSV 0-1) and measures text.
//
// Pictures: a table of named pictures (names compared without regard to
// case; the empty name stands for the initial picture, kept under
// "_Inital"), one of them current. Drawing, measuring and pixel calls act on
// the current picture, or on its mask after Graphics_FocusMask (a grey
// picture: black opaque, white transparent). A second picture, loaded by a
// by-name reader, is read without becoming current.
//
// The drawing state is the eight public fields (ForeColor, Italic,
// PenHeight, PenWidth, TextFont, TextSize, UnderLine, Bold), live variables
// of the script. Every drawing or measuring call first hands them to the
// target's drawing context; when the target changes they are handed to the
// outgoing one and read back from the incoming one, so after a switch the
// script sees the new target's state.
//
// Construction: on the given picture (the runner passes this thread's target
// picture); without one, on the picture a graphics script handed over to
// the script it started (KS_RunScript); without that, on the picture of a
// new test window. The context's start state (pen 1 x 1, size 12, black)
// reaches the picture's drawing context with the first drawing call. When
// the context ends, a mask drawn on the initial picture is applied to it, as
// the caller takes the picture back.
//
// Pixels: both paths (the pixel surface of a picture, the drawing context of
// a mask) read 0 outside the target and write nothing there. Channel writers
// keep the low 8 bits of the value; HSV writers clamp to 0-1 (NaN as 0); the
// colours they build are opaque.
//
// Memory: the pictures a script makes or opens count towards what its run
// may hold (RunMemory.h); a picture past the run's bound is refused with its
// run-time error. The picture the context was built on is the caller's and
// does not count.
//
// Threads: one context serves one run on one thread and takes no locks.
// Graphics_OpenTestWindow (also the construction without any picture) is a
// user-interface function: off the main thread it raises
// UnsupportedOperationException. The hand-over to a started script is this
// thread's own (KavioScriptMng::kGraphicsHandOverKey) and is cleared when
// the started run ends, however it ends.
#pragma once

#include "runtime/Graphics.h"
#include "runtime/Picture.h"
#include "runtime/RGBSurface.h"
#include "runtime/Variant.h"
#include "runtime/script/RunMemory.h"
#include "runtime/script/ScriptValue.h"
#include "scripting/KavioScriptGlobalContext.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

namespace kavio {

class KSGraphicsContext : public KavioScriptGlobalContext, public script::HeldMemory {
public:
    KSGraphicsContext();
    ~KSGraphicsContext() override;
    QString FullTypeName() const override { return QStringLiteral("KSGraphicsContext"); }
    static const script::HostClass& ScriptClass();

    // The bytes of the pictures (and their masks) the script made or opened.
    int64_t ScriptHeldBytes() const override;

    // The table key of the initial picture.
    static constexpr const char* kInitialName = "_Inital";

    // Builds the table on the target (see above). Not part of the script API.
    virtual void Constructor(Picture target);

    // The drawing state.
    Color ForeColor{0, 0, 0, 255};
    bool Italic = false;
    int64_t PenHeight = 1;
    int64_t PenWidth = 1;
    QString TextFont;
    int64_t TextSize = 12;
    bool UnderLine = false;
    bool Bold = false;

    QString KS_RunScript(const QString& source, const QString& contextName) override;

    virtual void SetPixelAt(int64_t x, int64_t y, script::ScriptColor c);
    virtual int64_t Width();
    virtual int64_t Height();
    virtual void ClearRect(int64_t x, int64_t y, int64_t width, int64_t height);
    virtual void DrawCautionIcon(int64_t x, int64_t y);
    virtual int64_t TextAscent();
    virtual script::ScriptColor PixelAt(int64_t x, int64_t y);
    virtual void DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2);
    virtual void DrawOval(int64_t x, int64_t y, int64_t width, int64_t height);
    virtual void DrawPicture(const QString& name, int64_t x, int64_t y);
    virtual void DrawPictureScaled(const QString& name, int64_t x, int64_t y, int64_t width, int64_t height,
                                   int64_t sourceX, int64_t sourceY, int64_t sourceWidth, int64_t sourceHeight);
    virtual void DrawPolygon(std::vector<int64_t> points);
    virtual void DrawRect(int64_t x, int64_t y, int64_t width, int64_t height);
    virtual void DrawRoundRect(int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth, int64_t arcHeight);
    virtual void DrawStopIcon(int64_t x, int64_t y);
    virtual void FillOval(int64_t x, int64_t y, int64_t width, int64_t height);
    virtual void DrawStringWrapped(const QString& text, int64_t x, int64_t y, int64_t wrapWidth);
    virtual void FillPolygon(std::vector<int64_t> points);
    virtual void FillRect(int64_t x, int64_t y, int64_t width, int64_t height);
    virtual void FillRoundRect(int64_t x, int64_t y, int64_t width, int64_t height, int64_t arcWidth, int64_t arcHeight);
    virtual int64_t StringWidth(const QString& text);
    virtual int64_t StringHeight(const QString& text, int64_t wrapWidth);
    virtual void Graphics_FocusMask();
    virtual void Graphics_FocusRGB();
    virtual bool Graphics_OpenImgFile(const QByteArray& path, const QString& name);
    virtual bool Graphics_NewPicture(const QString& name, int64_t width, int64_t height);
    virtual void Graphics_OpenTestWindow();
    virtual void Graphics_SelectPicture(const QString& name);
    virtual void Graphics_ClosePicture();

    // Channels and HSV at (x, y) of the target: writers, then readers.
    virtual void SetRofAt(int64_t x, int64_t y, int64_t v);
    virtual void SetGofAt(int64_t x, int64_t y, int64_t v);
    virtual void SetBofAt(int64_t x, int64_t y, int64_t v);
    virtual int64_t RofAt(int64_t x, int64_t y);
    virtual int64_t GofAt(int64_t x, int64_t y);
    virtual int64_t BofAt(int64_t x, int64_t y);
    virtual void SetHofAt(int64_t x, int64_t y, double v);
    virtual void SetSofAt(int64_t x, int64_t y, double v);
    virtual void SetVofAt(int64_t x, int64_t y, double v);
    virtual double HofAt(int64_t x, int64_t y);
    virtual double SofAt(int64_t x, int64_t y);
    virtual double VofAt(int64_t x, int64_t y);
    virtual void DrawString(const QString& text, int64_t x, int64_t y);
    // Of a colour value: readers, then writers into the script's variable.
    virtual int64_t RofColor(script::ScriptColor c);
    virtual int64_t GofColor(script::ScriptColor c);
    virtual int64_t BofColor(script::ScriptColor c);
    virtual double HofColor(script::ScriptColor c);
    virtual double SofColor(script::ScriptColor c);
    virtual double VofColor(script::ScriptColor c);
    virtual void SetRofColor(script::ScriptColor& c, int64_t v);
    virtual void SetGofColor(script::ScriptColor& c, int64_t v);
    virtual void SetBofColor(script::ScriptColor& c, int64_t v);
    virtual void SetHofColor(script::ScriptColor& c, double v);
    virtual void SetSofColor(script::ScriptColor& c, double v);
    virtual void Vof(script::ScriptColor& c, double v);
    virtual int64_t TextHeight();
    // Of a picture of the table, by name.
    virtual int64_t RofIn(const QString& name, int64_t x, int64_t y);
    virtual int64_t GofIn(const QString& name, int64_t x, int64_t y);
    virtual int64_t BofIn(const QString& name, int64_t x, int64_t y);
    virtual double HofIn(const QString& name, int64_t x, int64_t y);
    virtual double SofIn(const QString& name, int64_t x, int64_t y);
    virtual double VofIn(const QString& name, int64_t x, int64_t y);
    virtual script::ScriptColor PixelIn(const QString& name, int64_t x, int64_t y);

    // For tests and callers: the current picture (nil when none) and whether
    // the mask has the focus.
    Picture CurrentPicture() const { return TargetP; }
    bool MaskFocused() const { return maskFocus_; }

protected:
    virtual void SetPropToGraphics();
    virtual void SetPropFromGraphisc();
    virtual bool SetPictureToSecond(const QString& name);

    std::shared_ptr<Graphics> TargetG;
    std::shared_ptr<RGBSurface> TargetRGB;
    Picture TargetP;
    QString TargetName;
    std::shared_ptr<RGBSurface> SecondRGB;
    std::shared_ptr<Graphics> SecondG;
    QString SecondName;

private:
    // The table's key of a name: the empty name is the initial picture's.
    static QString KeyOf(const QString& name);
    Picture Lookup(const QString& name) const;
    // Makes the picture current under the name (pushes the state first).
    void MakeCurrent(const QString& name, const Picture& picture);
    // The target's pixel as a script colour: 0 outside or without target.
    uint32_t TargetPixel(int64_t x, int64_t y);
    // Writes the colour at (x, y) of the target; nothing outside.
    void SetTargetPixel(int64_t x, int64_t y, uint32_t color);
    uint32_t SecondPixel(const QString& name, int64_t x, int64_t y);

    QHash<QString, Picture> DicImg;
    // The test windows this context opened: shown anew when it ends, so they
    // show what the script drew.
    std::vector<QPointer<QWidget>> testWindows_;
    Picture initial_; // the picture the context was built on, handed back
    bool maskFocus_ = false;
};

} // namespace kavio
