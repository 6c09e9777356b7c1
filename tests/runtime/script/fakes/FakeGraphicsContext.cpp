/*
 * Gives scripts a drawing context whose pixels are real and whose drawing is only noted. The
 * member table extends the global fake's, so the KS_ functions are reachable here too. Pixel reads
 * pass through At and writes through SetPixelAt, which hold the bounds checks; the channel setters
 * on pixels read, change and write back through these two. Hue, saturation and value are computed
 * from a colour's red, green and blue on each use, and Hsv turns them back into a Color. Text
 * measures follow from TextSize alone, not from a font.
 */
#include "FakeGraphicsContext.h"

#include "runtime/script/HostBinding.h"

#include <QtGui/QColor>
#include <algorithm>

namespace kavio::test {

using script::HostClass;
using script::HostClassBuilder;

// One script name can stand for several C++ members, told apart by their parameters: Rof(c) is
// Rof, Rof(x, y) is RofAt and Rof(name, x, y) is RofOf. The members need different C++ names
// because &C::Name has to pick out a single one. `image`, `pictures`, `maskTextSize` and
// `maskFocus` are not entered, so they are for tests to set and inspect, not for scripts.
const HostClass& FakeGraphicsContext::ScriptClass() {
    using C = FakeGraphicsContext;
    // Asking for the parent's ScriptClass here builds that table first if it does not exist yet,
    // and its static storage keeps the address valid.
    static const auto c =
        HostClassBuilder<C>(QStringLiteral("FakeGraphicsContext"), &FakeGlobalContext::ScriptClass())
            .Field<&C::ForeColor>(QStringLiteral("ForeColor"))
            .Field<&C::Italic>(QStringLiteral("Italic"))
            .Field<&C::PenHeight>(QStringLiteral("PenHeight"))
            .Field<&C::PenWidth>(QStringLiteral("PenWidth"))
            .Field<&C::TextFont>(QStringLiteral("TextFont"))
            .Field<&C::TextSize>(QStringLiteral("TextSize"))
            .Field<&C::UnderLine>(QStringLiteral("UnderLine"))
            .Field<&C::Bold>(QStringLiteral("Bold"))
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
            .Method<&C::DrawString>(QStringLiteral("DrawString"))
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
            .Method<&C::DrawStringUnwrapped>(QStringLiteral("DrawString"))
            .Method<&C::Rof>(QStringLiteral("Rof"))
            .Method<&C::Gof>(QStringLiteral("Gof"))
            .Method<&C::Bof>(QStringLiteral("Bof"))
            .Method<&C::Hof>(QStringLiteral("Hof"))
            .Method<&C::Sof>(QStringLiteral("Sof"))
            .Method<&C::Vof>(QStringLiteral("Vof"))
            .Assign<&C::SetRof>(QStringLiteral("Rof"))
            .Assign<&C::SetGof>(QStringLiteral("Gof"))
            .Assign<&C::SetBof>(QStringLiteral("Bof"))
            .Assign<&C::SetHof>(QStringLiteral("Hof"))
            .Assign<&C::SetSof>(QStringLiteral("Sof"))
            .Method<&C::SetVof>(QStringLiteral("Vof"))
            .Method<&C::TextHeight>(QStringLiteral("TextHeight"))
            .Method<&C::RofOf>(QStringLiteral("Rof"))
            .Method<&C::GofOf>(QStringLiteral("Gof"))
            .Method<&C::BofOf>(QStringLiteral("Bof"))
            .Method<&C::HofOf>(QStringLiteral("Hof"))
            .Method<&C::SofOf>(QStringLiteral("Sof"))
            .Method<&C::VofOf>(QStringLiteral("Vof"))
            .Method<&C::PixelOf>(QStringLiteral("Pixel"))
            .Build();
    return *c;
}

FakeGraphicsContext::FakeGraphicsContext(int width, int height) : image(width, height, QImage::Format_ARGB32) {
    // QImage leaves its pixels uninitialised, so without this fill a test would read arbitrary
    // colours. Qt::black is opaque, the same colour that reads outside the image give.
    image.fill(Qt::black);
}

QString FakeGraphicsContext::KS_RunScript(const QString& source, const QString& contextName) {
    // The "Graphics." prefix sets this entry apart from the one the global context's version
    // records. The one-argument form arrives here as well, with an empty context name.
    Record("Graphics.KS_RunScript", source, contextName);
    return QStringLiteral("graphics run");
}

// Rounds the width up to whole lines of `wrap` pixels. Ten characters at TextSize 12 are 60 wide;
// with wrap 50 that is (60 + 49) / 50 = 2 lines, so 24. Empty text still counts as one line, and a
// wrap of 0 or less means no wrapping.
int64_t FakeGraphicsContext::StringHeight(const QString& text, int64_t wrap) {
    const int64_t width = StringWidth(text);
    const int64_t lines = wrap > 0 ? std::max<int64_t>(1, (width + wrap - 1) / wrap) : 1;
    return lines * TextSize;
}

void FakeGraphicsContext::Graphics_FocusMask() {
    Record("Graphics_FocusMask");
    maskFocus = true;
    // Measures taken after this call use the mask's text size, because StringWidth, TextAscent and
    // the others read TextSize directly.
    TextSize = maskTextSize;
}

void FakeGraphicsContext::Graphics_FocusRGB() {
    Record("Graphics_FocusRGB");
    maskFocus = false;
}

// Reports failure whatever the path, and leaves `pictures` as it was.
bool FakeGraphicsContext::Graphics_OpenImgFile(const QString& path, const QString& name) {
    Record("Graphics_OpenImgFile", path, name);
    return false;
}

// Succeeds for a name that is not empty, without looking at the sizes. No image is added to
// `pictures`, so PixelOf finds only what the test put there.
bool FakeGraphicsContext::Graphics_NewPicture(const QString& name, int64_t width, int64_t height) {
    Record("Graphics_NewPicture", name, width, height);
    return !name.isEmpty();
}

Color FakeGraphicsContext::At(const QImage& img, int64_t x, int64_t y) {
    // The bounds are tested on the 64-bit values, before the casts to int; a coordinate of
    // 4294967296 would otherwise be cut down to 0 and read a real pixel. A null image has width
    // and height 0, so every coordinate counts as outside it.
    if (x < 0 || y < 0 || x >= img.width() || y >= img.height()) return Color{0, 0, 0, 255};
    return Color::FromQColor(img.pixelColor(int(x), int(y)));
}

Color FakeGraphicsContext::PixelAt(int64_t x, int64_t y) {
    return At(image, x, y);
}

void FakeGraphicsContext::SetPixelAt(int64_t x, int64_t y, Color c) {
    // Same range test as in At. Setting a channel outside the image therefore changes a copy of
    // opaque black, which is then dropped here.
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
    image.setPixelColor(int(x), int(y), c.ToQColor());
}

double FakeGraphicsContext::Hof(Color c) {
    // Qt gives hue -1 for colours without one, such as black, white and greys; max turns that into
    // 0. Setting the saturation of grey (128, 128, 128) to 1 thus starts from hue 0 and gives the
    // red (128, 0, 0). Alpha plays no part.
    return std::max(0.0, double(QColor(c.r, c.g, c.b).hsvHueF()));
}

double FakeGraphicsContext::Sof(Color c) {
    return QColor(c.r, c.g, c.b).hsvSaturationF();
}

double FakeGraphicsContext::Vof(Color c) {
    return QColor(c.r, c.g, c.b).valueF();
}

Color FakeGraphicsContext::Hsv(double h, double s, double v) {
    // QColor::fromHsvF accepts only 0 to 1 and yields an invalid colour outside that, so script
    // values are clamped first: 1.5 becomes 1 and -0.2 becomes 0. The result is opaque, since no
    // alpha is passed.
    const auto unit = [](double d) { return float(std::clamp(d, 0.0, 1.0)); };
    return Color::FromQColor(QColor::fromHsvF(unit(h), unit(s), unit(v)).toRgb());
}

Color FakeGraphicsContext::PixelOf(const QString& name, int64_t x, int64_t y) {
    // Walks the whole table because QHash lookup is case-sensitive while names here match in any
    // case: "Logo" finds "logo". Keys that differ only in case should be avoided, as QHash has no
    // fixed order and either could be met first. An unknown name reads as opaque black, like a
    // point outside a picture.
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) return At(*it, x, y);
    }
    return Color{0, 0, 0, 255};
}

} // namespace kavio::test
