// The file cell: sizes, areas and hit tests, the drawing of picture, frame,
// name and label, and the cached cell picture.
#include "CellFixture.h"
#include "support/MainThreadFsCalls.h"

#include "platform/files/BasicFileInfo.h"
#include "core/util/MacSysInfoMng.h"
#include "runtime/PlainText.h"

#include <thread>

namespace kavio {
namespace {

using test::At;
using test::CellFixture;

// Checks the file cell first by its numbers and then by pixels: a cell gets a picture size, is
// asked for sizes and areas or drawn on a white canvas, and chosen points are compared with the
// colours of the test theme. The size queries do more than answer, since they also store the
// name's position, which areas and hit tests then read. Drawing leaves the drawn width and height
// in the cell, so AreasOf is called after Draw, and its coordinates count from the cell's corner.
// The last tests take the cached picture, the factory and the disk calls of a drawing.
TEST_F(CellFixture, SizesFollowThePictureSizeAndSetThePosition) {
    // The layout changes between 48 and 49. Beside the picture the height is the side plus 6 (48 +
    // 6 = 54); below it, the name adds the text size, so 49 gives 49 + 14 = 63 wide and 49 + 13 +
    // 12 = 74 high. A view type that is not known answers 0 for both.
    struct Row {
        const char* label;
        int64_t viewType, imgSize, minWidth, minHeight, position;
    } rows[] = {
        {"48: name beside", 0, 48, 154, 54, 1},
        {"49: name below", 0, 49, 63, 62 + 12, 0},
        {"100: name below", 0, 100, 114, 113 + 12, 0},
        {"picture alone", 1, 100, 114, 106, 0},
        {"unknown view type", 7, 100, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        KavioFileView cell;
        cell.ViewType = row.viewType;
        cell.SetImgSize(int(row.imgSize));
        EXPECT_EQ(cell.MinWidth(), row.minWidth);
        EXPECT_EQ(cell.MinHeight(), row.minHeight);
        // Read last, because the size queries before it are what set the position.
        EXPECT_EQ(cell.Position(), row.position);
    }
}

// The largest picture is the smaller of two limits. At 200 x 130 the width would allow 200 - 14 =
// 186 but the height only 130 - 11 - 12 = 107; at a width of 100 the width decides with 86. Both
// results are sizes that would put the name below, yet the stored position must stay 1: asking
// what would fit is not a layout.
TEST_F(CellFixture, MaxImgSizeFitsTheCellAndLeavesThePositionAlone) {
    KavioFileView cell;
    cell.SetImgSize(40);
    cell.MinWidth(); // position 1
    cell.Width = 200;
    cell.Height = 130;
    EXPECT_EQ(cell.MaxImgSize(), 130 - 11 - 12);
    cell.Width = 100;
    EXPECT_EQ(cell.MaxImgSize(), 86);
    EXPECT_EQ(cell.Position(), 1);
    cell.ViewType = 1;
    EXPECT_EQ(cell.MaxImgSize(), 100 - 14);
}

TEST_F(CellFixture, AreasBelowAndBesideThePicture) {
    KavioFileView cell;
    cell.Width = 154;
    cell.Height = 125;
    cell.SetImgSize(100);
    // Called for its side effect: it stores the position that GetAreas reads, here the name below
    // the picture.
    cell.MinWidth();
    const QFont font = StyleSnapshot::Take(QStringLiteral("app.folderView.panel")).textFont;
    const QFontMetricsF m(font);
    const int64_t th = int64_t(m.height());
    KavioFileView::Areas a = cell.GetAreas(font, QStringLiteral("x"));
    // The picture is centred across the cell: (154 - 100) / 2 = 27.
    EXPECT_EQ(a.ix, 27);
    // What the picture and one text line of height + 2 leave free is halved and cut to a whole
    // number, so the order of the casts matters for odd remainders.
    EXPECT_EQ(a.iy, int64_t((125 - 100 - int64_t(m.height() + 2)) * 0.5));
    EXPECT_EQ(a.th, th);
    EXPECT_EQ(a.tw, int64_t(m.horizontalAdvance(QStringLiteral("x"))));
    EXPECT_EQ(a.ty, int64_t((125 - 100 - th) * 0.5 + 102));
    // A long name is held to the cell's width less its height and 2.
    a = cell.GetAreas(font, QString(200, QLatin1Char('W')));
    EXPECT_EQ(a.tw, 154 - 2 - th);
    EXPECT_EQ(a.tx, int64_t((154 - a.tw) * 0.5));

    cell.SetImgSize(40);
    // Without this query the cell would still lay out the 40 point picture with its name below.
    cell.MinHeight();
    a = cell.GetAreas(font, QString(200, QLatin1Char('W')));
    EXPECT_EQ(a.ix, 5);
    EXPECT_EQ(a.iy, int64_t((125 - 40) * 0.5));
    // Beside the picture the text height includes the 2 extra points that it leaves out below. The
    // name then runs from 40 + th + 2 to 154 - th, which keeps one text height free at the right
    // edge; that is why tw subtracts th twice.
    EXPECT_EQ(a.th, int64_t(m.height() + 2));
    EXPECT_EQ(a.tx, 40 + a.th + 2);
    EXPECT_EQ(a.tw, 154 - 40 - 2 - 2 * a.th);
}

// Selecting and name editing are separate answers: a point on the picture selects but does not
// edit the name. Both depend on the stored position and on the current picture size, so the two
// can be out of step until a size is asked for.
TEST_F(CellFixture, HitTestsUseThePositionOfTheLastSizeQuery) {
    KavioFileView cell;
    cell.Width = 154;
    cell.Height = 114;
    cell.SetImgSize(100);
    cell.MinWidth(); // name below
    // The picture area is (27, iy) to (127, iy + 100); the name area of 25
    // spaces is centred under it.
    EXPECT_TRUE(cell.IsPointSelectable(27, 20));
    // The right edge counts as inside: 27 + 100 = 127.
    EXPECT_TRUE(cell.IsPointSelectable(127, 20));
    EXPECT_FALSE(cell.IsPointSelectable(26, 20));
    EXPECT_FALSE(cell.IsPointNameEdit(77, 20));

    // The picture size changes, but nobody asked for the size yet: the
    // layout with the name below still answers.
    cell.SetImgSize(40);
    // With the name still below, the 40 point picture is centred at (154 - 40) / 2 = 57, so x = 10
    // misses it and x = 57 is its left edge. Once the name is beside, the picture starts at 5 and
    // spans 37 to 77 downwards, (114 - 40) / 2 = 37, so (10, 57) hits.
    EXPECT_FALSE(cell.IsPointSelectable(10, 57));
    EXPECT_TRUE(cell.IsPointSelectable(57, 40));
    cell.MinHeight(); // name beside
    EXPECT_TRUE(cell.IsPointSelectable(10, 57));
    EXPECT_FALSE(cell.IsPointNameEdit(10, 57));
    // The name area beside the picture starts after it.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&scratch);
    // The expected name area is measured with a painter's default font at 12 pixels and a run of
    // 22 spaces, not with the file's own name: hit tests are given no file. Another font or count
    // here would move the corners probed below.
    QFont font = p.font();
    font.setPixelSize(12);
    const KavioFileView::Areas a = cell.GetAreas(font, QString(22, QLatin1Char(' ')));
    EXPECT_TRUE(cell.IsPointNameEdit(a.tx, a.ty));
    // The far corner belongs to the name area too, as with the picture.
    EXPECT_TRUE(cell.IsPointNameEdit(a.tx + a.tw, a.ty + a.th));
    EXPECT_FALSE(cell.IsPointNameEdit(a.tx - 1, a.ty));
}

TEST_F(CellFixture, PictureSidesAtTheTargetResolution) {
    // The loaded preview is used when it has at least the pixel side:
    // trunc(resolution / 72 x ImgSize + 0.5).
    struct Row {
        const char* label;
        int resolution, imgSize, previewSide;
        bool usesPreview;
    } rows[] = {
        {"144 dpi, 100 points: 200 px", 144, 100, 200, true},
        {"144 dpi, 100 points: 199 px is too small", 144, 100, 199, false},
        {"72 dpi, 37 points: 37 px", 72, 37, 37, true},
        {"72 dpi, 37 points: 36 px is too small", 72, 37, 36, false},
    };
    // At 144 dpi the side is trunc(2 x 100 + 0.5) = 200 pixels, so a preview of 199 is refused
    // although it has more pixels than the 100 points drawn on this canvas.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto file = File();
        file->preview = test::SolidPicture(row.previewSide, row.previewSide, Qt::red);
        KavioFileView cell;
        cell.SetImgSize(row.imgSize);
        const QImage canvas = Draw(cell, *file, row.imgSize + 14, row.imgSize + 30, false, 0, 0, row.resolution);
        const KavioFileView::Areas a = AreasOf(cell, file->name);
        const QColor middle = At(canvas, a.ix + row.imgSize / 2, a.iy + row.imgSize / 2);
        EXPECT_EQ(middle == QColor(Qt::red), row.usesPreview) << middle.name().toStdString();
        // Without loadNow a preview that is too small leads to the placeholder and never to making
        // a new one during the drawing.
        EXPECT_TRUE(file->madeNow.empty());
    }
    // loadNow makes the preview at once at that side.
    auto file = File();
    file->madeNowPicture = test::SolidPicture(200, 200, Qt::red);
    KavioFileView cell;
    cell.SetImgSize(100);
    Draw(cell, *file, 114, 130, true, 0, 0, 144);
    // One request, at the pixel side of 200 and not at the 100 points of the cell.
    EXPECT_EQ(file->madeNow, std::vector<int>{200});
}

TEST_F(CellFixture, AWidePictureIsFittedIntoTheSquareInsideTheFrame) {
    auto file = File();
    file->preview = test::SolidPicture(200, 100, Qt::red);
    KavioFileView cell;
    cell.SetImgSize(100);
    const QImage canvas = Draw(cell, *file, 114, 130, false, 10, 20);
    KavioFileView::Areas a = AreasOf(cell, file->name);
    // The areas know nothing of where the cell is drawn, so the corner (10, 20) is added by hand.
    const int64_t ix = a.ix + 10, iy = a.iy + 20;
    // 100 x 50 at (ix + 1, iy + 26).
    EXPECT_EQ(At(canvas, ix + 1, iy + 26), QColor(Qt::red));
    // The outline takes the pixel at ix, so the picture's square runs from ix + 1 to ix + 100. The
    // fitted 50 rows leave 25 above, which puts the first at iy + 1 + 25 = iy + 26 and the last at
    // iy + 75. The probes one row outside catch a picture that is stretched or shifted by a pixel.
    EXPECT_EQ(At(canvas, ix + 100, iy + 75), QColor(Qt::red));
    EXPECT_NE(At(canvas, ix + 50, iy + 25), QColor(Qt::red));
    EXPECT_NE(At(canvas, ix + 50, iy + 76), QColor(Qt::red));
    // A tall one stands centred.
    file->preview = test::SolidPicture(100, 200, Qt::red);
    const QImage tall = Draw(cell, *file, 114, 130);
    a = AreasOf(cell, file->name);
    EXPECT_EQ(At(tall, a.ix + 26, a.iy + 1), QColor(Qt::red));
    EXPECT_EQ(At(tall, a.ix + 75, a.iy + 100), QColor(Qt::red));
    EXPECT_NE(At(tall, a.ix + 25, a.iy + 50), QColor(Qt::red));
    EXPECT_NE(At(tall, a.ix + 76, a.iy + 50), QColor(Qt::red));
}

TEST_F(CellFixture, TheOutlineFollowsSelectionAndFrame) {
    struct Row {
        const char* label;
        bool framed, selected;
        QColor corner; // invalid: neither outline colour
    } rows[] = {
        {"unselected, plain", false, false, test::kLine},
        {"selected, plain", false, true, test::kSelect},
        {"unselected, framed: no outline", true, false, QColor()},
        {"selected, framed: outline over the frame", true, true, test::kSelect},
    };
    // The plain rows have to come first: FramedTheme replaces the loaded style and nothing in the
    // loop goes back to the plain one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        if (row.framed) FramedTheme();
        auto file = File();
        file->preview = test::SolidPicture(100, 100, Qt::white);
        file->SetSelect(row.selected);
        KavioFileView cell;
        cell.SetImgSize(100);
        const QImage canvas = Draw(cell, *file, 114, 130);
        const KavioFileView::Areas a = AreasOf(cell, file->name);
        // The outline encloses the 100 pixel picture, so its far corner is at 101. Two corners and
        // a point on the left side are enough to tell an outline from a stray pixel.
        for (const auto& [x, y] : {std::pair{a.ix, a.iy}, {a.ix + 101, a.iy + 101}, {a.ix, a.iy + 50}}) {
            const QColor c = At(canvas, x, y);
            if (row.corner.isValid()) {
                EXPECT_EQ(c, row.corner) << x << "," << y;
            } else {
                // Without an outline the frame's own pixels show here, so only the two outline
                // colours are ruled out.
                EXPECT_NE(c, test::kLine);
                EXPECT_NE(c, test::kSelect);
            }
        }
        if (row.framed) {
            EXPECT_EQ(At(canvas, a.ix + 50, a.iy + 50), QColor(Qt::white)); // through the frame
        }
    }
}

TEST_F(CellFixture, AnotherThemesFrameShowsAtTheNextDraw) {
    // The frame is scaled once per size and kept: a theme change with the
    // cell's size unchanged still draws the new theme's frame.
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::white);
    KavioFileView cell;
    cell.SetImgSize(100);
    // A border of 10 in 50 is a fifth of the frame, about 20 pixels at this size, so x = 5 lies on
    // the frame and the centre lies in its window.
    FramedTheme("Grey", QColor(128, 128, 128), 10);
    const QImage grey = Draw(cell, *file, 114, 130);
    const KavioFileView::Areas a = AreasOf(cell, file->name);
    EXPECT_EQ(At(grey, a.ix + 5, a.iy + 50), QColor(128, 128, 128));
    EXPECT_EQ(At(grey, a.ix + 50, a.iy + 50), QColor(Qt::white));
    FramedTheme("Teal", QColor(0, 128, 128), 10);
    // The same cell at the same size, so only the theme can tell the kept frame from the one
    // needed now.
    EXPECT_EQ(At(Draw(cell, *file, 114, 130), a.ix + 5, a.iy + 50), QColor(0, 128, 128));
    // The first theme again: its frame, not the one kept from before.
    Theme("Grey", {"app.folderView.panel.*iconTemplate=[T]"});
    // The style is loaded again while its picture files stay as written, which brings back the
    // same frame by way of a theme change.
    EXPECT_EQ(At(Draw(cell, *file, 114, 130), a.ix + 5, a.iy + 50), QColor(128, 128, 128));
}

TEST_F(CellFixture, TheNameSitsOnACapsuleOnlyWhenItHasRoom) {
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::white);
    KavioFileView cell;
    cell.SetImgSize(100);
    file->name = QStringLiteral("WWWW");
    QImage canvas = Draw(cell, *file, 114, 130);
    KavioFileView::Areas a = AreasOf(cell, file->name);
    // The capsule reaches 6 points beyond the name on either side.
    EXPECT_EQ(At(canvas, a.tx - 3, a.ty + a.th / 2), test::kFill);
    EXPECT_EQ(At(canvas, a.tx + a.tw + 3, a.ty + a.th / 2), test::kFill);
    // 8 points out is past the capsule's 6, so the canvas shows; the probes at 3 points lie
    // between the name and the capsule's end and so meet no text.
    EXPECT_EQ(At(canvas, a.tx - 8, a.ty + a.th / 2), QColor(Qt::white));
    // Selected: a text-coloured capsule.
    file->SetSelect(true);
    canvas = Draw(cell, *file, 114, 130);
    // Selection swaps the fill for the theme's text colour, which is black here. The areas are
    // still valid because the name did not change.
    EXPECT_EQ(At(canvas, a.tx - 3, a.ty + a.th / 2), QColor(Qt::black));

    // An empty name leaves a name area 0 points wide: no capsule, no text.
    file->SetSelect(false);
    file->name.clear();
    canvas = Draw(cell, *file, 114, 130);
    a = AreasOf(cell, QString());
    // The whole row at the name's middle height is searched, since there is no name area whose
    // ends could be probed.
    for (int64_t x = 0; x < 114; ++x) ASSERT_EQ(At(canvas, x, a.ty + a.th / 2), QColor(Qt::white)) << x;
}

TEST_F(CellFixture, ALongNameStaysWithinItsArea) {
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::white);
    file->name = QString(60, QLatin1Char('W')) + QStringLiteral(".jpg");
    KavioFileView cell;
    cell.SetImgSize(100);
    const QImage canvas = Draw(cell, *file, 114, 130);
    const KavioFileView::Areas a = AreasOf(cell, file->name);
    EXPECT_EQ(a.tw, 114 - 2 - a.th);
    // Ink only between the capsule's ends, and some at both ends of the
    // shortened name (its beginning and its end stay).
    int first = -1, last = -1;
    for (int64_t x = 0; x < 114; ++x) {
        for (int64_t y = a.ty; y < a.ty + a.th; ++y) {
            // Only dark text passes: the capsule's fill is nearly white, with a lightness of 238.
            // As x rises in the outer loop, the first hit is the leftmost ink and the last hit the
            // rightmost.
            if (At(canvas, x, y).lightness() < 100) {
                if (first < 0) first = int(x);
                last = int(x);
            }
        }
    }
    ASSERT_GE(first, 0);
    EXPECT_GE(first, a.tx);
    EXPECT_LE(last, a.tx + a.tw);
    // Ink within 12 points of either end shows that the name was shortened in the middle; cutting
    // off its tail or centring a short rest would leave one of the ends bare.
    EXPECT_LT(first, a.tx + 12);
    EXPECT_GT(last, a.tx + a.tw - 12);
}

// "two<LF>lines.png" is another file than "twolines.png": its cell shows
// the break as a mark, within the name's area.
TEST_F(CellFixture, ANameWithALineBreakShowsTheBreak) {
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::white);
    KavioFileView cell;
    cell.SetImgSize(100);
    file->name = QStringLiteral("twolines.png");
    const QImage joined = Draw(cell, *file, 114, 130);
    file->name = QStringLiteral("two\nlines.png");
    const QImage broken = Draw(cell, *file, 114, 130);
    EXPECT_NE(broken, joined);
    // The mark takes room of its own, so the measured name must be wider than the joined one. The
    // name goes through OneLine first because the area has to be that of the text as shown.
    EXPECT_GT(AreasOf(cell, PlainText::OneLine(file->name)).tw, AreasOf(cell, QStringLiteral("twolines.png")).tw);
}

TEST_F(CellFixture, TheLabelPatchLiesOverThePictureCorner) {
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::white);
    KavioFileView cell;
    cell.SetImgSize(100);
    QImage canvas = Draw(cell, *file, 114, 130);
    KavioFileView::Areas a = AreasOf(cell, file->name);
    EXPECT_EQ(At(canvas, a.ix + 10, a.iy + 5), QColor(Qt::white)); // label 0: nothing

    // The label is written as a file attribute, which some file systems refuse; the part about an
    // unlabelled file has already been checked by then.
    if (!BasicFileInfo::FInfo_SetFileLabel(file->GetFolderItem(), 6)) GTEST_SKIP() << "no user attributes here";
    canvas = Draw(cell, *file, 114, 130);
    const QColor red = MacSysInfoMng::MacSys_GetLabelColorAtIndex(6).ToQColor();
    EXPECT_EQ(At(canvas, a.ix + 1, a.iy + 1), red);
    // The patch is 32 x 12 pixels and starts inside the outline: columns ix + 1 to ix + 32, rows
    // iy + 1 to iy + 12. The next two probes are one pixel past its right and bottom edges.
    EXPECT_EQ(At(canvas, a.ix + 32, a.iy + 12), red);
    EXPECT_NE(At(canvas, a.ix + 33, a.iy + 6), red);
    EXPECT_NE(At(canvas, a.ix + 10, a.iy + 13), red);
    EXPECT_EQ(At(canvas, a.ix, a.iy + 5), test::kLine); // the frame beside it
}

TEST_F(CellFixture, AFolderWithoutLoadedPreviewShowsItsIconEvenWhenLoadingNow) {
    auto folder = Folder();
    folder->madeNowPicture = test::SolidPicture(100, 100, Qt::red);
    folder->icon = test::SolidPicture(48, 48, QColor(0, 160, 0));
    KavioFileView cell;
    cell.SetImgSize(100);
    const QImage canvas = Draw(cell, *folder, 114, 130, true);
    // A folder is never asked for a preview at once, even though loadNow is set and one could be
    // had.
    EXPECT_TRUE(folder->madeNow.empty());
    // The icon, at half the side, centred in the picture area.
    const KavioFileView::Areas a = AreasOf(cell, folder->name);
    EXPECT_EQ(At(canvas, a.ix + 51, a.iy + 51), QColor(0, 160, 0));
    // Half of the 100 point side is stored as the icon size, so the icon covers the middle of the
    // area and leaves (10, 10) free.
    EXPECT_EQ(folder->IconSize.load(), 50);
    EXPECT_NE(At(canvas, a.ix + 10, a.iy + 10), QColor(0, 160, 0));
}

TEST_F(CellFixture, AKeptIconPlaceholderGivesWayToANewIcon) {
    auto file = File();
    KavioFileView cell;
    cell.SetImgSize(100);
    Draw(cell, *file, 114, 130);
    // Drawn a second time so that a placeholder kept from the first drawing would be in use.
    const QImage first = Draw(cell, *file, 114, 130);
    // A new icon reaches the drawing at once.
    file->icon = test::SolidPicture(48, 48, QColor(200, 0, 200));
    const QImage second = Draw(cell, *file, 114, 130);
    const KavioFileView::Areas a = AreasOf(cell, file->name);
    EXPECT_EQ(At(first, a.ix + 51, a.iy + 51), QColor(0, 160, 0));
    // The cell got no Update or ReleaseImg, so the kept placeholder must notice the other icon by
    // itself. This colour can only come from Icon, as PlotIcon of the fake file fills with green.
    EXPECT_EQ(At(second, a.ix + 51, a.iy + 51), QColor(200, 0, 200));
}

TEST_F(CellFixture, ThePickupLookUsesItsOwnStyle) {
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::white);
    file->SetSelect(true);
    KavioFileView cell;
    cell.SetImgSize(100);
    // The flag is read at drawing time: switching it back below gives the normal selection colour
    // from the same cell.
    cell.ShouldDrawAsPickup = true;
    EXPECT_EQ(cell.StyleGraphics().Style()->PackageName(), "app.folderView.panel.pickup");
    const QImage canvas = Draw(cell, *file, 114, 130);
    const KavioFileView::Areas a = AreasOf(cell, file->name);
    EXPECT_EQ(At(canvas, a.ix, a.iy), test::kPickupSelect);
    cell.ShouldDrawAsPickup = false;
    EXPECT_EQ(At(Draw(cell, *file, 114, 130), a.ix, a.iy), test::kSelect);
}

TEST_F(CellFixture, TheCachedPictureIsKeptUntilSomethingChanges) {
    auto file = File();
    file->preview = test::SolidPicture(100, 100, Qt::red);
    KavioFileView cell;
    cell.SetImgSize(100);
    const Picture first = cell.GetImgView(file, 114, 130, 2.0);
    ASSERT_TRUE(first);
    // The scale multiplies both sides and the resolution: 114 x 2 = 228, 130 x 2 = 260 and 72 x 2
    // = 144.
    EXPECT_EQ(first->Width(), 228);
    EXPECT_EQ(first->Height(), 260);
    EXPECT_EQ(first->HorizontalResolution(), 144);
    // Compared by identity, not by pixels: a second call with nothing changed must hand out the
    // same picture.
    EXPECT_EQ(cell.GetImgView(file, 114, 130, 2.0), first);

    struct Step {
        const char* label;
        std::function<void()> change;
    } steps[] = {
        {"Update", [&] { cell.Update(); }},
        {"ReleaseImg on another thread", [&] { std::thread([&] { cell.ReleaseImg(); }).join(); }},
        {"selection", [&] { file->SetSelect(true); }},
        {"pixel size", [] {}},
    };
    Picture last = first;
    double scale = 2.0;
    // The steps build on each other, and each must cause exactly one new picture: it differs from
    // the last one, and asking again returns it unchanged.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        step.change();
        // The pixel size is an argument of the call and not a state of the cell, so this step
        // changes the scale here and its own action is empty.
        if (std::string(step.label) == "pixel size") scale = 1.0;
        const Picture next = cell.GetImgView(file, 114, 130, scale);
        ASSERT_TRUE(next);
        EXPECT_NE(next, last);
        EXPECT_EQ(cell.GetImgView(file, 114, 130, scale), next);
        last = next;
    }
    EXPECT_TRUE(cell.LastIsSelected());

    // Below one pixel, or without a file: nothing, and the kept picture stays.
    EXPECT_EQ(cell.GetImgView(file, 114, 130, 0.001), nullptr);
    EXPECT_EQ(cell.GetImgView(file, 0, 130, 1.0), nullptr);
    EXPECT_EQ(cell.GetImgView(nullptr, 114, 130, 1.0), nullptr);
    EXPECT_EQ(cell.BG(), last);
}

TEST_F(CellFixture, FilesMakeCellsOnceTheFactoryIsRegistered) {
    KavioFileView::RegisterFactory();
    auto file = File();
    const KavioFileViewPtr cell = KavioFileView::Of(*file);
    ASSERT_TRUE(cell);
    // A file keeps the cell made for it, so state stored in the cell lasts between calls.
    EXPECT_EQ(KavioFileView::Of(*file), cell);
    KavioFileViewBase::SetFactory(nullptr);
    // A new file is needed, since the first one already has its cell. Clearing the factory also
    // matters to later tests, because it is shared by the whole program.
    EXPECT_FALSE(KavioFileView::Of(*File(QStringLiteral("b.jpg"))));
}

// A cell is drawn from what is known of its file (its name, its kind, its
// label as last read or written, its preview): its disk is asked nothing,
// and one that does not answer holds no window.
TEST_F(CellFixture, ACellAsksItsDiskNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    test::WriteAll(Path("plain.jpg"));
    // Real files and not the fake one, whose overrides would answer for the name and preview
    // without reaching the code under test.
    const KavioFileRef file = KavioFile::New(FolderItem(Path("plain.jpg")));
    ASSERT_TRUE(QDir().mkpath(Path("inner")));
    const KavioFileRef folder = KavioFile::New(FolderItem(Path("inner")));
    const std::string root = QFileInfo(Path("plain.jpg")).absolutePath().toStdString();
    for (const KavioFileRef& item : {file, folder}) {
        KavioFileView cell;
        cell.SetImgSize(100);
        QImage canvas;
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { canvas = Draw(cell, *item, 114, 130); });
        // rfind with position 0 matches only at the start, so this rejects paths under the test
        // folder and lets calls elsewhere pass.
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
        // The name is drawn all the same.
        const KavioFileView::Areas a = AreasOf(cell, item->LastKnownDisplayName());
        bool inked = false;
        for (int64_t x = a.tx; x < a.tx + a.tw && !inked; ++x) inked = At(canvas, x, a.ty + a.th / 2) != QColor(Qt::white);
        EXPECT_TRUE(inked) << item->LastKnownDisplayName().toStdString();
    }
}

} // namespace
} // namespace kavio
