// Picture frames: reading the frame folder, fitting a picture into the
// window, and the three ways of drawing the framed square.
#include "style/ImageTemplate.h"
#include "StyleTestSupport.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

using test::PixelAt;
using test::Rgb;

const Color kImageTemplateTestWhite = Rgb(255, 255, 255), kTemplateRed = Rgb(255, 0, 0), kTemplateGrey = Rgb(128, 128, 128);

// Whether two colours are within a step of each other (smooth scaling).
bool Near(const Color& a, const Color& b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

class ImageTemplateTest : public ::testing::Test {
protected:
    // A 50 x 50 frame: grey colours, the frame's shape and the window as given.
    FolderItem Frame(const QString& name, const QStringList& extra = {},
                     const QImage& shape = test::Mask(50, 50, [](int, int) { return true; }),
                     const QImage& window = test::Mask(50, 50, [](int, int) { return true; }), int compVersion = -1) {
        themes.WritePng(name + "/rgb.png", test::Filled(50, 50, QColor(128, 128, 128)));
        themes.WritePng(name + "/shape.png", shape);
        themes.WritePng(name + "/window.png", window);
        QStringList lines{"ImgFrameRGB=[rgb.png]", "ImgFrameMask=[shape.png]", "ImgPictureMask=[window.png]"};
        lines << extra;
        themes.WriteDoc(name + "/template.ppref", "Class:ImageTemplate", lines, compVersion);
        return themes.Item(name + "/template.ppref");
    }

    static Picture Photo(int w, int h, const QColor& colour = QColor(255, 0, 0)) {
        return PictureObject::FromImage(test::Filled(w, h, colour));
    }

    test::ThemeFolder themes;
};

// The rows (or columns) of the framed square that show the red picture.
std::pair<int, int> RedSpan(const QImage& image, bool rows) {
    int first = -1, last = -1;
    for (int i = 0; i < 50; ++i) {
        const Color c = rows ? PixelAt(image, 25, i) : PixelAt(image, i, 25);
        if (Near(c, kTemplateRed)) {
            if (first < 0) first = i;
            last = i;
        }
    }
    return {first, last};
}

TEST_F(ImageTemplateTest, FittingThePictureIntoTheWindow) {
    // Fit: 200 x 100 becomes 50 x 25 at (0, 12); 100 x 200 becomes 25 x 50 at (12, 0).
    ImageTemplate fit(Frame("Fit"));
    ASSERT_TRUE(fit.IsInited());
    EXPECT_EQ(fit.ClopMethod, 0);
    QImage image = fit.CreateImg(Photo(200, 100), 50)->Image();
    EXPECT_EQ(RedSpan(image, true), std::make_pair(12, 36));
    EXPECT_EQ(PixelAt(image, 25, 11), kImageTemplateTestWhite);
    EXPECT_EQ(PixelAt(image, 25, 37), kImageTemplateTestWhite);
    image = fit.CreateImg(Photo(100, 200), 50)->Image();
    EXPECT_EQ(RedSpan(image, false), std::make_pair(12, 36));

    // Fill: 200 x 100 becomes 100 x 50 at (-25, 0): only its middle half shows.
    QImage wide = test::Filled(200, 100, Qt::blue);
    for (int y = 0; y < 100; ++y)
        for (int x = 50; x < 150; ++x) wide.setPixel(x, y, qRgb(255, 0, 0));
    ImageTemplate fill(Frame("Fill", {"ClopMethod=[1.5]"}));
    EXPECT_EQ(fill.ClopMethod, 1);
    image = fill.CreateImg(PictureObject::FromImage(wide), 50)->Image();
    for (int x : {0, 25, 49}) EXPECT_TRUE(Near(PixelAt(image, x, 25), kTemplateRed)) << x;

    // Stretch (2, and anything above): the whole square.
    for (const char* method : {"2", "7"}) {
        ImageTemplate stretch(Frame(QStringLiteral("S%1").arg(method), {QStringLiteral("ClopMethod=[%1]").arg(method)}));
        EXPECT_EQ(stretch.ClopMethod, 2);
        image = stretch.CreateImg(Photo(200, 100), 50)->Image();
        EXPECT_EQ(RedSpan(image, true), std::make_pair(0, 49));
    }

    // Below 0: no picture, the window stays white.
    ImageTemplate none(Frame("None", {"ClopMethod=[-1]"}));
    EXPECT_EQ(none.ClopMethod, -1);
    image = none.CreateImg(Photo(20, 20), 50)->Image();
    EXPECT_EQ(PixelAt(image, 25, 25), kImageTemplateTestWhite);
    EXPECT_EQ(PixelAt(image, 0, 0), kImageTemplateTestWhite);

    for (const char* text : {"", "abc"}) {
        ImageTemplate other(Frame(QStringLiteral("D%1").arg(text), {QStringLiteral("ClopMethod=[%1]").arg(text)}));
        EXPECT_EQ(other.ClopMethod, 0) << text;
    }
}

TEST_F(ImageTemplateTest, TheMasksShapeTheSquare) {
    // The frame's shape: the left 40 columns; the window: a 20 x 20 square at (15, 15).
    const FolderItem doc = Frame("M", {"ClopMethod=[2]"}, test::Mask(50, 50, [](int x, int) { return x < 40; }),
                                 test::Mask(50, 50, [](int x, int y) { return x >= 15 && x < 35 && y >= 15 && y < 35; }));
    ImageTemplate frame(doc);
    ASSERT_TRUE(frame.IsInited());
    const Picture made = frame.CreateImg(Photo(10, 10), 50);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->Width(), 50);
    const QImage& image = made->Image();
    EXPECT_EQ(PixelAt(image, 20, 20), kTemplateRed);  // inside the window
    EXPECT_EQ(PixelAt(image, 5, 5), kTemplateGrey);   // the frame around it
    EXPECT_EQ(qAlpha(image.pixel(5, 5)), 255);
    EXPECT_EQ(qAlpha(image.pixel(45, 5)), 0); // outside the frame's shape

    // Into a picture: the square's transparency becomes the frame's shape;
    // the rest of the target keeps its own.
    const Picture target = Photo(80, 60, QColor(0, 0, 255));
    frame.DrawImgInto(Photo(10, 10), target, 10, 5, 50);
    const QImage& t = target->Image();
    EXPECT_EQ(PixelAt(t, 30, 25), kTemplateRed);
    EXPECT_EQ(PixelAt(t, 15, 10), kTemplateGrey);
    EXPECT_EQ(qAlpha(t.pixel(55, 10)), 0);
    EXPECT_EQ(qAlpha(t.pixel(49, 10)), 255);
    EXPECT_EQ(PixelAt(t, 65, 10), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(t, 5, 5), Rgb(0, 0, 255));
    EXPECT_EQ(PixelAt(t, 30, 58), Rgb(0, 0, 255)); // below the square (5 + 50 = 55)

    // Onto a painter: the frame through its shape, then the picture through
    // the window alone.
    QImage canvas = test::Filled(60, 60, Qt::black).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&canvas);
        frame.PlotImgInto(Photo(10, 10), &p, 0, 0, 50);
    }
    EXPECT_EQ(PixelAt(canvas, 20, 20), kTemplateRed);
    EXPECT_EQ(PixelAt(canvas, 5, 5), kTemplateGrey);
    EXPECT_EQ(PixelAt(canvas, 45, 5), Rgb(0, 0, 0));
}

TEST_F(ImageTemplateTest, WhatMakesAFrameUsable) {
    EXPECT_TRUE(ImageTemplate(Frame("V101", {}, test::Mask(50, 50, [](int, int) { return true; }),
                                    test::Mask(50, 50, [](int, int) { return true; }), 101))
                    .IsInited());
    EXPECT_FALSE(ImageTemplate(Frame("V102", {}, test::Mask(50, 50, [](int, int) { return true; }),
                                     test::Mask(50, 50, [](int, int) { return true; }), 102))
                     .IsInited());
    // A picture mask file that is missing, a name reaching outside, a file
    // that is no picture: not usable.
    Frame("Gone", {});
    themes.WriteDoc("Gone/template.ppref", "Class:ImageTemplate",
                    {"ImgFrameRGB=[rgb.png]", "ImgFrameMask=[shape.png]", "ImgPictureMask=[missing.png]"});
    EXPECT_FALSE(ImageTemplate(themes.Item("Gone/template.ppref")).IsInited());
    themes.WriteDoc("Out/template.ppref", "Class:ImageTemplate",
                    {"ImgFrameRGB=[../Gone/rgb.png]", "ImgFrameMask=[../Gone/shape.png]",
                     "ImgPictureMask=[../Gone/window.png]"});
    EXPECT_FALSE(ImageTemplate(themes.Item("Out/template.ppref")).IsInited());
    themes.WriteText("Gone/bad.png", "no picture");
    themes.WriteDoc("Bad/template.ppref", "Class:ImageTemplate",
                    {"ImgFrameRGB=[bad.png]", "ImgFrameMask=[bad.png]", "ImgPictureMask=[bad.png]"});
    EXPECT_FALSE(ImageTemplate(themes.Item("Bad/template.ppref")).IsInited());
    themes.WriteDoc("Name/template.ppref", "Class:ImagePatt", {});
    EXPECT_FALSE(ImageTemplate(themes.Item("Name/template.ppref")).IsInited());
    EXPECT_FALSE(ImageTemplate(FolderItem()).IsInited());
}

// A frame whose colours the test can change after it was read.
class RecolourableFrame : public ImageTemplate {
public:
    using ImageTemplate::ImageTemplate;
    void Recolour(const QColor& colour) { ImgFrameRGB->Image().fill(colour); }
};

QImage Plotted(const ImageTemplate& frame, const Picture& picture, int size) {
    QImage canvas = test::Filled(size + 4, size + 4, Qt::black).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&canvas);
    frame.PlotImgInto(picture, &p, 2, 2, size);
    return canvas;
}

TEST_F(ImageTemplateTest, TheFrameIsScaledOncePerSizeAndKeepsItsPixels) {
    // An uneven frame and window (so that a mix-up of the kept masks shows),
    // drawn by a fresh frame and by one that has drawn other pictures, at
    // other sizes and in all three ways before: the same pixels.
    const QImage shape = test::Mask(50, 50, [](int x, int y) { return x + y < 80; });
    const QImage window = test::Mask(50, 50, [](int x, int y) { return x > 10 && x < 30 && y > 5 && y < 40; });
    const FolderItem doc = Frame("K", {}, shape, window);
    RecolourableFrame used(doc);
    ASSERT_TRUE(used.IsInited());
    for (int size : {50, 36, 50, 17}) {
        used.CreateImg(Photo(30, 10, Qt::yellow), size);
        used.DrawImgInto(Photo(10, 30, Qt::cyan), Photo(60, 60, Qt::blue), 3, 4, size);
        for (const QColor& colour : {QColor(Qt::red), QColor(Qt::green)}) {
            const Picture picture = Photo(40, 20, colour);
            EXPECT_EQ(Plotted(used, picture, size), Plotted(ImageTemplate(doc), picture, size)) << size;
            EXPECT_EQ(used.CreateImg(picture, size)->Image(), ImageTemplate(doc).CreateImg(picture, size)->Image())
                << size;
            const Picture kept = Photo(60, 60, Qt::blue), fresh = Photo(60, 60, Qt::blue);
            used.DrawImgInto(picture, kept, 3, 4, size);
            ImageTemplate(doc).DrawImgInto(picture, fresh, 3, 4, size);
            EXPECT_EQ(kept->Image(), fresh->Image()) << size;
        }
    }

    // The frame's colours are scaled once per size: changed afterwards, they
    // show only at a size not drawn before.
    used.Recolour(QColor(0, 0, 255));
    EXPECT_EQ(PixelAt(Plotted(used, Photo(4, 4), 50), 3, 3), kTemplateGrey);
    EXPECT_EQ(PixelAt(used.CreateImg(Photo(4, 4), 36)->Image(), 1, 1), kTemplateGrey);
    EXPECT_EQ(PixelAt(Plotted(used, Photo(4, 4), 44), 3, 3), Rgb(0, 0, 255));
}

TEST_F(ImageTemplateTest, NothingToDrawOrNoRoomGivesNothing) {
    ImageTemplate frame(Frame("N"));
    const Picture target = Photo(10, 10, QColor(0, 0, 255));
    EXPECT_FALSE(frame.CreateImg(nullptr, 50));
    EXPECT_FALSE(frame.CreateImg(Photo(4, 4), 0));
    EXPECT_FALSE(frame.CreateImg(Photo(4, 4), -3));
    frame.DrawImgInto(nullptr, target, 0, 0, 5);
    frame.DrawImgInto(Photo(4, 4), nullptr, 0, 0, 5);
    frame.DrawImgInto(Photo(4, 4), target, 0, 0, 0);
    frame.PlotImgInto(Photo(4, 4), nullptr, 0, 0, 5);
    EXPECT_EQ(PixelAt(target->Image(), 0, 0), Rgb(0, 0, 255));
    // A size no picture may have is the picture factory's error.
    EXPECT_THROW(frame.CreateImg(Photo(4, 4), int64_t(1) << 40), RuntimeException);
}

} // namespace
} // namespace kavio
