// The thumbnail grid: geometry, hit tests, headline, painting, cell redraw,
// and the folder hand-over. Offscreen; pixels through QWidget::grab.
#include "GridFixture.h"

#include "support/AsUser.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "core/util/MacSysInfoMng.h"
#include "messages/MC.h"
#include "platform/files/BasicFileInfo.h"
#include "support/CoordinatesPrint.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QDate>
#include <QtCore/QScopeGuard>
#include <QtCore/QLocale>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>

#include <sys/stat.h>

namespace kavio {
namespace {

using Coordinates::sRange;
using Coordinates::sRect;
using test::DevLogCapture;
using test::GridFixture;
using test::ItemColour;

// The int casts cut any fraction off, so layout cells are compared with widget cells in whole
// points.
QRect ToQRect(const sRect& r) { return QRect(int(r.x), int(r.y), int(r.w), int(r.h)); }

TEST_F(GridFixture, CellAreaAndCountsFollowTheHeadline) {
    // 412 x 330: ViewRange counts 4 x 3 = 12 items.
    auto panel = MakePanel(412, 330);
    // Twelve items fill the 12 places exactly, so there is no headline. A margin of 6 on every
    // side leaves 412 - 12 = 400 by 330 - 12 = 318.
    panel->SetFolder(MakeFolder(12));
    EXPECT_EQ(panel->ViewRange(), (sRange{1, 12}));
    EXPECT_TRUE(panel->HeadLineText().isEmpty());
    EXPECT_EQ(panel->ViewArea(), (sRect{6, 6, 400, 318}));
    EXPECT_EQ(panel->GetXCount(), 4);
    EXPECT_EQ(panel->GetYCount(), 3);

    // One item more than the 12 places brings the headline. It takes 18 points from the top of the
    // area: the top moves from 6 to 24 and the height drops from 318 to 300.
    panel->SetFolder(MakeFolder(13, QStringLiteral("more")));
    EXPECT_FALSE(panel->HeadLineText().isEmpty());
    EXPECT_EQ(panel->ViewArea(), (sRect{6, 24, 400, 300}));
    EXPECT_EQ(panel->GetYCount(), 2); // 300 div 105, the rows painting lays out

    // 323 high: 6 points more than the area would count a third row that
    // painting does not lay out; GetYCount answers the painted rows.
    panel->resize(412, 323);
    // Three items need no headline, so the area is 323 - 12 = 311 high. Three rows of 105 would
    // need 315, hence two rows.
    panel->SetFolder(MakeFolder(3, QStringLiteral("few")));
    EXPECT_EQ(panel->GetYCount(), 2);
    EXPECT_EQ(panel->GetYCount(), panel->Layout(false).Rows());
}

// The requested first number is stored as given, and the clamp to 1..Count happens when ViewRange
// is asked. The count is left alone: a start of 99 in 30 items gives {30, 12}, which runs past the
// end. Callers of ViewRange must therefore check numbers against the folder themselves.
TEST_F(GridFixture, ViewRangeClampsItsStartOnly) {
    auto panel = MakePanel(412, 330);
    panel->SetFolder(MakeFolder(30));
    struct Row {
        const char* label;
        int64_t firstNum;
        sRange expected;
    } rows[] = {{"0", 0, {1, 12}}, {"negative", -3, {1, 12}}, {"inside", 13, {13, 12}}, {"beyond", 99, {30, 12}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        panel->SetFirstNum(row.firstNum);
        EXPECT_EQ(panel->FirstNum(), row.firstNum);
        EXPECT_EQ(panel->ViewRange(), row.expected);
    }
    // With no items the upper bound of the clamp would be 0, yet the start must still be 1. Item
    // numbers begin at 1, which leaves 0 free to mean "no item" in the point hit test.
    panel->SetFolder(MakeFolder(0, QStringLiteral("empty")));
    panel->SetFirstNum(5);
    EXPECT_EQ(panel->ViewRange(), (sRange{1, 12}));
    EXPECT_EQ(panel->GetFileNumAtPoint(10, 10), 0);
    EXPECT_TRUE(panel->GetFileNumInRect(0, 0, 412, 330).isEmpty());
}

TEST_F(GridFixture, ThirtyItemsInFourByFiveCellsFromTwentyOne) {
    // The expected caption at the end is Japanese, so the language is set for the whole test.
    test::ScopedLanguage ja;
    // ViewRange counts 4 x 6 = 24 < 30, so a headline; under it 4 x 5 cells.
    auto panel = MakePanel(412, 640);
    panel->SetFolder(MakeFolder(30));
    panel->SetFirstNum(21);
    Paint(*panel);
    EXPECT_EQ(panel->PrShowingFNum, 21);
    // The last shown number counts cells, not items: 21 + 4 x 5 - 1 = 40, although the folder ends
    // at 30.
    EXPECT_EQ(panel->PrShowingTNum, 40);
    const GridLayout layout = panel->Layout(true);
    ASSERT_EQ(layout.Columns(), 4);
    ASSERT_EQ(layout.Rows(), 5);
    for (int n = 21; n <= 30; ++n) {
        SCOPED_TRACE(n);
        // CellAt counts from 0 and item numbers from 1, so the cell index is the item number less
        // the first one shown: item 21 is in cell 0, item 30 in cell 9.
        const QRect cell = ToQRect(layout.CellAt(n - 21));
        EXPECT_EQ(CellOf(*panel->ItemViews(n)), cell);
        EXPECT_EQ(panel->GetFileNumAtPoint(cell.center().x(), cell.center().y()), n);
    }
    // Cells 10 to 19 are laid out but would belong to items 31 to 40, so a hit there must answer 0
    // and not a number past the end.
    for (int k = 10; k < 20; ++k) {
        const QRect empty = ToQRect(layout.CellAt(k));
        EXPECT_EQ(panel->GetFileNumAtPoint(empty.center().x(), empty.center().y()), 0) << k;
    }
    // The last visible number (21 + 24 - 1) lies past the end.
    EXPECT_EQ(panel->HeadLineText(), QStringLiteral("名前 : IMG_0021.jpg - "));
}

// The area is 90 - 12 = 78 wide, less than one 100-point column. GetXCount answers 0, but the
// layout keeps at least one column so that something is painted. Code that divides by GetXCount
// has to allow for the 0.
TEST_F(GridFixture, ANarrowControlLaysOutOneColumnButCountsNone) {
    auto panel = MakePanel(90, 330);
    panel->SetFolder(MakeFolder(5));
    Paint(*panel);
    EXPECT_EQ(panel->GetXCount(), 0);
    // The range counts three items, while the paint under the headline has room for two rows.
    // These share the 300 points, 150 each, so the second cell starts at 24 + 150 = 174, and the
    // last shown number is 2, not 3.
    EXPECT_EQ(panel->ViewRange(), (sRange{1, 3}));
    EXPECT_EQ(CellOf(*panel->ItemViews(1)), QRect(6, 24, 78, 150));
    EXPECT_EQ(CellOf(*panel->ItemViews(2)), QRect(6, 174, 78, 150));
    EXPECT_EQ(panel->PrShowingTNum, 2);
}

// Both edges of a cell count as inside it, so neighbours overlap on the shared line and the lower
// number wins. Cell 1 runs from x 6 to 106 and cell 2 starts at 106: x = 106 gives 1, x = 107
// gives 2. At (106, 112) four cells meet and 1 is the answer.
TEST_F(GridFixture, PointHitsOnSharedEdgesGiveTheLowerNumber) {
    auto panel = MakePanel(412, 330);
    panel->SetFolder(MakeFolder(12));
    Paint(*panel); // cells of 100 x 106 from (6, 6)
    struct Row {
        const char* label;
        int64_t x, y, expected;
    } rows[] = {
        {"inside 1", 50, 50, 1},
        {"edge of 1 and 2", 106, 50, 1},
        {"just right of it", 107, 50, 2},
        {"edge of 1 and 5", 50, 112, 1},
        {"corner of 1, 2, 5 and 6", 106, 112, 1},
        {"top-left corner", 6, 6, 1},
        {"margin", 3, 50, 0},
        {"below the rows", 50, 325, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(panel->GetFileNumAtPoint(row.x, row.y), row.expected);
    }
}

TEST_F(GridFixture, RectHitsNeedTheCellsCore) {
    auto panel = MakePanel(412, 330);
    panel->SetFolder(MakeFolder(12));
    // The paint comes first because hit tests answer from the painted cells; before it, nothing
    // would be hit.
    Paint(*panel);
    // Cell 2 is (106, 6, 100, 106): core 80 x 84 from (114, 14) to (194, 98).
    struct Row {
        const char* label;
        // Width and height may be negative, as when a band is drawn up or to the left: (140, 30,
        // -120, -10) covers the same ground as (20, 20, 120, 10).
        int64_t x, y, w, h;
        QList<int64_t> expected;
    } rows[] = {
        {"band over 1 and 2", 20, 20, 120, 10, {1, 2}},
        {"the same drawn backwards", 140, 30, -120, -10, {1, 2}},
        {"left margin of 2 only", 106, 20, 8, 40, {}},
        {"one point into the core", 106, 20, 9, 40, {2}},
        {"right margin of 2 only", 194, 20, 12, 40, {}},
        {"top margin of 2 only", 120, 6, 30, 8, {}},
        {"bottom margin of 2 only", 120, 98, 30, 14, {}},
        {"everything", 0, 0, 412, 330, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"nothing", 0, 0, 0, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The comparison includes the order: numbers are expected ascending. Touching the core is
        // not enough, it must be entered: from x = 106 a width of 8 ends at 114, where the core of
        // cell 2 begins, and gives nothing, while a width of 9 hits.
        EXPECT_EQ(panel->GetFileNumInRect(row.x, row.y, row.w, row.h), row.expected);
    }
}

TEST_F(GridFixture, HitTestsUseThePaintedCellsUntilTheNextPaint) {
    auto panel = MakePanel(412, 330);
    panel->SetFolder(MakeFolder(12));
    Paint(*panel);
    EXPECT_EQ(panel->GetFileNumAtPoint(150, 50), 2);
    // Takes the marks left so far, so that the checks below see just what the later paints set.
    for (int n = 1; n <= 12; ++n) panel->ItemViews(n)->TakeChanged();
    Paint(*panel);
    EXPECT_FALSE(panel->ItemViews(1)->TakeChanged()); // same size: not marked
    panel->ChangeSize(200); // one column of 400, rows of 225
    EXPECT_EQ(panel->GetImgSize(), 200);
    // ChangeSize alters the panel's own size at once, but the cells keep their old places and the
    // old size of 80 until the paint. A click therefore still meets what the user sees.
    EXPECT_EQ(panel->GetFileNumAtPoint(150, 50), 2);
    EXPECT_EQ(panel->ItemViews(2)->ImgSize(), 80);
    Paint(*panel);
    // The single column now runs from x = 6 to 406, so the point that was in cell 2 lies in cell
    // 1.
    EXPECT_EQ(panel->GetFileNumAtPoint(150, 50), 1);
    EXPECT_EQ(panel->ItemViews(1)->ImgSize(), 200);
    EXPECT_TRUE(panel->ItemViews(1)->TakeChanged()); // drawn at the new size: marked
    EXPECT_FALSE(panel->ItemViews(2)->TakeChanged()); // not drawn
    // A new folder: nothing is hit until it is painted.
    panel->SetFolder(MakeFolder(3, QStringLiteral("other")));
    EXPECT_EQ(panel->GetFileNumAtPoint(150, 50), 0);
    // The item views of a new folder take the panel's current size when it is handed over, before
    // a paint.
    EXPECT_EQ(panel->ItemViews(3)->ImgSize(), 200);
}

TEST_F(GridFixture, HeadLineNamesTheSortFieldAndTheVisibleValues) {
    test::ScopedLanguage ja;
    auto panel = MakePanel(200, 110); // two items visible, three in the folder
    const QStringList names = {"IMG_0012.jpg", "IMG_0047.jpg", "zzz.png"};
    const KavioFolderRef folder = MakeFolder(3, QStringLiteral("h"), [&](int n) { return names[n - 1]; });
    // Gives item 2 a size of 2 KB, so that the size row has two different values to show.
    test::WriteAll(Path("h/IMG_0047.jpg"), QByteArray(2048, 'x'));
    test::SetMTime(Path("h/IMG_0012.jpg"), 1700000000);
    // Forty days apart, the two dates differ in every time zone, so the headline must show both.
    test::SetMTime(Path("h/IMG_0047.jpg"), 1700000000 + 86400 * 40);
    // The headline shows the facts as last seen: a look sees the new ones.
    for (int n = 1; n <= folder->Count(); ++n) folder->GetContentsAtNum(n)->Update();
    panel->SetFolder(folder);
    const QLocale locale;
    auto date = [&](time_t t) { return locale.toString(QDateTime::fromSecsSinceEpoch(t).date(), QLocale::ShortFormat); };
    // Birth times where the file system keeps them, else the modification
    // times: equal dates are shown once.
    const QString created[2] = {
        locale.toString(FolderItem(Path("h/IMG_0012.jpg")).CreationDate().date(), QLocale::ShortFormat),
        locale.toString(FolderItem(Path("h/IMG_0047.jpg")).CreationDate().date(), QLocale::ShortFormat)};
    // Mirrors the headline's rule that equal values are shown once. It is needed for the creation
    // dates, since the test cannot know beforehand whether the two differ.
    auto Expected = [](const QString& caption, const QString (&values)[2]) {
        return values[0] == values[1] ? caption + " : " + values[0] : caption + " : " + values[0] + " - " + values[1];
    };
    using K = KavioFolderMng::KavioFolderSortKey;
    struct Row {
        const char* label;
        K key;
        QString expected;
    } rows[] = {
        {"name", K::Name, "名前 : IMG_0012.jpg - IMG_0047.jpg"},
        {"key 0 counts as the name", K::None, "名前 : IMG_0012.jpg - IMG_0047.jpg"},
        {"equal extensions once", K::Ext, "拡張子 : jpg"},
        {"size", K::Size,
         QStringLiteral("ファイルサイズ : 1バイト - 2KB")},
        {"modified", K::ModfDate, "修正日 : " + date(1700000000) + " - " + date(1700000000 + 86400 * 40)},
        {"created", K::CDate, Expected("作成日", created)},
        {"paths cut to 24 characters, equal", K::Dir,
         "パス : " + FolderItem(Path("h/IMG_0012.jpg")).ShellPath().left(24)},
        {"a key without caption", K::Rnd, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The key is changed on the folder alone, without a new SetFolder: the headline reads the
        // folder's key each time it is asked.
        folder->SetSortKey(row.key);
        EXPECT_EQ(panel->HeadLineText(), row.expected);
    }

    // Names are cut to 24 characters; a folder that fits has no headline.
    const KavioFolderRef longNames = MakeFolder(3, QStringLiteral("l"), [](int n) {
        return QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ_%1.jpg").arg(n);
    });
    panel->SetFolder(longNames);
    // The values are cut before they are compared. The names differ at their end, but their first
    // 24 characters, A to X, are equal, so one value is shown without a dash.
    EXPECT_EQ(panel->HeadLineText(), QStringLiteral("名前 : ABCDEFGHIJKLMNOPQRSTUVWX"));
    // At 300 wide all three items fit, and the headline goes although the sort key is unchanged.
    panel->resize(300, 110);
    EXPECT_EQ(panel->HeadLineText(), QString());
}

// Sorted by label, the headline names the labels as last read (by the sort's
// look, or a cell's): a paint reads no item's extended attributes.
TEST_F(GridFixture, HeadLineByLabelShowsTheLabelsAsLastReadAskingTheDiskNothing) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "the main thread's file-system guard is not in this build";
    auto panel = MakePanel(200, 110); // two items visible, three in the folder
    const KavioFolderRef folder = MakeFolder(3, QStringLiteral("labels"));
    ASSERT_TRUE(BasicFileInfo::FInfo_SetFileLabel(folder->GetContentsAtNum(1)->LastKnownTrueItem(), 2));
    ASSERT_TRUE(BasicFileInfo::FInfo_SetFileLabel(folder->GetContentsAtNum(2)->LastKnownTrueItem(), 6));
    panel->SetFolder(folder);
    // Set outside the measured call below, because sorting by label may read the labels from the
    // disk, while the headline may not.
    folder->SetSortKey(KavioFolderMng::KavioFolderSortKey::Label);
    QString text;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { text = panel->HeadLineText(); });
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    // Checked as well as the calls, since an empty headline would also leave the disk alone.
    EXPECT_EQ(text, MC::Label() + " : " + MacSysInfoMng::MacSys_GetLabelStrAtIndex(2) + " - " +
                        MacSysInfoMng::MacSys_GetLabelStrAtIndex(6));
}

TEST_F(GridFixture, PaintingFillsDrawsTheBandOnlyWhenTheFolderDoesNotFitAndCellsAtTheirPlaces) {
    auto panel = MakePanel(412, 330);
    panel->SetFolder(MakeFolder(12));
    QImage image = Paint(*panel);
    // Both points lie in the 6-point margin around the cells, so they show the background whatever
    // the items paint.
    EXPECT_EQ(image.pixelColor(409, 3), test::kFill);
    EXPECT_EQ(image.pixelColor(3, 200), test::kFill);
    for (int n = 1; n <= 12; ++n) {
        const QRect cell = CellOf(*panel->ItemViews(n));
        EXPECT_EQ(cell, ToQRect(panel->Layout(false).CellAt(n - 1))) << n;
        EXPECT_TRUE(Shows(image, cell, ItemColour(n))) << n;
        // Looks for a colour of another item too, so that pictures painted in the wrong cell or
        // over several cells are noticed.
        EXPECT_FALSE(Shows(image, cell, ItemColour(n == 1 ? 2 : 1))) << n;
    }

    panel->SetFolder(MakeFolder(13, QStringLiteral("more")));
    image = Paint(*panel);
    // Black at the headline's alpha over the 0xEE grey of the background. The comparison allows 2
    // levels for rounding.
    const int dark = 0xEE * (255 - KavioFileViewPanel::kHeadLineAlpha) / 255;
    EXPECT_TRUE(test::NearWithAlpha(image.pixelColor(409, 3), QColor(dark, dark, dark), 2));
    EXPECT_TRUE(test::NearWithAlpha(image.pixelColor(409, 17), QColor(dark, dark, dark), 2));
    // The band covers rows 0 to 17; row 18 is the first below it.
    EXPECT_EQ(image.pixelColor(409, 18), test::kFill);
    // The background itself, at 0xEE = 238, is above the limit of 220. The rectangles passed in
    // must stay within the 18 rows of the band, or they would count as bright without any text.
    auto bright = [&](const QRect& r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y).red() > 220) return true;
        return false;
    };
    EXPECT_TRUE(bright(QRect(6, 0, 200, 18)));  // the text, in white
    EXPECT_FALSE(bright(QRect(0, 0, 5, 18)));   // from the area's left
    EXPECT_FALSE(bright(QRect(300, 0, 100, 18)));
    EXPECT_EQ(CellOf(*panel->ItemViews(1)).top(), 24);
}

TEST_F(GridFixture, AnEmptyFolderShowsTheBackgroundOnly) {
    auto panel = MakePanel(200, 150);
    panel->SetFolder(MakeFolder(0));
    DevLogCapture log;
    const QImage image = Paint(*panel);
    // ASSERT ends the test at the first wrong pixel; EXPECT could report up to 200 x 150 = 30,000
    // of them.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), test::kFill) << x << "," << y;
    EXPECT_TRUE(log.WaitFor("KFVP|@UpdateRedraw:Redraw:start", 1));
    EXPECT_EQ(log.CountOf("KFVP|@UpdateRedraw:Redraw:start"), 1);
    // With nothing to draw, the paint leaves early: it logs its start but no end.
    EXPECT_EQ(log.CountOf("KFVP|@UpdateRedraw:Redraw:fin"), 0);
}

TEST_F(GridFixture, AFolderTheUserMayNotListSaysSoAndWhyInTheGrid) {
    // As root every folder lists: the listing runs as the test user.
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QString())).constData(), 0755), 0);
    QDir().mkpath(Path("locked"));
    // With a file inside, a count of 0 can come only from the refused listing, not from an empty
    // folder.
    test::WriteAll(Path("locked/a.jpg"));
    const QByteArray locked = QFile::encodeName(Path("locked"));
    ASSERT_EQ(::chmod(locked.constData(), 0311), 0);
    // Restores the rights however the test ends, also through a failed ASSERT or the skip below,
    // so that the folder can be cleaned up.
    const auto unlock = qScopeGuard([&] { ::chmod(locked.constData(), 0755); });
    const KavioFolderRef folder = KavioFolder::New(FolderItem(Path("locked")), nullptr, true);
    test::AsUser user;
    if (!user.Run([&] { folder->Count(); })) GTEST_SKIP() << user.Why().toStdString();
    // Asked outside the test user's run, yet still 0: the folder keeps the listing made there. A
    // new listing by root would find a.jpg.
    ASSERT_EQ(folder->Count(), 0);

    EXPECT_EQ(KavioFileViewPanel::UnlistedText(*folder),
              "The contents of “locked” cannot be shown.\nYou do not have permission to see what this folder holds.");
    {
        // The text is put together at each call in the language then set. The block ends the
        // Japanese setting before the panel is painted.
        test::ScopedLanguage japanese;
        EXPECT_EQ(KavioFileViewPanel::UnlistedText(*folder),
                  "「locked」の内容を表示できません。\nこのフォルダの内容を見るアクセス権がありません。");
    }
    // Drawn in the theme's text colour in the middle of the panel; a folder
    // that is merely empty says nothing.
    auto panel = MakePanel(400, 300);
    panel->SetFolder(folder);
    EXPECT_TRUE(Shows(Paint(*panel), QRect(20, 100, 360, 100), QColor(0, 0, 0)));
    panel->SetFolder(MakeFolder(0));
    EXPECT_FALSE(Shows(Paint(*panel), QRect(0, 0, 400, 300), QColor(0, 0, 0)));
    EXPECT_TRUE(KavioFileViewPanel::UnlistedText(*panel->CrFolder()).isEmpty());
}

// A window's folder on a disk that does not answer: the grid paints at
// once, saying it is loading, and asks the disk nothing; the cells come
// once the disk answers.
TEST_F(GridFixture, AFolderOnAHungDiskPaintsLoadingThenItsCells) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // Written to the source folder and before the hang, so the write itself cannot block.
    test::WriteAll(disk.Source() + "/a.jpg");
    disk.Hang();
    // Must start after the hang and before the measured calls; without it a paint that waits for
    // the disk would block the test instead of failing it.
    test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
    auto panel = MakePanel(400, 300);
    // The program's first text loads the font configuration (the test's
    // own files): done before the look.
    {
        QImage warm(40, 20, QImage::Format_ARGB32);
        QPainter g(&warm);
        g.drawText(2, 15, MC::Loading_r());
    }
    KavioFolderRef folder;
    QImage painted;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        {
            // Lives just around the creation of the folder. It has to be a named object, as an
            // unnamed temporary would be gone before New runs.
            const KavioFolder::OpenedLater later;
            folder = KavioFolder::New(FolderItem(disk.Path()), nullptr, true);
        }
        // The hand-over is measured together with the paint, since both run on the main thread and
        // either could wait for the disk.
        panel->SetFolder(folder);
        painted = Paint(*panel);
    });
    EXPECT_TRUE(watchdog.Returned()) << "the paint waited for the disk";
    EXPECT_TRUE(calls.empty()) << test::Describe(calls);
    EXPECT_EQ(KavioFileViewPanel::UnlistedText(*folder), MC::Loading_r());
    EXPECT_TRUE(Shows(painted, QRect(20, 100, 360, 100), QColor(0, 0, 0)));

    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return !folder->IsOpening(); }));
    // The same folder object fills once it has opened, so the panel shows the item without another
    // SetFolder.
    EXPECT_EQ(panel->Count(), 1);
    EXPECT_TRUE(KavioFileViewPanel::UnlistedText(*folder).isEmpty());
}

TEST_F(GridFixture, TheRubberBandSpansTheMouseDownAndTheLastDragPoint) {
    auto panel = MakePanel(412, 330);
    // One item leaves the ground under the band empty: its cell ends at x = 106, well left of 200.
    panel->SetFolder(MakeFolder(1));
    // Sets the panel's mouse state directly instead of sending mouse events. The three values stay
    // set between calls, and each call replaces all of them.
    auto band = [&](QPoint from, QPoint to, int64_t type) {
        panel->MouseClickInfo.emplace(from.x(), from.y());
        panel->MouseDragPoint = to;
        panel->StatesDragType = type;
        return Paint(*panel);
    };
    const QImage down = band({200, 150}, {300, 250}, 2);
    EXPECT_EQ(down.pixelColor(200, 150), Qt::white);
    // The far corner is exclusive: from (200, 150) to (300, 250) the white frame ends at (299,
    // 249), and (300, 250) is background again.
    EXPECT_EQ(down.pixelColor(299, 249), Qt::white);
    EXPECT_EQ(down.pixelColor(300, 250), test::kFill);
    // Black at alpha 64 over the 0xEE background: 238 x 191 / 255 = 178.
    const int shaded = 0xEE * (255 - 64) / 255;
    EXPECT_TRUE(test::NearWithAlpha(down.pixelColor(250, 200), QColor(shaded, shaded, shaded), 2));
    // Dragging the other way must give the same picture, pixel for pixel.
    EXPECT_EQ(band({300, 250}, {200, 150}, 2), down);
    // The band belongs to drag type 2; with type 1 the same points draw nothing. Below, type 2
    // without a mouse-down point draws nothing either.
    EXPECT_EQ(band({200, 150}, {300, 250}, 1).pixelColor(200, 150), test::kFill);
    panel->MouseClickInfo.reset();
    panel->StatesDragType = 2;
    EXPECT_EQ(Paint(*panel).pixelColor(200, 150), test::kFill);
}

// Records the regions the panel is asked to paint.
class PaintSpy : public QObject {
public:
    std::vector<QRegion> regions;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) regions.push_back(static_cast<QPaintEvent*>(event)->region());
        // Answering false lets the event go on to the panel, which still paints.
        return false;
    }
};

TEST_F(GridFixture, RedrawAtNumInvalidatesExactlyThePaintedCell) {
    auto panel = MakePanel(412, 330);
    // Qt delivers paint events to visible widgets, so the panel has to be shown and exposed before
    // regions can be recorded.
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    for (int count : {12, 20}) { // fits, then under a headline
        SCOPED_TRACE(count);
        panel->SetFolder(MakeFolder(count, QStringLiteral("f%1").arg(count)));
        panel->SetFirstNum(count == 20 ? 5 : 0);
        // A full repaint is delivered before the spy is installed. It settles the cells of the new
        // folder and keeps its own region out of the record.
        panel->Redraw();
        QTest::qWait(20);
        const int64_t first = panel->ViewRange().start;
        PaintSpy spy;
        panel->installEventFilter(&spy);
        // A cell in the first row and one in the second: items 1 and 6 for the folder that fits, 5
        // and 10 under the headline.
        for (int64_t n : {first, first + 5}) {
            spy.regions.clear();
            panel->RequestRedrawAtNum(n);
            QTest::qWait(20);
            ASSERT_EQ(spy.regions.size(), 1u) << n;
            // The region must equal the cell. A larger one would repaint neighbours, a smaller one
            // would leave old pixels behind.
            EXPECT_EQ(spy.regions[0], QRegion(CellOf(*panel->ItemViews(n)))) << n;
        }
        spy.regions.clear();
        // One number before the range and one past it, 0 and 13 or 4 and 17: neither has a cell on
        // screen, so no paint may follow.
        panel->RequestRedrawAtNum(first - 1);
        panel->RequestRedrawAtNum(first + panel->ViewRange().count);
        QTest::qWait(20);
        EXPECT_TRUE(spy.regions.empty());
        panel->removeEventFilter(&spy);
    }
}

TEST_F(GridFixture, ARepaintOfOneCellDrawsOnlyTheCellsItMeets) {
    auto panel = MakePanel(412, 330);
    panel->SetFolder(MakeFolder(12));
    Paint(*panel);
    DevLogCapture log;
    QImage canvas(412, 330, QImage::Format_ARGB32_Premultiplied);
    const QRect cell7 = CellOf(*panel->ItemViews(7));
    // Shrunk by 10 on each side, so the region does not touch the edges that cell 7 shares with
    // its neighbours.
    panel->render(&canvas, QPoint(), QRegion(cell7.adjusted(10, 10, -10, -10)));
    EXPECT_TRUE(log.WaitFor("KFVP|@UpdateRedraw: Repaint at 7", 1));
    EXPECT_EQ(log.CountOf("KFVP|@UpdateRedraw: Repaint at 7"), 1);
    // Counts the repaint rows of all cells, so a second cell drawn besides 7 would show here.
    EXPECT_EQ(log.Rows().filter("Repaint at").size(), 1);
}

TEST_F(GridFixture, FolderChangeReleasesPicturesOutsideTheVisibleRangeAndStopsTheSpring) {
    auto panel = MakePanel(412, 330); // 12 visible
    DevLogCapture log;
    panel->SetFolder(MakeFolder(30));
    // The release of the first SetFolder asks for a folder there is not yet.
    EXPECT_TRUE(log.WaitFor("KFVP|無効なフォルダ要求です（エラーは回避されます）", 1));
    EXPECT_EQ(log.CountOf("KFVP|無効なフォルダ要求です（エラーは回避されます）"), 1);
    // A copy, because the next MakeFolder replaces the list while the outgoing items are still to
    // be checked.
    const auto outgoing = files;
    panel->SetFirstNum(13);
    bool sprung = false;
    // A delay of 60 seconds cannot run out during the test, so the task would run only if stopping
    // it fired it.
    panel->MouseSpringWaiter = TaskWaitRun::Create(60.0, [&] { sprung = true; });
    panel->SetFolder(MakeFolder(2, QStringLiteral("next")));
    for (int n = 1; n <= 30; ++n) {
        // From 13 with 12 places, items 13 to 24 are visible and keep their pictures; the 18
        // others are each released exactly once.
        const bool visible = n >= 13 && n <= 24;
        EXPECT_EQ(outgoing[n - 1]->released, visible ? 0 : 1) << n;
    }
    EXPECT_FALSE(panel->MouseSpringWaiter->IsPending());
    EXPECT_TRUE(panel->MouseSpringWaiter != nullptr); // stopped, kept
    EXPECT_TRUE(log.WaitFor("KFVPanel|Folder Released.", 2));
    EXPECT_EQ(log.CountOf("KFVPanel|Folder Released."), 2);

    panel->close();
    EXPECT_TRUE(log.WaitFor("KFVPanel|Folder Released.", 3));
    EXPECT_EQ(log.CountOf("KFVPanel|Folder Released."), 3);
    EXPECT_TRUE(log.WaitFor("Panel|パネルをクローズします", 1));
    EXPECT_EQ(log.CountOf("Panel|パネルをクローズします"), 1);
    EXPECT_TRUE(log.WaitFor("KFVP|無効なフォルダ要求です（エラーは回避されます）", 2));
    // Closing drops the folder before the release hook runs, so the release asks for a missing
    // folder a second time, as the very first SetFolder did.
    EXPECT_EQ(log.CountOf("KFVP|無効なフォルダ要求です（エラーは回避されます）"), 2);
    EXPECT_FALSE(sprung);
}

TEST_F(GridFixture, APaintErrorEndsThePaintAndIsLogged) {
    // A folder that loses its third item between the count and the drawing.
    class HoleFolder : public KavioFolder {
    public:
        using KavioFolder::KavioFolder;
        // Count is not overridden and still answers 5, so the paint's loop does reach the missing
        // item.
        KavioFileRef GetContentsAtNum(int num) override {
            return num == 3 ? nullptr : KavioFolder::GetContentsAtNum(num);
        }
    };
    auto panel = MakePanel(412, 330);
    const KavioFolderRef plain = MakeFolder(5);
    const auto folder = KavioFile::Make<HoleFolder>(FolderItem(Path("pics")), nullptr, true);
    folder->SetContents(plain->GetContentsCopy(), false);
    panel->SetFolder(folder);
    DevLogCapture log;
    const QImage image = Paint(*panel);
    EXPECT_TRUE(log.WaitFor("KFVP|Err@UpdateRedraw:no item 3", 1));
    EXPECT_EQ(log.CountOf("KFVP|Err@UpdateRedraw:no item 3"), 1);
    // Item 2, in cell 1, was drawn before the error and stays on the picture. Item 4, in cell 3,
    // is missing because the paint ends at item 3 instead of skipping it.
    EXPECT_TRUE(Shows(image, ToQRect(panel->Layout(false).CellAt(1)), ItemColour(2)));
    EXPECT_FALSE(Shows(image, ToQRect(panel->Layout(false).CellAt(3)), ItemColour(4)));
}

} // namespace
} // namespace kavio
