/*
 * Draws icons from thumbnails of known colours and reads single pixels back, so a change in the
 * layout arithmetic or the drawing order shows up as a wrong colour at a named point. A test first
 * puts an image into `pictures` under a file name, then asks the maker for that file's icon with
 * the fixture's Source. The geometry is checked both as numbers from LayoutFor and as drawn
 * pixels. The later tests cover refused sides, real thumbnails, setting the icon on the file with
 * its log lines, and the shared default maker.
 */
#include "fileops/icons/IconMaker.h"

#include "IconFixture.h"
#include "runtime/RuntimeException.h"
#include "support/SyslogCapture.h"

using namespace kavio;
using namespace kavio::test;

namespace {

// Both colours are fully opaque, so premultiplied storage leaves them unchanged and pixels can be
// compared exactly.
constexpr QRgb kRed = 0xffff0000, kBlue = 0xff0000ff;

// A point of the icon and what must show there: nothing at all, the opaque white frame, the
// picture's exact red, or a partly transparent black.
struct Probe {
    int x, y;
    enum Kind { Clear, White, Content, Shadow } kind;
};

// One row holds the settings, the numbers expected of LayoutFor at side 512, and the points to
// look at in the icon drawn from the same settings.
struct GeometryCase {
    const char* label;
    IconMaker::Settings settings;
    QSize picture; // the first thumbnail's size
    QRectF frame, area;
    double shadowOffset, blur, pictureCorner;
    std::vector<Probe> probes;
};

// Copies field by field, since the maker keeps its settings as separate values that are loaded one
// at a time, not as one Settings struct.
void Configure(IconMaker& maker, const IconMaker::Settings& s) {
    maker.CornerRoundPercent = s.cornerRoundPercent;
    maker.FrameBorderPercent = s.frameBorderPercent;
    maker.EdgeBorderPx = s.edgeBorderPx;
    maker.ShadowSizePercent = s.shadowSizePercent;
    maker.ShouldCover = s.shouldCover;
}

// Sums of values such as 12.8 and 486.4 are not exact in binary, so the rectangles are compared
// with a tolerance far below a pixel.
bool Near(const QRectF& a, const QRectF& b) {
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9 &&
           std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
}

class IconMakerTest : public IconFixture {};

// The four worked settings: where frame, picture, corners and shadow go, by
// the numbers and by pixels of the drawn icon.
TEST_F(IconMakerTest, GeometryOfTheWorkedSettings) {
    // The order is corner, frame border, edge border, shadow, cover. The percentages are taken of
    // the side: 2.5 % of 512 is 12.8 and 5 % is 25.6.
    const IconMaker::Settings plain{0, 2.5, 1, 0, true};
    const IconMaker::Settings whole{0, 2.5, 1, 0, false};
    const IconMaker::Settings shaded{10, 2.5, 1, 5, false};
    const IconMaker::Settings shadedCover{10, 2.5, 1, 5, true};
    // Plain: a border of 12.8 on both sides leaves 486.4. Whole: a 4:3 picture 486.4 wide is 364.8
    // high, with borders 390.4, and (512 - 390.4) / 2 puts the frame at 60.8. Shaded: the blur is
    // 25.6, its offset half of that, and a margin of 51.2 on each side leaves a frame of 409.6 and
    // an area of 384 x 288.
    const std::vector<GeometryCase> cases = {
        {"defaults, cover", plain, QSize(1024, 768), QRectF(0, 0, 512, 512), QRectF(12.8, 12.8, 486.4, 486.4), 0, 0,
         -25.6,
         {{5, 5, Probe::White}, {5, 506, Probe::White}, {14, 14, Probe::Content}, {497, 497, Probe::Content}}},
        {"defaults, whole picture", whole, QSize(1024, 768), QRectF(0, 60.8, 512, 390.4),
         QRectF(12.8, 73.6, 486.4, 364.8), 0, 0, -25.6,
         {{256, 55, Probe::Clear}, {256, 66, Probe::White}, {256, 75, Probe::Content}, {256, 437, Probe::Content},
          {256, 445, Probe::White}, {256, 460, Probe::Clear}, {5, 256, Probe::White}}},
        {"corners and shadow", shaded, QSize(1024, 768), QRectF(51.2, 99.2, 409.6, 313.6), QRectF(64, 112, 384, 288),
         12.8, 25.6, 76.8,
         // The picture's corners follow the frame's inner edge: between the
         // two arcs the frame shows, outside both the shadow.
         {{70, 256, Probe::Content}, {70, 118, Probe::White}, {441, 393, Probe::White}, {64, 112, Probe::Shadow},
          {100, 256, Probe::Content}, {54, 102, Probe::Shadow}, {256, 420, Probe::Shadow}}},
        {"corners and shadow, cover", shadedCover, QSize(1024, 768), QRectF(51.2, 51.2, 409.6, 409.6),
         QRectF(64, 64, 384, 384), 12.8, 25.6, 76.8,
         {{256, 70, Probe::Content}, {70, 70, Probe::White}, {64, 64, Probe::Shadow}, {256, 470, Probe::Shadow}}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.label);
        // In cover mode the area is square whatever the thumbnail's shape, so a square reference
        // is passed; otherwise the picture's own size gives the ratio.
        const double refW = c.settings.shouldCover ? 1024 : c.picture.width();
        const double refH = c.settings.shouldCover ? 1024 : c.picture.height();
        const IconMaker::Layout l = IconMaker::LayoutFor(c.settings, 512, refW, refH);
        EXPECT_TRUE(Near(l.frame, c.frame)) << l.frame.x() << "," << l.frame.y() << " " << l.frame.width() << "x"
                                            << l.frame.height();
        EXPECT_TRUE(Near(l.area, c.area)) << l.area.x() << "," << l.area.y() << " " << l.area.width() << "x"
                                          << l.area.height();
        EXPECT_DOUBLE_EQ(l.shadowOffset, c.shadowOffset);
        EXPECT_DOUBLE_EQ(l.shadow, c.blur);
        // The picture's corner is the frame's corner less twice the border. Without rounding that
        // is 0 - 25.6, hence the negative value for square corners; with 10 % it is 102.4 - 25.6 =
        // 76.8.
        EXPECT_DOUBLE_EQ(l.corner - 2 * l.border, c.pictureCorner);

        IconMaker maker;
        Configure(maker, c.settings);
        // Every row reuses the one file name: the entry is replaced here, and File writes p.jpg to
        // disk only if it is not there yet.
        pictures[QStringLiteral("p.jpg")] = Solid(c.picture.width(), c.picture.height(), kRed);
        const Picture icon = maker.CreateIconImg(File(QStringLiteral("p.jpg")), 512, Source());
        ASSERT_TRUE(icon);
        ASSERT_EQ(icon->Image().size(), QSize(512, 512));
        for (const Probe& p : c.probes) {
            const QRgb px = icon->Image().pixel(p.x, p.y);
            SCOPED_TRACE(testing::Message() << "at " << p.x << "," << p.y << " " << std::hex << px);
            switch (p.kind) {
            case Probe::Clear: EXPECT_EQ(qAlpha(px), 0); break;
            case Probe::White: EXPECT_EQ(px, 0xffffffffu); break;
            case Probe::Content: EXPECT_EQ(px, kRed); break;
            // Alpha strictly between 0 and 255 rules out both the empty margin and the frame, and
            // a red of 0 rules out the picture showing through at this point.
            case Probe::Shadow:
                EXPECT_GT(qAlpha(px), 0);
                EXPECT_LT(qAlpha(px), 255);
                EXPECT_EQ(qRed(px), 0);
                break;
            }
        }
    }
}

// The shadow falls below the frame: as far below the frame's bottom edge as
// above its top edge, the shadow is darker below.
TEST_F(IconMakerTest, ShadowFallsDownwards) {
    IconMaker maker;
    Configure(maker, {10, 2.5, 1, 5, false});
    pictures[QStringLiteral("p.jpg")] = Solid(1024, 768, kRed);
    const Picture icon = maker.CreateIconImg(File(QStringLiteral("p.jpg")), 512, Source());
    ASSERT_TRUE(icon);
    // With these settings the frame runs from y = 99.2 to 412.8, so the two points lie about six
    // pixels outside its top and bottom edges, halfway across.
    const int above = qAlpha(icon->Image().pixel(256, 99 - 6));
    const int below = qAlpha(icon->Image().pixel(256, 413 + 6));
    // The 20 levels of alpha keep a mere rounding difference from passing as a shadow that falls
    // downwards.
    EXPECT_GT(below, above + 20);
}

// Transparent parts of the picture show 32-pixel squares, &hBBBBBB at the
// picture area's top left.
TEST_F(IconMakerTest, CheckerboardBehindTransparentParts) {
    IconMaker maker;
    // Alpha is 0 everywhere, so whatever shows in the picture area is the board behind it.
    pictures[QStringLiteral("t.png")] = Solid(1024, 1024, 0x00000000);
    const Picture icon = maker.CreateIconImg(File(QStringLiteral("t.png")), 512, Source());
    ASSERT_TRUE(icon);
    const QImage& img = icon->Image();
    // The area starts at 12.8; its squares are 32 pixels (drawn at 486.4/486).
    EXPECT_EQ(img.pixel(13 + 16, 13 + 16), 0xffbbbbbbu);
    // The offsets 16, 48 and 80 are the middles of the first three squares, clear of their edges.
    // One square to the right or down changes the shade, and one step in both directions brings it
    // back.
    EXPECT_EQ(img.pixel(13 + 48, 13 + 16), 0xffddddddu);
    EXPECT_EQ(img.pixel(13 + 16, 13 + 48), 0xffddddddu);
    EXPECT_EQ(img.pixel(13 + 48, 13 + 48), 0xffbbbbbbu);
    EXPECT_EQ(img.pixel(13 + 80, 13 + 80), 0xffbbbbbbu);
}

// Cover mode: a thumbnail smaller than the area is scaled up until it covers
// it; a larger one is centred and cropped without scaling.
TEST_F(IconMakerTest, CoverScalesUpSmallAndCropsLarge) {
    IconMaker maker; // cover, area 486.4 square at 12.8
    QImage small(100, 50, QImage::Format_ARGB32_Premultiplied);
    small.fill(QColor::fromRgba(kRed));
    {
        // The inner block ends the painter before the image is copied into `pictures`; an image
        // should not be used elsewhere while a painter is still active on it.
        QPainter g(&small);
        g.fillRect(50, 0, 50, 50, QColor::fromRgba(kBlue));
    }
    pictures[QStringLiteral("small.png")] = small;
    Picture icon = maker.CreateIconImg(File(QStringLiteral("small.png")), 512, Source());
    ASSERT_TRUE(icon);
    // Scaled to 972 x 486 and cut to the middle: red left, blue right, no
    // checkerboard at the top or bottom.
    EXPECT_EQ(icon->Image().pixel(20, 256), kRed);
    EXPECT_EQ(icon->Image().pixel(490, 256), kBlue);
    // These two points lie just inside the area's top (12.8) and bottom (499.2). Fitted by width
    // instead, the 2:1 picture would be only about 243 high and leave the board showing here.
    EXPECT_EQ(icon->Image().pixel(200, 16), kRed);
    EXPECT_EQ(icon->Image().pixel(300, 495), kBlue);

    // 1459 x 486 (ratio 3): its middle third is exactly the area.
    QImage large(1459, 486, QImage::Format_ARGB32_Premultiplied);
    large.fill(QColor::fromRgba(kBlue));
    {
        QPainter g(&large);
        // The middle cut starts at about (1459 - 486) / 2 = 486, where the red band begins. Scaled
        // down to fit instead, the band would be some 162 pixels wide, with blue at both edges of
        // the area.
        g.fillRect(486, 0, 487, 486, QColor::fromRgba(kRed));
    }
    pictures[QStringLiteral("large.png")] = large;
    icon = maker.CreateIconImg(File(QStringLiteral("large.png")), 512, Source());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Image().pixel(16, 256), kRed);
    EXPECT_EQ(icon->Image().pixel(495, 256), kRed);
    EXPECT_EQ(icon->Image().pixel(256, 256), kRed);
}

TEST_F(IconMakerTest, NoThumbnailNoIconAndSidesOutOfRangeRaise) {
    IconMaker maker;
    // notes.txt has no entry in `pictures`, so the source answers null and the maker passes that
    // on as no icon.
    EXPECT_EQ(maker.CreateIconImg(File(QStringLiteral("notes.txt")), 512, Source()), nullptr);
    pictures[QStringLiteral("p.png")] = Solid(64, 64, kRed);
    // The file has a thumbnail, so the side alone is the reason for the exception. The last check
    // of the test draws the same file at 64.
    EXPECT_THROW(maker.CreateIconImg(File(QStringLiteral("p.png")), 0, Source()), InvalidArgumentException);
    EXPECT_THROW(maker.CreateIconImg(File(QStringLiteral("p.png")), 32768, Source()), InvalidArgumentException);
    EXPECT_TRUE(maker.CreateIconImg(File(QStringLiteral("p.png")), 64, Source()));
}

// The real thumbnails: a picture file gets an icon, a text file none.
TEST_F(IconMakerTest, IconFromTheFilesOwnThumbnail) {
    const FolderItem png = root.Child(QStringLiteral("real.png"));
    ASSERT_TRUE(Solid(300, 200, kBlue).save(png.NativePath(), "PNG"));
    IconMaker maker;
    // Without a source argument the maker takes the file's own thumbnail, which is why a real PNG
    // was saved.
    const Picture icon = maker.CreateIconImg(KavioFile::New(png), 512);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Image().pixel(256, 256), kBlue);
    EXPECT_EQ(maker.CreateIconImg(File(QStringLiteral("notes.txt")), 512), nullptr);
}

TEST_F(IconMakerTest, ApplyIconSetsTheCustomIconOrLogsWhy) {
    IconMaker maker;
    const Picture icon = PictureObject::FromImage(Solid(512, 512, kRed));
    const KavioFileRef kept = File(QStringLiteral("kept.jpg"));
    const KavioFileRef gone = File(QStringLiteral("gone.jpg"));
    // The reference was made while the file existed; the deletion afterwards leaves a valid object
    // whose file is missing.
    ASSERT_EQ(gone->TrueFolderItem().Delete(), 0);

    SyslogCapture log;
    EXPECT_TRUE(maker.ApplyIcon(kept, icon));
    EXPECT_TRUE(HasCustomIcon(kept));
    EXPECT_TRUE(log.Lines().isEmpty());

    // A null file is refused without a log line, so the count of one further down belongs to the
    // deleted file alone.
    EXPECT_FALSE(maker.ApplyIcon(nullptr, icon));
    EXPECT_TRUE(log.Lines().isEmpty());

    EXPECT_FALSE(maker.ApplyIcon(gone, icon));
    ASSERT_EQ(log.Lines().size(), 1);
    EXPECT_TRUE(log.Lines()[0].contains(QStringLiteral("sender=IconMaker.ApplyIcon,msg=failed to apply:gone.jpg")))
        << log.Lines()[0].toStdString();

    // The same file and icon succeeded above, so only the missing metadata support can make this
    // attempt fail.
    meta->supported = false; // a file system without metadata
    EXPECT_FALSE(maker.ApplyIcon(kept, icon));
    // The capture collects over the whole test: one line for the deleted file and one for this
    // failure.
    EXPECT_EQ(log.Lines().size(), 2);
}

TEST_F(IconMakerTest, DefaultMakerIsSharedWithDefaults) {
    // Drops the shared maker that an earlier test may have changed, so that the next call has to
    // answer with a fresh one.
    IconMaker::SetDefaultMaker(nullptr);
    const IconMakerRef maker = IconMaker::DefaultMaker();
    EXPECT_EQ(maker, IconMaker::DefaultMaker());
    EXPECT_EQ(maker->CornerRoundPercent.load(), 0);
    EXPECT_EQ(maker->FrameBorderPercent.load(), 2.5);
    EXPECT_EQ(maker->EdgeBorderPx.load(), 1);
    EXPECT_EQ(maker->ShadowSizePercent.load(), 0);
    EXPECT_TRUE(maker->ShouldCover.load());
}

} // namespace
