// Scaling by the longer side and into a box.
#include "picture/edit/PicUtil.h"

#include "core/errors/ErrMng.h"
#include "picture/edit/MPicMng.h"

#include <gtest/gtest.h>

namespace kavio {
namespace {

Picture Filled(int w, int h, QColor color) {
    Picture p = MPicMng::NewMPicture(w, h, 32, 1, 1);
    // The fill goes through the picture's own image, so the returned picture itself takes the
    // colour.
    p->Image().fill(color);
    return p;
}

TEST(PicUtilTest, LongSideScalesInProportionHalvesUp) {
    struct Row {
        const char* label;
        int w, h;
        // The target for whichever side is longer; the other side follows in proportion.
        int64_t longSide;
        int ew, eh;
    } const rows[] = {
        {"wide, down", 1000, 500, 256, 256, 128},
        {"wide, up", 100, 50, 256, 256, 128},
        {"170.67 rounds up", 300, 200, 256, 256, 171},
        {"102.4 rounds down", 50, 20, 256, 256, 102},
        {"tall", 20, 50, 256, 102, 256},
        {"square", 7, 7, 16, 16, 16},
        {"a thin line keeps one pixel", 1000, 1, 256, 256, 1},
    };
    for (const Row& r : rows) {
        // The short side is scaled by the same ratio and rounded: 200 * 256 / 300 = 170.67 gives
        // 171, and 20 * 256 / 50 = 102.4 gives 102. For 1000 x 1 the result 0.256 would round to
        // no pixels, so it's held at 1.
        const Picture out = PicUtil::PicUtil_ResizePictureWithLongSide(Filled(r.w, r.h, Qt::red), r.longSide);
        ASSERT_TRUE(out) << r.label;
        EXPECT_EQ(out->Width(), r.ew) << r.label;
        EXPECT_EQ(out->Height(), r.eh) << r.label;
        EXPECT_EQ(out->Depth(), 32) << r.label;
        EXPECT_EQ(out->HorizontalResolution(), 72.0) << r.label;
    }
}

TEST(PicUtilTest, TheWholeSourceIsDrawnIntoANewPicture) {
    // Left half blue, right half green: the halves stay halves when scaled.
    Picture source = Filled(100, 50, Qt::blue);
    // Columns 50 to 99 turn green, which puts the seam at column 128 once the width is 256.
    for (int y = 0; y < 50; ++y)
        for (int x = 50; x < 100; ++x) source->Image().setPixelColor(x, y, Qt::green);
    const Picture out = PicUtil::PicUtil_ResizePictureWithLongSide(source, 256);
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), source.get());
    // Sampled well away from the seam, where smoothing may mix the two colours.
    EXPECT_EQ(out->Image().pixelColor(10, 64), QColor(Qt::blue));
    EXPECT_EQ(out->Image().pixelColor(245, 64), QColor(Qt::green));
    // The last pixel of the result is still pure green, so the source reaches right to the far
    // corner.
    EXPECT_EQ(out->Image().pixelColor(255, 127), QColor(Qt::green));
    EXPECT_EQ(source->Width(), 100); // the source is left alone
}

TEST(PicUtilTest, NilGivesNilAndARefusedSizeRaises) {
    EXPECT_EQ(PicUtil::PicUtil_ResizePictureWithLongSide(nullptr, 256), nullptr);
    // A long side of 0 raises, while a nil picture just gives nil, so callers must expect both
    // kinds of answer.
    EXPECT_THROW(PicUtil::PicUtil_ResizePictureWithLongSide(Filled(10, 10, Qt::red), 0), ErrMng::KavioException);
}

TEST(PicUtilTest, BoxKeepingAspectIsCentredAndTransparentOutside) {
    QImage blue(21, 10, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    const Picture p = PicUtil::PicUtil_ResizePicture(PictureObject::FromImage(blue), 32, 32, true, 1.0f);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Image().size(), QSize(32, 32));
    // The 21 x 10 source isn't enlarged to the box. Centred it would run from 5.5 to 26.5,
    // touching columns 5 to 26, which makes 22 fully blue columns with no half-transparent one at
    // the sides; the top is (32 - 10) / 2 = 11.
    const QRect drawn(5, 11, 22, 10);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QColor c = p->Image().pixelColor(x, y);
            if (drawn.contains(x, y)) {
                // Inside the rectangle the exact opaque colour is required, so a blended edge
                // column would fail here.
                ASSERT_EQ(c, QColor(Qt::blue)) << x << "," << y;
            } else {
                ASSERT_EQ(c.alpha(), 0) << x << "," << y;
            }
        }
    // Without keeping the aspect the box is filled, opaque.
    const Picture stretched = PicUtil::PicUtil_ResizePicture(PictureObject::FromImage(blue), 32, 32, false, 1.0f);
    // Opposite corners are enough to show that the picture was pulled out to the full box in both
    // directions.
    EXPECT_EQ(stretched->Image().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(stretched->Image().pixelColor(31, 31), QColor(Qt::blue));
    EXPECT_EQ(PicUtil::PicUtil_ResizePicture(nullptr, 32, 32, true, 1.0f), nullptr);
}

} // namespace
} // namespace kavio
