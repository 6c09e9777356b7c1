/*
 * Checks how the folder tree paints its rows and when its preview balloon opens, moves and closes
 * as the pointer crosses them. Mouse events go straight to the viewport while a scripted mouse
 * supplies the position, and the clock of the rest watcher advances only with Tick, so each
 * outcome follows from the order of Enter, Move, Tick and Leave. A rest switches the balloon mode
 * on; after that, moves alone steer the balloon until the pointer leaves. Painting is checked by
 * reading single pixels from a grab of the viewport.
 */
#include "folderview/tabs/FolderViewerDirTree.h"

#include "style/KavioStyleMng.h"
#include "support/TestSupport.h"
#include "support/TreeListings.h"
#include "widgets/balloon/BallonViewer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QEnterEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// A balloon that writes down what the tree asks of it.
struct BalloonLog {
    int made = 0;
    int closed = 0;
    // One row rectangle per placement, in screen coordinates, so its size also tells how often a
    // balloon was placed.
    QList<Coordinates::sRect> points;
    QStringList previews;
};

// The tree owns its balloon and drops it on closing, so the counts are kept in a log outside the
// balloon that survives it.
class FakeBalloon : public DirTreeBalloon {
public:
    explicit FakeBalloon(BalloonLog& log) : log_(log) { ++log_.made; }
    void SetPoint(const Coordinates::sRect& row, bool) override { log_.points << row; }
    void ShowPreview(const KavioFileRef& file) override { log_.previews << file->GetFolderItem().Name(); }
    void Close() override { ++log_.closed; }

private:
    BalloonLog& log_;
};

// A side-bar tree over a temporary volume with the folders "f1" to "f3" and
// a plain row "plain" without a folder, in the colours of a test style, with
// a scripted mouse, a fake balloon and a rest watcher the test ticks by hand.
class FolderViewerDirTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        KavioStyleMng::ResetForTesting();
        const QString style = xdg_.Root() + QStringLiteral("/style/style.ppref");
        ASSERT_TRUE(test::WriteAll(style, "!Format=[PlanePrefs]\n!DocumentName=[Class:KavioStyle]\n"
                                          "app.folderView.dirList.*fillColor=[&cEEEEEE]\n"
                                          "app.folderView.dirList.*textColor=[&c000000]\n"
                                          "app.folderView.dirList.*textSize=[12]\n"));
        // The style has to be in place before Init, because the tree takes its colours on opening;
        // an unopened one stays black.
        ASSERT_TRUE(KavioStyleMng::LoadStyle(FolderItem(style)));
        for (const char* name : {"vol/f1", "vol/f2", "vol/f3"}) ASSERT_TRUE(QDir().mkpath(dir_.filePath(name)));

        tree_.SetVolumeSource({[this] { return QList<FolderItem>{FolderItem(dir_.filePath("vol"))}; }, {}});
        tree_.SetMouseState(mouse_);
        tree_.SetBalloonMaker([this] { return std::make_unique<FakeBalloon>(balloons_); });
        // The real watcher on the scripted mouse, ticked by the test only.
        tree_.SetWatcherStarter([this](const MivoCallbackRef& onRest) {
            return MouseWatcher::Start(QStringLiteral("mousestop"), onRest, 10000, nullptr, 3600 * 1000,
                                       [this] { return now_; }, mouse_);
        });
        tree_.resize(240, 300);
        tree_.show();
        tree_.Init(false);
        tree_.SetRowExpanded(0, true);
        // The folder rows come from a listing that runs in the background. Waiting for it before
        // adding the plain row fixes the numbering the tests rely on: 0 is the volume, 1 to 3 are
        // "f1" to "f3" and 4 is "plain".
        ASSERT_TRUE(test::TreeListingsCame(tree_));
        tree_.AddRow(QStringLiteral("plain"));
        ASSERT_EQ(tree_.ListCount(), 5);
    }
    void TearDown() override {
        tree_.hide();
        KavioStyleMng::ResetForTesting();
    }

    // The point is in viewport coordinates; dx shifts it sideways from the row's centre, for moves
    // that stay within the row.
    QPoint RowPoint(int row, int dx = 0) const {
        return tree_.visualItemRect(tree_.RowItem(row)).center() + QPoint(dx, 0);
    }
    // Three pixels above the lower edge there is no row as long as the few rows of SetUp leave the
    // viewport partly empty; in a scrolled tree this would hit one.
    QPoint BelowRows() const { return QPoint(30, tree_.viewport()->height() - 3); }
    // Moves the scripted mouse without sending an event, so the watcher sees the new place while
    // the tree hears nothing.
    void Point(QPoint local) {
        const QPoint screen = tree_.viewport()->mapToGlobal(local);
        mouse_->SetPosition({screen.x(), screen.y()});
    }
    void Enter(QPoint local) {
        // The position is set before the event goes out, so a watcher started by the entry begins
        // from the right place.
        Point(local);
        QEnterEvent e(local, local, tree_.viewport()->mapToGlobal(local));
        QCoreApplication::sendEvent(tree_.viewport(), &e);
    }
    void Move(QPoint local) {
        Point(local);
        QMouseEvent e(QEvent::MouseMove, local, tree_.viewport()->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(tree_.viewport(), &e);
    }
    void Leave() {
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(tree_.viewport(), &e);
    }
    // One sample of the rest watcher, 250 ms on.
    void Tick() {
        // The clock counts microseconds, so 250000 is a quarter of a second.
        now_ += 250000;
        // A failed ASSERT leaves only this helper, not the test that called it; it does keep the
        // next line from using a null watcher.
        ASSERT_TRUE(tree_.RestWatcher());
        tree_.RestWatcher()->Tick();
    }
    QImage Shot() { return tree_.viewport()->grab().toImage(); }
    QRect Cell(int row) const { return tree_.visualItemRect(tree_.RowItem(row)); }

    test::ScopedXdgHome xdg_;
    QTemporaryDir dir_;
    std::shared_ptr<ScriptedMouseState> mouse_ = std::make_shared<ScriptedMouseState>();
    double now_ = 1e9;
    BalloonLog balloons_;
    // Declared last and therefore destroyed first, while the log, clock and mouse that its balloon
    // and watcher refer to still exist.
    FolderViewerDirTree tree_;
};

} // namespace

TEST_F(FolderViewerDirTreeTest, TakesItsColoursFromTheThemeWhenItOpens) {
    // A second tree that never had Init called shows the colours before the theme is applied.
    FolderViewerDirTree unopened;
    EXPECT_EQ(unopened.FillColor(), QColor(0, 0, 0));
    EXPECT_EQ(unopened.TextColor(), QColor(0, 0, 0));
    EXPECT_EQ(tree_.FillColor(), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(tree_.TextColor(), QColor(0, 0, 0));
    EXPECT_EQ(tree_.font().pointSize(), 12);
}

TEST_F(FolderViewerDirTreeTest, TheFrameMixesFourFifthsFillWithOneFifthText) {
    struct Case {
        const char* label;
        QColor fill, text, frame;
    };
    // Each channel is (4 * fill + text) / 5 without its fraction. For 0xEE on black that is 952 /
    // 5 = 190, or 0xBE; in the dark theme 0x28 with 0xDE gives (160 + 222) / 5 = 76, or 0x4C.
    // Equal colours must come out unchanged.
    for (const Case& c : {Case{"grey on black", QColor(0xEE, 0xEE, 0xEE), QColor(0, 0, 0), QColor(0xBE, 0xBE, 0xBE)},
                          Case{"dark theme", QColor(0x25, 0x25, 0x28), QColor(0xDE, 0xDE, 0xDE),
                               QColor(0x4A, 0x4A, 0x4C)},
                          Case{"white on white", Qt::white, Qt::white, Qt::white}}) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FolderViewerDirTree::FrameColor(c.fill, c.text), c.frame);
    }
}

TEST_F(FolderViewerDirTreeTest, RowsShowTheFillAnIconOf16PixelsAndTheCaption20PixelsRight) {
    // The picture is twice the icon size, so the test also shows that it is scaled down and not
    // cut off or drawn at full size.
    auto red = PictureObject::CreateWithAlpha(32, 32);
    red->Image().fill(Qt::red);
    tree_.GetItemForRow(1)->Icon = red;
    const QImage shot = Shot();

    const QRect withIcon = Cell(1);
    const int x = withIcon.left() + 3; // the text origin
    const int middle = withIcon.top() + withIcon.height() / 2;
    // Near the right edge there is neither icon nor caption, so the plain fill must show.
    EXPECT_EQ(shot.pixelColor(withIcon.right() - 2, middle), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(shot.pixelColor(x + 1, middle), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(x + 14, middle), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(x + 17, middle), QColor(Qt::red)) << "the icon is 16 pixels wide";
    // The spare height is halved: in a row 20 pixels high, for example, the icon starts 2 pixels
    // below the top.
    const int iconTop = withIcon.top() + (withIcon.height() - 16) / 2;
    EXPECT_EQ(shot.pixelColor(x + 8, iconTop + 1), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(x + 8, iconTop + 17), QColor(Qt::red)) << "and 16 high, centred";

    // The caption: dark pixels only from the caption's x on.
    const auto firstInk = [&](const QRect& cell) {
        for (int px = cell.left(); px < cell.right(); ++px) {
            for (int py = cell.top(); py <= cell.bottom(); ++py) {
                const QColor c = shot.pixelColor(px, py);
                if (c.red() < 0x80 && c.green() < 0x80 && c.blue() < 0x80) return px - cell.left();
            }
        }
        return -1;
    };
    const int shifted = firstInk(withIcon);
    const int plain = firstInk(Cell(4)); // the row of no folder has no icon
    // The text origin is 3 and the icon shifts the caption by 20, so ink is expected from 23 on.
    // Up to 3 more pixels are allowed, since a letter need not begin exactly at its origin.
    EXPECT_GE(shifted, 3 + 20);
    EXPECT_LE(shifted, 3 + 20 + 3);
    EXPECT_GE(plain, 3);
    EXPECT_LE(plain, 3 + 3) << "without an icon the caption starts at the origin";
}

// Folder names often hold underscores: drawn a pixel below the text origin,
// the caption's lowest stroke must still lie inside its row.
TEST_F(FolderViewerDirTreeTest, AnUnderscoreBelowTheBaselineIsDrawnInsideItsRow) {
    // The two captions become rows 5 and 6 and differ only in the underscore, so a difference in
    // their lowest ink comes from it.
    tree_.AddRow(QStringLiteral("nn"));
    tree_.AddRow(QStringLiteral("n_n"));
    const QImage shot = Shot();
    const auto lowestInk = [&](const QRect& cell) {
        // Scans upwards from the cell's last line, so the first dark pixel met is the lowest one;
        // ink drawn outside the cell is not seen.
        for (int py = cell.bottom(); py >= cell.top(); --py)
            for (int px = cell.left(); px < cell.right(); ++px) {
                const QColor c = shot.pixelColor(px, py);
                if (c.red() < 0x80 && c.green() < 0x80 && c.blue() < 0x80) return py - cell.top();
            }
        return -1;
    };
    const int letters = lowestInk(Cell(5));
    ASSERT_GT(letters, 0);
    // If the underscore were cut off at the row's edge, both rows would end at about the same
    // height. The extra pixel keeps a small difference in the letters from passing as an
    // underscore.
    EXPECT_GT(lowestInk(Cell(6)), letters + 1) << "the underscore shows below the letters";
}

TEST_F(FolderViewerDirTreeTest, TheHoveredRowIsFramedButNotTheSelectedOne) {
    tree_.SetListIndex(3);
    Enter(RowPoint(2));
    // The pointer has not moved since it entered, so a single sample is enough for a rest, and
    // only then is a row hovered.
    Tick();
    ASSERT_EQ(tree_.FocusRowIndex(), 2);
    QImage shot = Shot();
    if (qEnvironmentVariableIsSet("KAVIO_SCREENSHOT_DIR")) { // to look at it
        tree_.grab().save(qEnvironmentVariable("KAVIO_SCREENSHOT_DIR") + QStringLiteral("/dirtree-hover.png"));
    }
    const QRect hovered = Cell(2);
    // Row 2 has its frame on the first and last pixel lines, in the mix of 0xEE and black; two
    // pixels further in, the plain fill must be back.
    EXPECT_EQ(shot.pixelColor(hovered.center().x(), hovered.top()), QColor(0xBE, 0xBE, 0xBE));
    EXPECT_EQ(shot.pixelColor(hovered.center().x(), hovered.bottom()), QColor(0xBE, 0xBE, 0xBE));
    EXPECT_EQ(shot.pixelColor(hovered.right() - 2, hovered.top() + 2), QColor(0xEE, 0xEE, 0xEE));

    // The rest has already happened, so this move changes the hovered row at once without another
    // Tick.
    Move(RowPoint(3));
    ASSERT_EQ(tree_.FocusRowIndex(), 3);
    shot = Shot();
    const QRect selected = Cell(3);
    EXPECT_NE(shot.pixelColor(selected.center().x(), selected.top()), QColor(0xBE, 0xBE, 0xBE));
    EXPECT_NE(shot.pixelColor(selected.right() - 2, selected.top() + 2), QColor(0xEE, 0xEE, 0xEE))
        << "the selected row keeps the list box's selection background";
    EXPECT_EQ(shot.pixelColor(hovered.center().x(), hovered.top()), QColor(0xEE, 0xEE, 0xEE))
        << "the frame left the row before";
}

TEST_F(FolderViewerDirTreeTest, TheBalloonOpensAtTheFirstRestBesideTheFolderRow) {
    Enter(RowPoint(1));
    EXPECT_FALSE(tree_.ShouldShowBallon());
    Move(RowPoint(2));
    Tick(); // the pointer moved since the entry: no rest yet
    EXPECT_EQ(balloons_.made, 0) << "no balloon before a rest";
    EXPECT_EQ(tree_.FocusRowIndex(), -1);
    // The pointer is where the last sample found it, which makes this the first rest. The balloon
    // opens for row 2, where the pointer stands, and not for row 1, where it entered.
    Tick();
    ASSERT_TRUE(tree_.ShouldShowBallon());
    EXPECT_EQ(tree_.FocusRowIndex(), 2);
    ASSERT_EQ(balloons_.made, 1);
    EXPECT_EQ(balloons_.previews, (QStringList{"f2"}));
    const QPoint rowTop = tree_.viewport()->mapToGlobal(Cell(2).topLeft());
    const QPoint treeLeft = tree_.mapToGlobal(QPoint(0, 0));
    // Left edge and width are those of the whole tree, top and height those of the row, so the
    // balloon is placed beside the tree at the height of the row.
    EXPECT_EQ(balloons_.points.last(),
              (Coordinates::sRect{treeLeft.x(), rowTop.y(), tree_.width(), Cell(2).height()}));
}

TEST_F(FolderViewerDirTreeTest, TheBalloonFollowsThePointerFromFolderRowToFolderRow) {
    Enter(RowPoint(1));
    Tick();
    // Ten pixels to either side of the centre are still in row 1, so the balloon is not placed
    // again.
    Move(RowPoint(1, 10));
    Move(RowPoint(1, -10));
    EXPECT_EQ(balloons_.points.size(), 1) << "nothing within a row";
    Move(RowPoint(3));
    EXPECT_EQ(balloons_.made, 1) << "the same balloon moves";
    EXPECT_EQ(balloons_.closed, 0);
    EXPECT_EQ(balloons_.points.size(), 2);
    EXPECT_EQ(balloons_.previews, (QStringList{"f1", "f3"}));
}

TEST_F(FolderViewerDirTreeTest, TheBalloonClosesOffTheFolderRowsAndReopensWithoutANewRest) {
    Enter(RowPoint(1));
    Tick();
    // Leaving the rows closes the balloon but keeps the mode on, which is why a later move onto a
    // folder row opens one without a Tick.
    Move(BelowRows());
    EXPECT_EQ(balloons_.closed, 1);
    EXPECT_EQ(tree_.PreviewBallon(), nullptr);
    EXPECT_EQ(tree_.FocusRowIndex(), -1);
    EXPECT_TRUE(tree_.ShouldShowBallon());
    // A row without a folder is hovered like the others, yet there is nothing to preview, so no
    // balloon is made.
    Move(RowPoint(4)); // the row without a folder
    EXPECT_EQ(balloons_.made, 1);
    EXPECT_EQ(tree_.FocusRowIndex(), 4);
    Move(RowPoint(1));
    EXPECT_EQ(balloons_.made, 2);
    EXPECT_EQ(balloons_.previews, (QStringList{"f1", "f1"}));
}

TEST_F(FolderViewerDirTreeTest, LeavingEndsTheModeAndANewEntryNeedsANewRest) {
    Enter(RowPoint(1));
    // The tree lets go of its watcher on leaving; this reference keeps the object alive so that
    // its stopping can still be checked.
    const std::shared_ptr<MouseWatcher> watcher = tree_.RestWatcher();
    Tick();
    Leave();
    EXPECT_FALSE(watcher->IsWatching());
    EXPECT_EQ(tree_.RestWatcher(), nullptr);
    EXPECT_EQ(balloons_.closed, 1);
    EXPECT_FALSE(tree_.ShouldShowBallon());
    EXPECT_EQ(tree_.FocusRowIndex(), -1);

    // The old rest no longer counts: after the move the first sample only notes the new place, and
    // the second one finds the pointer still there.
    Enter(RowPoint(1));
    Move(RowPoint(2));
    EXPECT_EQ(balloons_.made, 1);
    Tick();
    EXPECT_EQ(balloons_.made, 1);
    Tick(); // the pointer stood still for a sample: a rest
    Move(RowPoint(1));
    // The second balloon was made by the rest on "f2"; moving to "f1" reuses it, so the count
    // stays at 2 while a third preview is logged.
    EXPECT_EQ(balloons_.made, 2);
    EXPECT_EQ(balloons_.previews, (QStringList{"f1", "f2", "f1"}));
}

TEST_F(FolderViewerDirTreeTest, APointerThatNeverRestsOpensNothing) {
    Enter(RowPoint(1));
    // The 44 samples of 250 ms make 11 s, enough to pass the watcher's 10 s limit. The row changes
    // with each sample, so no two in a row find the pointer in the same place.
    for (int i = 1; i < 45; ++i) { // over 10 s of movement, never where it entered
        Point(RowPoint(1 + i % 3, i % 7));
        Tick();
        if (!tree_.RestWatcher()->IsWatching()) break;
    }
    EXPECT_FALSE(tree_.RestWatcher()->IsWatching()) << "the watcher gave up";
    EXPECT_EQ(balloons_.made, 0);
    // After the watcher has given up, moving over a row does not even hover it; the mode needs a
    // rest first.
    Move(RowPoint(2));
    EXPECT_EQ(tree_.FocusRowIndex(), -1);
}

TEST_F(FolderViewerDirTreeTest, AScrolledTreePlacesTheBalloonBesideTheVisibleRow) {
    for (int i = 0; i < 40; ++i) {
        // The added rows point to a real folder, so each can have a balloon, and forty of them
        // make the list taller than the viewport.
        tree_.AddItem(std::make_shared<MivoFolderTreeListItem>(FolderItem(dir_.filePath("vol/f2"))));
    }
    tree_.scrollToBottom();
    // The last row but one is in view once the tree is scrolled to the bottom.
    const int row = tree_.ListCount() - 2;
    ASSERT_GT(tree_.ScrollPosition(), 0);
    Enter(RowPoint(row));
    Tick();
    ASSERT_EQ(tree_.FocusRowIndex(), row);
    ASSERT_EQ(balloons_.points.size(), 1);
    // The top must be that of the row as scrolled on screen; counted from the first row of the
    // list it would lie far below the window.
    EXPECT_EQ(balloons_.points.last().y, tree_.viewport()->mapToGlobal(Cell(row).topLeft()).y());
    EXPECT_GT(balloons_.points.last().y, tree_.viewport()->mapToGlobal(QPoint(0, 0)).y());
}

TEST_F(FolderViewerDirTreeTest, TheDefaultBalloonIsTheFilePreviewBalloonClosedOnLeaving) {
    // Without a maker the tree falls back on its own balloon, which writes no log, so the test
    // looks for it among the application's top-level windows.
    tree_.SetBalloonMaker(nullptr);
    Enter(RowPoint(1));
    Tick();
    // A QPointer becomes null when its widget is deleted, so it can tell a deleted balloon from
    // one that is merely hidden.
    QPointer<BallonViewer> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* viewer = qobject_cast<BallonViewer*>(w); viewer && viewer->isVisible()) shown = viewer;
    }
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->PreviewTarget());
    EXPECT_EQ(shown->PreviewTarget()->GetFolderItem(), FolderItem(dir_.filePath("vol/f1")));
    Leave();
    // The deletion need not happen within Leave itself, so it is awaited.
    EXPECT_TRUE(test::WaitUntil([&] { return shown.isNull(); }, 5000)) << "closed and deleted";
    // The preview service is shared by the whole process; waiting until it is idle keeps its work
    // on "f1" from running on while the temporary folder is removed.
    EXPECT_TRUE(test::WaitUntil([] { return PreviewService::Shared().IsIdle(); }, 5000));
}
