// A fake of the graphics script context over a QImage, with the signatures
// of the program's context: the drawing state as public fields, pixels and
// channels read and written on the image (0 outside it, writes there
// ignored), colour components of Color values, pictures read by name from a
// table. Drawing and picture calls are only recorded. It replaces the
// global context's two-argument KS_RunScript.
#pragma once

#include "FakeGlobalContext.h"

#include <QtCore/QHash>
#include <QtGui/QImage>

namespace kavio::test {

class FakeGraphicsContext : public FakeGlobalContext {
public:
    explicit FakeGraphicsContext(int width = 4, int height = 2);
    QString FullTypeName() const override { return QStringLiteral("FakeGraphicsContext"); }
    static const script::HostClass& ScriptClass();

    QString KS_RunScript(const QString& source, const QString& contextName) override;

    // Measures and drawing
    int64_t Width() { return image.width(); }
    int64_t Height() { return image.height(); }
    int64_t TextAscent() { return TextSize * 3 / 4; }
    int64_t TextHeight() { return TextSize; }
    int64_t StringWidth(const QString& text) { return int64_t(text.size()) * TextSize / 2; }
    int64_t StringHeight(const QString& text, int64_t wrap);
    void ClearRect(int64_t x, int64_t y, int64_t w, int64_t h) { Record("ClearRect", x, y, w, h); }
    void DrawLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2) { Record("DrawLine", x1, y1, x2, y2); }
    void DrawRect(int64_t x, int64_t y, int64_t w, int64_t h) { Record("DrawRect", x, y, w, h); }
    void FillRect(int64_t x, int64_t y, int64_t w, int64_t h) { Record("FillRect", x, y, w, h); }
    void DrawOval(int64_t x, int64_t y, int64_t w, int64_t h) { Record("DrawOval", x, y, w, h); }
    void FillOval(int64_t x, int64_t y, int64_t w, int64_t h) { Record("FillOval", x, y, w, h); }
    void DrawRoundRect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t aw, int64_t ah) { Record("DrawRoundRect", x, y, w, h, aw, ah); }
    void FillRoundRect(int64_t x, int64_t y, int64_t w, int64_t h, int64_t aw, int64_t ah) { Record("FillRoundRect", x, y, w, h, aw, ah); }
    void DrawPolygon(const std::vector<int64_t>& points) { Record("DrawPolygon", points); }
    void FillPolygon(const std::vector<int64_t>& points) { Record("FillPolygon", points); }
    void DrawCautionIcon(int64_t x, int64_t y) { Record("DrawCautionIcon", x, y); }
    void DrawStopIcon(int64_t x, int64_t y) { Record("DrawStopIcon", x, y); }
    void DrawString(const QString& text, int64_t x, int64_t y, int64_t wrap) { Record("DrawString", text, x, y, wrap); }
    void DrawStringUnwrapped(const QString& text, int64_t x, int64_t y) { DrawString(text, x, y, 32000); }
    void DrawPicture(const QString& name, int64_t x, int64_t y) { Record("DrawPicture", name, x, y); }
    void DrawPictureScaled(const QString& name, int64_t x, int64_t y, int64_t w, int64_t h, int64_t sx, int64_t sy,
                           int64_t sw, int64_t sh) {
        Record("DrawPicture", name, x, y, w, h, sx, sy, sw, sh);
    }

    // Focus and pictures
    void Graphics_FocusMask();
    void Graphics_FocusRGB();
    bool Graphics_OpenImgFile(const QString& path, const QString& name);
    bool Graphics_NewPicture(const QString& name, int64_t width, int64_t height);
    void Graphics_OpenTestWindow() { Record("Graphics_OpenTestWindow"); }
    void Graphics_SelectPicture(const QString& name) { Record("Graphics_SelectPicture", name); }
    void Graphics_ClosePicture() { Record("Graphics_ClosePicture"); }

    // Pixels at (x, y) of the image
    Color PixelAt(int64_t x, int64_t y);
    void SetPixelAt(int64_t x, int64_t y, Color c);
    int64_t RofAt(int64_t x, int64_t y) { return PixelAt(x, y).r; }
    int64_t GofAt(int64_t x, int64_t y) { return PixelAt(x, y).g; }
    int64_t BofAt(int64_t x, int64_t y) { return PixelAt(x, y).b; }
    double HofAt(int64_t x, int64_t y) { return Hof(PixelAt(x, y)); }
    double SofAt(int64_t x, int64_t y) { return Sof(PixelAt(x, y)); }
    double VofAt(int64_t x, int64_t y) { return Vof(PixelAt(x, y)); }
    void SetRofAt(int64_t x, int64_t y, int64_t v) { ChangeAt(x, y, &FakeGraphicsContext::SetRof, v); }
    void SetGofAt(int64_t x, int64_t y, int64_t v) { ChangeAt(x, y, &FakeGraphicsContext::SetGof, v); }
    void SetBofAt(int64_t x, int64_t y, int64_t v) { ChangeAt(x, y, &FakeGraphicsContext::SetBof, v); }
    void SetHofAt(int64_t x, int64_t y, double v) { ChangeAt(x, y, &FakeGraphicsContext::SetHof, v); }
    void SetSofAt(int64_t x, int64_t y, double v) { ChangeAt(x, y, &FakeGraphicsContext::SetSof, v); }
    void SetVofAt(int64_t x, int64_t y, double v) { ChangeAt(x, y, &FakeGraphicsContext::SetVof, v); }

    // Components of a Color value, and of a Color variable
    int64_t Rof(Color c) { return c.r; }
    int64_t Gof(Color c) { return c.g; }
    int64_t Bof(Color c) { return c.b; }
    double Hof(Color c);
    double Sof(Color c);
    double Vof(Color c);
    void SetRof(Color& c, int64_t v) { c = Color{uint8_t(v), c.g, c.b, 255}; }
    void SetGof(Color& c, int64_t v) { c = Color{c.r, uint8_t(v), c.b, 255}; }
    void SetBof(Color& c, int64_t v) { c = Color{c.r, c.g, uint8_t(v), 255}; }
    void SetHof(Color& c, double v) { c = Hsv(v, Sof(c), Vof(c)); }
    void SetSof(Color& c, double v) { c = Hsv(Hof(c), v, Vof(c)); }
    void SetVof(Color& c, double v) { c = Hsv(Hof(c), Sof(c), v); }

    // Pixels of a picture of the table, by name
    Color PixelOf(const QString& name, int64_t x, int64_t y);
    int64_t RofOf(const QString& name, int64_t x, int64_t y) { return PixelOf(name, x, y).r; }
    int64_t GofOf(const QString& name, int64_t x, int64_t y) { return PixelOf(name, x, y).g; }
    int64_t BofOf(const QString& name, int64_t x, int64_t y) { return PixelOf(name, x, y).b; }
    double HofOf(const QString& name, int64_t x, int64_t y) { return Hof(PixelOf(name, x, y)); }
    double SofOf(const QString& name, int64_t x, int64_t y) { return Sof(PixelOf(name, x, y)); }
    double VofOf(const QString& name, int64_t x, int64_t y) { return Vof(PixelOf(name, x, y)); }

    // The drawing state, public: scripts use these as variables.
    Color ForeColor{0, 0, 0, 255};
    bool Italic = false;
    int64_t PenHeight = 1;
    int64_t PenWidth = 1;
    QString TextFont;
    int64_t TextSize = 12;
    bool UnderLine = false;
    bool Bold = false;

    QImage image;
    QHash<QString, QImage> pictures; // the table, by name
    int64_t maskTextSize = 12;       // the text size the mask's drawing state has
    bool maskFocus = false;

protected:
    // Not registered: scripts cannot reach it.
    bool SetPictureToSecond(const QString& name) { return pictures.contains(name); }

private:
    // Reads the pixel, changes one component, writes it back.
    template <class V> void ChangeAt(int64_t x, int64_t y, void (FakeGraphicsContext::*change)(Color&, V), V v) {
        Color c = PixelAt(x, y);
        (this->*change)(c, v);
        SetPixelAt(x, y, c);
    }
    static Color Hsv(double h, double s, double v);
    static Color At(const QImage& image, int64_t x, int64_t y);
};

} // namespace kavio::test
