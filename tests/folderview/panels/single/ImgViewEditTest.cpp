// The editable picture view: the preview area, the preview pictures and how
// the preview is drawn over the picture, looked at through QWidget::grab.
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "support/CoordinatesPrint.h"
#include "support/Pixels.h"

#include <QtGui/QPainter>
#include <gtest/gtest.h>

namespace kavio::test {
namespace {

using imgViewEditTestSRect = Coordinates::sRect;

// A picture whose pixel (x, y) has red x % 256, green y % 256 and blue 7, so
// that a copy from the wrong place shows.
Picture Ramp(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 7));
    return PictureObject::FromImage(image, 72, 72, 32, false);
}

// The bounding box of the pixels of one colour, and how many there are.
struct Found {
    QRect box;
    int count = 0;
};
Found FindColour(const QImage& image, QRgb colour) {
    Found f;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) {
                f.box = f.box.united(QRect(x, y, 1, 1));
                ++f.count;
            }
    return f;
}

class ImgViewEditTest : public ::testing::Test {
protected:
    // The view at vw x vh with the picture at the zoom, scrolled to (sx, sy).
    void Show(int vw, int vh, Picture picture, double zoom = 1.0, int64_t sx = 0, int64_t sy = 0) {
        view.resize(vw, vh);
        view.SetImage(std::move(picture));
        view.SetResizeScale(zoom);
        view.SetScrollXY(sx, sy);
    }
    QImage Grab() { return view.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    MivoImgViewEdit view;
};

TEST_F(ImgViewEditTest, WithoutPictureThereIsNothingToPreview) {
    view.resize(200, 100);
    EXPECT_EQ(view.GetPreviewSource(), nullptr);
    EXPECT_EQ(view.GetPreviewOut(), nullptr);
    EXPECT_EQ(view.PreviewImg(), nullptr);
    EXPECT_EQ(view.GetImage(), nullptr);
    EXPECT_EQ(FindColour(Grab(), qRgb(255, 0, 0)).count, 0);
}

// Which part of the picture the preview stands for: the visible part of the
// selection, or of the whole picture without one. The source picture holds
// exactly those pixels; at 100 % the output picture has their size.
TEST_F(ImgViewEditTest, PreviewCoversTheVisiblePartOfTheSelection) {
    struct Case {
        const char* what;
        int vw, vh, pw, ph;
        int64_t sx, sy;
        imgViewEditTestSRect selection;
        imgViewEditTestSRect expected; // in picture pixels; empty: no preview
    };
    const Case cases[] = {
        {"no selection, whole picture visible", 300, 200, 120, 80, 0, 0, {}, {0, 0, 120, 80}},
        {"selection inside", 300, 200, 120, 80, 0, 0, {10, 20, 30, 40}, {10, 20, 30, 40}},
        // 400 x 300 picture in a 100 x 100 view, scrolled to its top-left
        // corner: columns 0-99 and rows 0-99 show.
        {"selection partly out", 100, 100, 400, 300, -150, -100, {50, 60, 100, 100}, {50, 60, 50, 40}},
        {"selection scrolled out", 100, 100, 400, 300, -150, -100, {200, 150, 20, 20}, {}},
        {"no selection, picture larger than the view", 100, 100, 400, 300, -150, -100, {}, {0, 0, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Show(c.vw, c.vh, Ramp(c.pw, c.ph), 1.0, c.sx, c.sy);
        view.SelectRect(c.selection);
        const Picture source = view.GetPreviewSource();
        const Picture out = view.GetPreviewOut();
        if (c.expected.w == 0) {
            EXPECT_EQ(source, nullptr);
            EXPECT_EQ(out, nullptr);
            EXPECT_EQ(view.PreviewImg(), nullptr);
            continue;
        }
        ASSERT_NE(source, nullptr);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(view.PreviewImg(), out);
        EXPECT_EQ(source->Image().size(), QSize(int(c.expected.w), int(c.expected.h)));
        EXPECT_EQ(out->Image().size(), source->Image().size());
        EXPECT_EQ(source->Image().pixel(0, 0), qRgb(int(c.expected.x), int(c.expected.y), 7));
        EXPECT_EQ(source->Image().pixel(int(c.expected.w) - 1, int(c.expected.h) - 1),
                  qRgb(int(c.expected.x + c.expected.w - 1), int(c.expected.y + c.expected.h - 1), 7));
    }
}

// The preview picture is as large as its part shows on the screen, but
// never larger than the part's own pixels (a filter then previews at the
// cost of what shows), and it covers exactly the view rectangle of its part,
// with the picture showing around it.
TEST_F(ImgViewEditTest, PreviewIsDrawnOverTheAreaItStandsForAtAnyZoom) {
    struct Case {
        double zoom;
        imgViewEditTestSRect selection;
        QSize out;  // the preview picture
        QSize shown; // the part on the screen
    };
    const Case cases[] = {
        {0.5, {200, 100, 400, 300}, {200, 150}, {200, 150}},
        {1.0, {200, 100, 300, 200}, {300, 200}, {300, 200}},
        // 800 x 600 at 200 % in 500 x 400, centred: pixels 275-525, 200-400 show.
        {2.0, {300, 220, 100, 75}, {100, 75}, {200, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        Show(500, 400, OpaquePicture(800, 600, QColor(0, 200, 0)), c.zoom);
        view.SelectRect(c.selection);
        const Picture out = view.GetPreviewOut();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->Image().size(), c.out);
        out->Image().fill(QColor(255, 0, 0));
        view.OnPreviewUpdate(false);

        const QImage shot = Grab();
        const Found red = FindColour(shot, qRgb(255, 0, 0));
        const imgViewEditTestSRect v = view.ToViewRect(c.selection);
        EXPECT_EQ(QSize(int(v.w), int(v.h)), c.shown);
        EXPECT_EQ(red.box, QRect(int(v.x), int(v.y), int(v.w), int(v.h)));
        EXPECT_EQ(red.count, v.w * v.h);
        view.OnPreviewEnd();
    }
}

TEST_F(ImgViewEditTest, SecondPreviewReplacesTheFirstAndEndingKeepsThePicture) {
    const Picture picture = OpaquePicture(100, 80, QColor(0, 200, 0));
    Show(200, 200, picture);
    const Picture first = view.GetPreviewOut();
    ASSERT_NE(first, nullptr);
    first->Image().fill(QColor(0, 0, 255));
    const Picture second = view.GetPreviewOut();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(view.PreviewImg(), second);
    second->Image().fill(QColor(255, 0, 0));
    QImage shot = Grab();
    EXPECT_EQ(FindColour(shot, qRgb(0, 0, 255)).count, 0);
    EXPECT_EQ(FindColour(shot, qRgb(255, 0, 0)).count, 100 * 80);

    view.OnPreviewEnd();
    EXPECT_EQ(view.PreviewImg(), nullptr);
    EXPECT_EQ(view.Image(), picture);
    shot = Grab();
    EXPECT_EQ(FindColour(shot, qRgb(255, 0, 0)).count, 0);
    EXPECT_EQ(FindColour(shot, qRgb(0, 200, 0)).count, 100 * 80);

    view.OnPreviewEnd(); // without a preview: only a repaint
    EXPECT_EQ(view.Image(), picture);
}

TEST_F(ImgViewEditTest, ImageUpdateTakesTheResultAndDropsThePreview) {
    Show(200, 200, OpaquePicture(100, 80, QColor(0, 200, 0)));
    view.SelectRect({10, 10, 20, 20});
    ASSERT_NE(view.GetPreviewOut(), nullptr);
    const Picture result = OpaquePicture(60, 50, QColor(0, 0, 255));
    view.OnImageUpdate(result);
    EXPECT_EQ(view.PreviewImg(), nullptr);
    EXPECT_EQ(view.Image(), result);
    EXPECT_EQ(view.GetImage(), result);
    EXPECT_EQ(view.GetSelectionRect(), (imgViewEditTestSRect{10, 10, 20, 20}));
    view.SelectNone();
    EXPECT_EQ(FindColour(Grab(), qRgb(0, 0, 255)).count, 60 * 50);
}

} // namespace
} // namespace kavio::test
