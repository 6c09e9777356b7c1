// Toolbar items and the store drawing them: widths, the selection square,
// names on the bar and in pictures, and the margins of the two bar modes.
#include "ToolBarFixture.h"

#include "runtime/RuntimeException.h"
#include "style/KavioStyleGraphics.h"
#include "support/Pixels.h"
#include "support/SyslogCapture.h"

#include <functional>

using namespace kavio;
using namespace kavio::test;

namespace {

// How far a drawn pixel may stray from its colour (smoothing).
constexpr int kDrawTolerance = 24;

// Pixels of the area that are not the colour.
int CountOther(const QImage& image, const QRect& area, const QColor& colour) {
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops. The area must lie within the image. A result of 0 means the area shows nothing
    // but the colour, and more than 0 that something was drawn there.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (!Near(image.pixel(x, y), colour, kDrawTolerance)) ++n;
    return n;
}

const QString kLong = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW");

class ToolBarDrawTest : public ToolBarFixture {
protected:
    // Pictures are written only when KAVIO_SHOTS names a folder, for looking at by eye; no check
    // depends on them.
    void Save(const QImage& image, const char* name) const {
        if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) image.save(qEnvironmentVariable("KAVIO_SHOTS") + '/' + name);
    }
    // Makes an item with an empty entry, so no file in the data folder belongs to it. Tests that
    // put such items into a store clear the list before the store is destroyed and numbers its
    // entries.
    ToolBarItemRef Item(const QString& name) const {
        return std::make_shared<ToolBarItemView>(KavioFile::New(Target(name)), FolderItem());
    }
    KavioStyleGraphics style_{QStringLiteral("app.folderView.tool")};
};

} // namespace

TEST_F(ToolBarDrawTest, AnItemIsAsWideAsItsNameWithin48To96) {
    EXPECT_EQ(Item(QStringLiteral("A"))->Width, 48);
    // The long name is far wider than 96 px and the single letter far narrower than 48, so both
    // ends of the range are met whatever the font.
    EXPECT_EQ(Item(kLong)->Width, 96);
    const ToolBarItemRef item = Item(QStringLiteral("Some"));
    EXPECT_GE(item->Width, 48);
    EXPECT_LE(item->Width, 96);
    EXPECT_EQ(item->Height, 52);
    ASSERT_NE(item->Icon, nullptr);
    EXPECT_EQ(item->Icon->Width(), 32);
    EXPECT_TRUE(item->Visible);
    // An item cannot be built without a target. TargetKF can still be set to null later, and the
    // item has to cope with that.
    EXPECT_THROW(ToolBarItemView(nullptr, FolderItem()), NilObjectException);
}

TEST_F(ToolBarDrawTest, TheSelectionSquareShowsOnlyAroundAnIcon) {
    const ToolBarItemRef item = Item(QStringLiteral("A"));
    item->IsSelected = true;
    const QImage withIcon = item->GetImg(style_)->Image();
    Save(withIcon, "item-selected.png");
    // The square reaches 2 px beyond the icon (x 8..40, y 4..36) on every side.
    EXPECT_TRUE(Near(withIcon.pixel(7, 20), kSelect, kDrawTolerance));
    EXPECT_TRUE(Near(withIcon.pixel(40, 20), kSelect, kDrawTolerance));
    EXPECT_TRUE(Near(withIcon.pixel(24, 3), kSelect, kDrawTolerance));
    EXPECT_FALSE(Near(withIcon.pixel(5, 20), kSelect, kDrawTolerance)) << "and no further";

    item->Icon = nullptr;
    const QImage without = item->GetImg(style_)->Image();
    // Without an icon the seven rows above the name must stay white even though the item is still
    // selected: the square belongs to the icon, not to the item.
    EXPECT_EQ(CountOther(without, QRect(0, 0, 48, 7), Qt::white), 0) << "no icon: no square, nothing at the top";
    EXPECT_GT(CountOther(without, QRect(0, 7, 48, 20), Qt::white), 0) << "the name moves up to 7 px below the top";

    item->IsSelected = false;
    item->Icon = Item(QStringLiteral("B"))->Icon;
    EXPECT_FALSE(Near(item->GetImg(style_)->Image().pixel(7, 20), kSelect, kDrawTolerance)) << "not selected";
}

TEST_F(ToolBarDrawTest, ALongNameIsElidedOnTheBarButCutOffInThePicture) {
    const ToolBarDBRef db = Store();
    db->Items = {Item(kLong)};
    TestBar bar(300, 52);
    db->RegistView(&bar);
    db->Update(&bar);
    const QImage shown = bar.Shown();
    Save(shown, "bar-long-name.png");
    // The name is drawn below the icon, which ends at y = 36. `textRows` covers the item's full 96
    // px and `beyond` the 60 px after it, so a name running over the item's edge would be found
    // there.
    const QRect textRows(0, 40, 96, 12), beyond(96, 40, 60, 12);
    EXPECT_GT(CountOther(shown, textRows, kFill), 0) << "the name is drawn";
    EXPECT_EQ(CountOther(shown, beyond, kFill), 0) << "and ends within the item";

    const QImage picture = db->Items[0]->GetImg(db->StyleGraphics())->Image();
    Save(picture, "item-long-name.png");
    // Narrow strips at both ends show that the text fills the whole width. An elided name would
    // not have to reach the right edge.
    EXPECT_GT(CountOther(picture, QRect(0, 40, 3, 12), Qt::white), 0) << "starts at the left edge";
    EXPECT_GT(CountOther(picture, QRect(93, 40, 3, 12), Qt::white), 0) << "runs on to the right edge";
    db->Items.clear();
}

TEST_F(ToolBarDrawTest, TheLastItemMustFitWholeInPictureModeButOnlyStartInDirectMode) {
    const ToolBarDBRef db = Store();
    db->Items = {Item(QStringLiteral("A")), Item(QStringLiteral("B"))};
    db->OrderItems();
    ASSERT_EQ(Lefts(*db), (QList<int64_t>{0, 52}));
    // The second item's right edge (100) reaches the right margin (110 - 10).
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct" : "picture");
        TestBar bar(110, 52);
        bar.right = 10;
        bar.direct = direct;
        bar.db = db.get();
        db->RegistView(&bar);
        db->Update(&bar);
        if (direct) {
            EXPECT_EQ(bar.img, nullptr) << "direct mode shows no picture";
        }
        const QImage shown = bar.Shown();
        Save(shown, direct ? "margin-direct.png" : "margin-picture.png");
        EXPECT_GT(CountOther(shown, QRect(0, 0, 48, 52), kFill), 0) << "the first item is drawn";
        EXPECT_EQ(CountOther(shown, QRect(48, 0, 4, 52), kFill), 0) << "the gap is background";
        EXPECT_EQ(CountOther(shown, QRect(52, 0, 48, 52), kFill) > 0, direct);
        db->ReleaseView(&bar);
    }
    db->Items.clear();
}

TEST_F(ToolBarDrawTest, TheLeftMarginShiftsTheRowAndHiddenItemsLeaveAGap) {
    const ToolBarDBRef db = Store();
    db->Items = {Item(QStringLiteral("A")), Item(QStringLiteral("B"))};
    // A hidden item keeps its place in the row. B is therefore expected at margin 20 + 48 + 4 =
    // 72, and all to the left of that is background.
    db->Items[0]->Visible = false;
    TestBar bar(200, 52);
    bar.left = 20;
    db->RegistView(&bar);
    db->Update(&bar);
    const QImage shown = bar.Shown();
    EXPECT_EQ(CountOther(shown, QRect(0, 0, 72, 52), kFill), 0) << "margin and hidden item: background";
    EXPECT_GT(CountOther(shown, QRect(72, 0, 48, 52), kFill), 0);
    db->Items.clear();
}

TEST_F(ToolBarDrawTest, AStoreWithoutDataFolderDrawsAnEmptyBar) {
    ToolBarDB db(nullptr, QStringLiteral("app.folderView.tool"));
    // Having no data folder must not stop the drawing: in both modes the bar still gets its
    // background, with no items on it.
    for (bool direct : {false, true}) {
        TestBar bar(120, 52);
        bar.direct = direct;
        bar.db = &db;
        db.RegistView(&bar);
        db.Update(&bar);
        const QImage shown = bar.Shown();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(CountOther(shown, shown.rect(), kFill), 0) << (direct ? "direct" : "picture");
        db.ReleaseView(&bar);
    }
}

TEST_F(ToolBarDrawTest, TheDraggingLookIsVeiledAndDrawnAlsoWhenHidden) {
    const ToolBarItemRef item = Item(QStringLiteral("A"));
    item->Visible = false;
    const QImage dragging = item->GetImgDraging()->Image();
    Save(dragging, "item-dragging.png");
    // Half-transparent black over white gives about 128 in each channel. The tolerance is tight
    // here because a corner has no smoothed edge.
    EXPECT_TRUE(Near(dragging.pixel(0, 0), QColor(128, 128, 128), 6)) << "white under a half-transparent black veil";
    EXPECT_GT(CountOther(dragging, QRect(0, 40, 48, 12), QColor(128, 128, 128)), 0) << "the name in white";

    QImage plotted(48, 52, QImage::Format_RGB32);
    plotted.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read. The black ground makes the
        // white name countable.
        QPainter g(&plotted);
        g.setPen(Qt::white);
        item->PlotImgDraging(g, 0, 0);
    }
    EXPECT_GT(CountOther(plotted, QRect(0, 40, 48, 12), Qt::black), 0) << "hidden on the bar, still drawn when dragged";
    EXPECT_EQ(CountOther(item->GetImg(style_)->Image(), QRect(0, 0, 48, 52), Qt::white), 0) << "hidden: an empty picture";
}

TEST_F(ToolBarDrawTest, AnItemWithoutTargetDrawsNothingAndLogsWhenAskedForIt) {
    SyslogCapture log;
    const ToolBarItemRef item = Item(QStringLiteral("A"));
    // Taking the target away after construction leaves an item that draws empty pictures and has
    // no inactive form to give.
    item->TargetKF = nullptr;
    EXPECT_EQ(CountOther(item->GetImg(style_)->Image(), QRect(0, 0, 48, 52), Qt::white), 0);
    EXPECT_EQ(CountOther(item->GetImgDraging()->Image(), QRect(0, 0, 48, 52), Qt::white), 0);
    EXPECT_EQ(item->GetItemDisactive(), nullptr);
    // Each call makes a new object on no item, so callers get something other than null but must
    // not expect the same object twice. Each call also logs once; the total of two shows that the
    // drawing calls above did not log the message.
    const KavioFileRef first = item->GetKFItem(), second = item->GetKFItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->TrueFolderItem(), FolderItem());
    EXPECT_NE(first, second) << "not kept";
    EXPECT_EQ(log.CountOf(QStringLiteral("ツールバー項目が見つかりません")), 2);
}
