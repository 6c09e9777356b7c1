// The picture view's model: ranges, zoom, offsets, areas, conversions,
// fitting and the selection, without painting.
#include "ImgViewFixture.h"

#include "folderview/panels/imageview/ImgViewGeometry.h"

#include <cmath>
#include <functional>
#include <limits>

namespace kavio::test {
namespace {

using sRect = Coordinates::sRect;

// Checks the numbers that the picture view keeps and derives, mainly by calling its setters and
// reading the results back. In the table test the loop gives each row a new view, and the row
// calls Show to fix view size, picture and zoom before it acts. Show ends by zeroing the counters,
// so the events a row expects are counted from there, or from a later ResetCounts. A second test
// pushes zoom, offsets and selection to the ends of their number ranges, and the last two call the
// ImgView geometry functions with no view at all.
class ImgViewModelTest : public ImgViewFixture {};

// A row gets the fixture for Show, the counters and the backing scale, and the view for the calls
// under test. It must not call Fresh, which would destroy the view that its second argument refers
// to.
struct ModelCase {
    const char* label;
    std::function<void(ImgViewModelTest&, TestView&)> run;
};

// A failed ASSERT inside a row returns from that row's lambda only, so the loop still runs the
// rows after it.
TEST_F(ImgViewModelTest, EdgeCases) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ModelCase cases[] = {
        {"range of 1000 x 800 in 400 x 300 at zoom 1",
         [](auto& t, TestView& v) {
             // The range is half of what overhangs the view, the same to both sides: (1000 - 400)
             // / 2 = 300 and (800 - 300) / 2 = 250.
             t.Show(400, 300, 1000, 800, 1.0);
             EXPECT_EQ(v.ScrollXMaximum(), 300);
             EXPECT_EQ(v.ScrollYMaximum(), 250);
             EXPECT_EQ(v.ScrollXMinimum(), -300);
             EXPECT_EQ(v.ScrollYMinimum(), -250);
         }},
        {"range at zoom 0.5 and 0.3",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 0.5);
             EXPECT_EQ(v.ScrollXMaximum(), 50);
             EXPECT_EQ(v.ScrollYMaximum(), 50);
             // At 0.3 the picture is 300 x 240 points and fits the view both ways, so the range is
             // 0 and not negative.
             v.SetResizeScale(0.3);
             EXPECT_EQ(v.ScrollXMaximum(), 0);
             EXPECT_EQ(v.ScrollYMaximum(), 0);
         }},
        {"a picture one point wider than the view cannot scroll",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 401, 300);
             // Half of the single overhanging point, (401 - 400) / 2, truncates to 0. The setter
             // then clamps 5 to 0, which is no change and raises no event.
             EXPECT_EQ(v.ScrollXMaximum(), 0);
             v.SetScrollX(5);
             EXPECT_EQ(v.ScrollX(), 0);
             EXPECT_EQ(t.scrollChanged, 0);
         }},
        {"without a picture: range 0, empty areas, conversions answer their argument",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 0, 0);
             EXPECT_EQ(v.ScrollXMaximum(), 0);
             EXPECT_EQ(v.ImageArea(), sRect{});
             EXPECT_EQ(v.ImageSourceArea(), sRect{});
             EXPECT_EQ(v.ImageSourceRect(), sRect{});
             EXPECT_EQ(v.ToSourceRect({7, 8, 9, 10}), (sRect{7, 8, 9, 10}));
             EXPECT_EQ(v.ToViewRect({7, 8, 9, 10}), (sRect{7, 8, 9, 10}));
             ASSERT_EQ(v.BackgroundArea().size(), 1u);
             EXPECT_EQ(v.BackgroundArea()[0], (sRect{0, 0, 400, 300}));
             EXPECT_EQ(v.SelectionImage(), nullptr);
         }},
        {"a picture 1 pixel wide or high keeps a point of each side at the zoom that fits",
         [](auto& t, TestView& v) {
             t.Show(600, 422, 1, 5000);
             v.SetScalAuto(1);
             // The height decides the fit: 422 / 5000 = 0.0844. The width of 1 pixel would come to
             // 0.0844 points and vanish, so it is held at 1 point, placed at (600 - 1) / 2 = 299
             // after truncation.
             EXPECT_NEAR(v.ResizeScale(), 422.0 / 5000, 1e-9);
             EXPECT_EQ(v.ImageArea().x, 299);
             EXPECT_EQ(v.ImageArea().w, 1);
             // One point of slack, because 5000 times the rounded quotient may fall just under 422
             // and truncate to 421.
             EXPECT_GE(v.ImageArea().h, 421);
             // No background piece may cover column 299, or it would paint over the one column the
             // picture has.
             for (const sRect& r : v.BackgroundArea()) EXPECT_FALSE(r.x <= 299 && 299 < r.x + r.w) << r.x << "+" << r.w;
             t.Show(600, 422, 5000, 1);
             v.SetScalAuto(1);
             EXPECT_EQ(v.ImageArea().y, 210);
             EXPECT_EQ(v.ImageArea().h, 1);
         }},
        {"a zero-sized picture counts as none",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 0, 0);
             // Here a picture object exists but its image is null. Fitting it would divide by a
             // side of 0, so the view has to look at the size as well as at the pointer.
             v.SetImage(std::make_shared<PictureObject>(QImage(), 72, 72, 32, false));
             v.SetScalAuto(1);
             EXPECT_EQ(v.ResizeScale(), 1.0);
             EXPECT_EQ(t.scaleChanged, 0);
             EXPECT_EQ(v.ImageArea(), sRect{});
             EXPECT_EQ(v.BackgroundArea().size(), 1u);
             EXPECT_EQ(v.ResizedImage(), nullptr);
             v.SelectAll();
             EXPECT_EQ(t.selChanged, 0);
             EXPECT_EQ(v.DisplayImage(), nullptr);
         }},
        {"zoom 1 -> 2 carries ScrollX 100 to 200",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 1.0);
             v.SetScrollX(100);
             t.ResetCounts();
             v.SetResizeScale(2);
             // The offset is scaled by new zoom over old, 100 * 2 / 1 = 200, which keeps the same
             // picture point in the middle of the view. Listeners hear ScaleChanged only, although
             // ScrollX has changed too.
             EXPECT_EQ(v.ScrollX(), 200);
             EXPECT_EQ(v.ScrollXMaximum(), 800);
             EXPECT_EQ(t.scaleChanged, 1);
             EXPECT_EQ(t.scrollChanged, 0);
         }},
        {"zoom 2 -> 0.25 carries ScrollX 800 to 100, clamped to 0",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 2.0);
             v.SetScrollX(800);
             t.ResetCounts();
             v.SetResizeScale(0.25);
             // 800 * 0.25 / 2 = 100, but the picture is now 250 points wide in a view of 400, so
             // the range is 0 and the carried offset is clamped to it.
             EXPECT_EQ(v.ScrollX(), 0);
             EXPECT_EQ(t.scaleChanged, 1);
             EXPECT_EQ(t.scrollChanged, 0);
         }},
        {"refused zooms: 0, -1, the current one, NaN and infinities",
         [nan, inf](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 1.5);
             v.SetScrollX(100);
             t.ResetCounts();
             // NaN makes every ordered comparison false, so a plain test for zoom <= 0 would let
             // it through. The current zoom 1.5 is in the list because setting it again must not
             // raise an event either.
             for (double z : {0.0, -1.0, 1.5, nan, inf, -inf, -0.0}) v.SetResizeScale(z);
             EXPECT_EQ(v.ResizeScale(), 1.5);
             EXPECT_EQ(v.ScrollX(), 100);
             EXPECT_EQ(t.scaleChanged, 0);
             EXPECT_EQ(t.scrollChanged, 0);
         }},
        {"scroll setters clamp and tell a change once",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 1.0);
             v.SetScrollX(1000);
             v.SetScrollY(-1000);
             EXPECT_EQ(v.ScrollX(), 300);
             EXPECT_EQ(v.ScrollY(), -250);
             EXPECT_EQ(t.scrollChanged, 2);
             // Both values equal the clamped ones already held, so the count stays at 2.
             v.SetScrollXY(300, -250);
             EXPECT_EQ(t.scrollChanged, 2);
             v.SetScrollXY(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
             EXPECT_EQ(v.ScrollX(), -300);
             EXPECT_EQ(v.ScrollY(), 250);
             // Both offsets changed in this call, yet it raises a single event, unlike the two
             // separate setters above.
             EXPECT_EQ(t.scrollChanged, 3);
         }},
        {"conversions at zoom 2",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 2.0);
             // The picture is 2000 x 1600 points with its corner at ((400 - 2000) / 2, (300 -
             // 1600) / 2) = (-800, -650). The view's origin therefore shows source pixel (800 / 2,
             // 650 / 2) = (400, 325).
             EXPECT_EQ(v.ToSourceRect({0, 0, 0, 0}), (sRect{400, 325, 0, 0}));
             EXPECT_EQ(v.ToViewRect({400, 325, 10, 10}), (sRect{0, 0, 20, 20}));
         }},
        {"-0.5 truncates to 0: points 99 and 100 are both column 0",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 100, 100, 2.0);
             // The picture's left edge is at point 100. Point 99 gives (99 - 100) / 2 = -0.5,
             // which truncates to 0, while point 97 gives -1.5 and so -1. Rounding down instead
             // would put 99 in column -1.
             EXPECT_EQ(v.ToSourceRect({99, 0, 0, 0}).x, 0);
             EXPECT_EQ(v.ToSourceRect({100, 0, 0, 0}).x, 0);
             EXPECT_EQ(v.ToSourceRect({97, 0, 0, 0}).x, -1);
         }},
        {"SetScalAuto(1) shrinks 4000 x 3000 to 0.3, centred",
         [](auto& t, TestView& v) {
             t.Show(1200, 900, 4000, 3000, 1.0);
             v.SetScrollXY(100, 100);
             t.ResetCounts();
             v.SetScalAuto(1);
             EXPECT_DOUBLE_EQ(v.ResizeScale(), 0.3);
             EXPECT_EQ(v.ScrollX(), 0);
             EXPECT_EQ(v.ScrollY(), 0);
             EXPECT_EQ(t.scaleChanged, 1);
             EXPECT_EQ(v.ImageArea(), (sRect{0, 0, 1200, 900}));
             EXPECT_EQ(v.ImageSourceArea(), (sRect{0, 0, 4000, 3000}));
         }},
        {"SetScalAuto(1) never enlarges; it drops the copy though the zoom stays",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 100, 100, 1.0);
             // The copy must exist beforehand, or the null expected at the end of this row would
             // prove nothing.
             ASSERT_NE(v.ResizedImage(), nullptr);
             v.SetScalAuto(1);
             EXPECT_EQ(v.ResizeScale(), 1.0);
             EXPECT_EQ(t.scaleChanged, 0);
             EXPECT_EQ(v.ImageArea(), (sRect{150, 100, 100, 100}));
             EXPECT_EQ(v.ResizedImage(), nullptr);
         }},
        {"a view grown while ScrollX stayed 25 draws the same part it takes",
         [](auto& t, TestView& v) {
             t.Show(40, 100, 100, 100, 1.0);
             v.SetScrollX(25);
             v.resize(80, 100);
             // In the 40 point view the range was (100 - 40) / 2 = 30. At 80 points it is 10, but
             // a resize does not clamp the stored offset again.
             EXPECT_EQ(v.ScrollX(), 25);
             // The left edge lies at (80 - 100) / 2 - 25 = -35, which hides 35 columns and leaves
             // 65 to draw. Area and source area must agree on this, or the picture would be
             // stretched.
             EXPECT_EQ(v.ImageArea(), (sRect{0, 0, 65, 100}));
             EXPECT_EQ(v.ImageSourceArea(), (sRect{35, 0, 65, 100}));
         }},
        {"background: empty when covered, four pieces around a small picture",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 1.0);
             EXPECT_TRUE(v.BackgroundArea().empty());
             v.SetResizeScale(0.1);
             const auto pieces = v.BackgroundArea();
             ASSERT_EQ(pieces.size(), 4u);
             int64_t area = 0;
             for (const sRect& r : pieces) area += r.w * r.h;
             // The sum exposes a gap or an overlap among the pieces: 120000 - 8000 = 112000.
             EXPECT_EQ(area, 400 * 300 - 100 * 80);
             // The picture is 100 x 80 at (150, 110). The first piece lies left of it and reaches
             // from the picture's top down to the bottom of the view.
             EXPECT_EQ(pieces[0], (sRect{0, 110, 150, 190}));
         }},
        {"SelectAll without a picture does nothing; SelectNone still tells",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 0, 0);
             v.SelectRect({1, 2, 3, 4});
             t.ResetCounts();
             v.SelectAll();
             EXPECT_EQ(v.Selection(), (sRect{1, 2, 3, 4}));
             EXPECT_EQ(t.selChanged, 0);
             v.SelectNone();
             EXPECT_EQ(v.Selection(), sRect{});
             EXPECT_EQ(t.selChanged, 1);
         }},
        {"SelectAll with a picture, SelectRect stored unchanged",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800);
             v.SelectAll();
             EXPECT_EQ(v.Selection(), (sRect{0, 0, 1000, 800}));
             v.SelectRect({-5, -5, 20, 20});
             EXPECT_EQ(v.Selection(), (sRect{-5, -5, 20, 20}));
             EXPECT_EQ(t.selChanged, 2);
         }},
        {"SelectionImage holds the selected pixels; none for width 0",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 0, 0);
             Picture p = OpaquePicture(100, 100, Qt::white);
             p->Image().setPixelColor(10, 20, QColor(10, 20, 30));
             p->Image().setPixelColor(39, 59, QColor(40, 50, 60));
             v.SetImage(p);
             v.SelectRect({10, 20, 30, 40});
             const Picture out = v.SelectionImage();
             ASSERT_NE(out, nullptr);
             EXPECT_EQ(out->Image().size(), QSize(30, 40));
             EXPECT_EQ(out->Image().pixelColor(0, 0), QColor(10, 20, 30));
             // The marked pixels are the first and the last of the selection, (10 + 30 - 1, 20 +
             // 40 - 1) = (39, 59), so a copy shifted by one pixel fails at one of them.
             EXPECT_EQ(out->Image().pixelColor(29, 39), QColor(40, 50, 60));
             EXPECT_EQ(out->HorizontalResolution(), 72.0);
             v.SelectRect({10, 20, 0, 40});
             EXPECT_EQ(v.SelectionImage(), nullptr);
         }},
        {"guide switch: off clears both guides, on leaves them",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800);
             v.GuideX = 5;
             v.GuideY = 6;
             v.SetShowGuideAlways(true);
             EXPECT_EQ(v.GuideX, 5);
             v.SetShowGuideAlways(false);
             EXPECT_EQ(v.GuideX, -1);
             EXPECT_EQ(v.GuideY, -1);
         }},
        {"SelSizeArea for the view rectangle (100, 100, 200, 50); none without selection",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 400, 300);
             EXPECT_EQ(v.SelSizeArea(true), sRect{});
             v.SelectRect({100, 100, 200, 50});
             // Labels are 60 x 20 and stand 5 points off the selection. The width label is centred
             // above it, x = 100 + 100 - 30 and y = 100 - 5 - 20; the height label is centred to
             // its left, x = 100 - 5 - 60 and y = 100 + 25 - 10.
             EXPECT_EQ(v.SelSizeArea(true), (sRect{170, 75, 60, 20}));
             EXPECT_EQ(v.SelSizeArea(false), (sRect{35, 115, 60, 20}));
         }},
        {"setting a picture keeps zoom, offsets, selection and guides",
         [](auto& t, TestView& v) {
             t.Show(400, 300, 1000, 800, 2.0);
             v.SetScrollXY(10, 20);
             v.SelectRect({1, 2, 3, 4});
             v.GuideX = 7;
             v.SetImage(OpaquePicture(10, 10, kPictureGrey));
             EXPECT_EQ(v.ResizeScale(), 2.0);
             // The new picture is 20 points wide at zoom 2 and has a scroll range of 0, so the
             // offset 10 is now outside it. Setting a picture does not clamp.
             EXPECT_EQ(v.ScrollX(), 10);
             EXPECT_EQ(v.ScrollY(), 20);
             EXPECT_EQ(v.Selection(), (sRect{1, 2, 3, 4}));
             EXPECT_EQ(v.GuideX, 7);
         }},
        {"actual scale is the zoom times the backing scale factor",
         [](auto& t, TestView& v) {
             t.ratio = 2.0;
             t.Show(400, 300, 100, 100, 0.75);
             EXPECT_DOUBLE_EQ(v.ResizeActualScale(), 1.5);
             t.ratio = std::numeric_limits<double>::quiet_NaN();
             // A scale factor that is not a number counts as 1.
             EXPECT_DOUBLE_EQ(v.ResizeActualScale(), 0.75);
         }},
    };
    // Show leaves the old picture in place when w is 0, and it never resets offsets or selection,
    // so rows without a picture rely on the new view. The scale factor belongs to the fixture and
    // survives Fresh, hence its own reset.
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.label);
        ratio = 1.0;
        Fresh();
        c.run(*this, *view);
    }
}

// Zooms far beyond any use, offsets and selections at the ends of the
// integer range: every conversion saturates and nothing is undefined (the
// sanitizer build runs this).
TEST_F(ImgViewModelTest, ExtremeZoomsSaturate) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    Show(400, 300, 1000, 800, 1.0);
    // These zooms are all positive and finite, so the setter's refusals do not apply and the
    // arithmetic itself must cope with them.
    for (double z : {1e300, std::numeric_limits<double>::max(), 1e-300, std::numeric_limits<double>::denorm_min(),
                     1e18, 1e-18, 3.0}) {
        SCOPED_TRACE(z);
        view->SetResizeScale(z);
        view->SetScrollXY(kMax, kMin);
        EXPECT_GE(view->ScrollXMaximum(), 0);
        EXPECT_LE(view->ScrollXMaximum(), ImgView::kCoordLimit);
        view->SelectRect({kMin, kMax, kMax, kMin});
        for (const sRect& r : {view->ImageArea(), view->ImageSourceArea(), view->ToViewRect(view->Selection()),
                               view->ToSourceRect({kMax, kMin, kMax, kMax}), view->SelSizeArea(true),
                               view->SelSizeArea(false)}) {
            EXPECT_LE(std::abs(r.x), ImgView::kCoordLimit);
            EXPECT_LE(std::abs(r.w), ImgView::kCoordLimit);
        }
        // The pointer position is subject to the same limits as the offsets and rectangles.
        view->UpdateGrid(kMax / 2, kMin / 2);
        view->GuideX = kMax;
        view->GuideY = kMax;
        // Painting and the mouse at these values.
        (void)view->grab();
        Press(200, 150);
        Drag(-5000, 9000);
        Release(10, 10);
        Move(3, 3);
        view->SelectRect({0, 0, kMax, kMax});
        // This second drag starts with a selection that reaches far beyond the picture on the
        // right and below.
        Press(200, 150);
        Drag(300, 200);
        Release(300, 200);
        // Without a selection and with both guides at -1, which means no guide, the next zoom
        // starts clean.
        view->SelectNone();
        view->GuideX = view->GuideY = -1;
    }
    // Back at a sane zoom from a huge one: offsets are inside the range again.
    view->SetResizeScale(1.0);
    // The step taken here is from 3.0, the loop's last zoom, to 1.0, where ScrollX may be at most
    // 300 and ScrollY at least -250.
    EXPECT_LE(view->ScrollX(), view->ScrollXMaximum());
    EXPECT_GE(view->ScrollY(), view->ScrollYMinimum());
}

// C++ leaves the conversion of a double to an integer undefined when the value does not fit or is
// NaN. Trunc therefore has to give a defined answer itself: the limit with the value's sign, or 0
// for NaN.
TEST(ImgViewGeometry, TruncationTowardZeroSaturates) {
    const struct {
        double in;
        int64_t out;
    } rows[] = {{2.7, 2},
                {-0.5, 0},
                {-1.5, -1},
                {std::nan(""), 0},
                {1e300, ImgView::kCoordLimit},
                {-1e300, -ImgView::kCoordLimit},
                {std::numeric_limits<double>::infinity(), ImgView::kCoordLimit}};
    for (const auto& r : rows) EXPECT_EQ(ImgView::Trunc(r.in), r.out) << r.in;
}

// The rectangle's edges are at x 100 and 150 and at y 100 and 140. A distance of 3 still hits on
// either side, 4 does not; (152, 139) is 2 from the right edge and 1 from the bottom one, which
// makes it a corner.
TEST(ImgViewGeometry, EdgeHitsCountExactlyThreePoints) {
    const sRect v{100, 100, 50, 40};
    EXPECT_TRUE(ImgView::HitEdges(v, 97, 120).left);
    EXPECT_TRUE(ImgView::HitEdges(v, 103, 120).left);
    EXPECT_FALSE(ImgView::HitEdges(v, 104, 120).Any());
    const ImgView::EdgeHits corner = ImgView::HitEdges(v, 152, 139);
    EXPECT_TRUE(corner.right && corner.bottom && !corner.left && !corner.top);
    // A rectangle without width has no edges to hit, even for a point lying right on it.
    EXPECT_FALSE(ImgView::HitEdges({100, 100, 0, 40}, 100, 120).Any());
    // Here x + w would overflow, and so would the distance from -5 to x, so the hit test may not
    // compute either in plain integer arithmetic.
    EXPECT_FALSE(ImgView::HitEdges({std::numeric_limits<int64_t>::max(), 0, 10, 10}, -5, 50).Any());
}

} // namespace
} // namespace kavio::test
