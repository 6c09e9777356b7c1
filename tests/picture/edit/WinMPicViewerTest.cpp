// The developer's window "Picture memory status" over the managed-picture
// tables.
#include "picture/edit/MPicMng.h"
#include "picture/edit/WinMPicViewer.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

namespace kavio {
namespace {

Picture Solid(int w, int h, QColor colour) {
    // 32 is the depth in bits, which the window shows in its last column and uses for the memory
    // total.
    Picture p = MPicMng::NewMPicture(w, h, 32, 1, 1);
    p->Image().fill(colour);
    return p;
}

// The reference does not keep the picture alive: the caller has to hold the Picture for as long as
// its row should read "Alive".
MPictureRefPtr Registered(const Picture& p) {
    auto ref = std::make_shared<MPictureRef>(p);
    MPicMng::Register(ref);
    return ref;
}

QStringList Row(QTableWidget* list, int row) {
    QStringList out;
    // A cell without an item gives "?", which keeps it apart from a cell whose text is empty.
    for (int c = 0; c < list->columnCount(); ++c) out << (list->item(row, c) ? list->item(row, c)->text() : "?");
    return out;
}

QStringList Column(QTableWidget* list, int column) {
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r) out << list->item(r, column)->text();
    return out;
}

void CloseAndDelete(QWidget* w) {
    w->close();
    // The deletion asked for by closing is only posted, and would wait for an event loop.
    // Delivering it here makes Instance() null as soon as this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Gives each test empty picture tables and its own window. The window is made by the first call of
// win(), so a test can register pictures before it exists.
class MonitorWindow : public ::testing::Test {
protected:
    MonitorWindow() { MPicMng::ResetForTesting(); }
    ~MonitorWindow() override {
        // Instance() only looks for a window, where Shared() would make one just to close it. The
        // window goes before the tables it displays are reset.
        if (WinMPicViewer* w = WinMPicViewer::Instance()) CloseAndDelete(w);
        MPicMng::ResetForTesting();
    }
    // The preview as drawn.
    QImage Preview() { return win()->CaView()->grab().toImage(); }
    // Read from the canvas's palette, so the comparison holds under any colour scheme.
    QColor Blank() { return win()->CaView()->palette().color(QPalette::Window); }
    WinMPicViewer* win() { return WinMPicViewer::Shared(); }
};

TEST_F(MonitorWindow, OneWindowOpensFilledAndANewOneStartsAfresh) {
    WinMPicViewer* w = WinMPicViewer::Shared();
    EXPECT_EQ(WinMPicViewer::Shared(), w);
    EXPECT_EQ(w->windowTitle(), "Picture memory status");
    EXPECT_EQ(w->size(), QSize(704, 400));
    EXPECT_EQ(w->LBRefs()->rowCount(), 0);
    EXPECT_EQ(w->LaCount()->text(), "0");
    // The right and bottom margins are 20 each: 704 − 474 − 210 and 400 − 139 − 241.
    EXPECT_EQ(w->CaView()->geometry(), QRect(474, 139, 210, 241));
    EXPECT_TRUE(w->TUpdate()->isActive());
    EXPECT_EQ(w->TUpdate()->interval(), 3000);
    const QImage blank = Preview();
    EXPECT_EQ(blank.pixelColor(105, 120), Blank());

    // The preview follows the window's size.
    w->show();
    w->resize(800, 500);
    // The corner stays and the margins of 20 are kept, so the canvas takes up all the growth: 800
    // − 474 − 20 = 306 and 500 − 139 − 20 = 341.
    EXPECT_EQ(w->CaView()->geometry(), QRect(474, 139, 306, 341));

    // "AutoUpdate" off stops the timer, on starts it again.
    w->CBAutoUpdate()->setChecked(false);
    EXPECT_FALSE(w->TUpdate()->isActive());
    w->CBAutoUpdate()->setChecked(true);
    EXPECT_TRUE(w->TUpdate()->isActive());
    // Both boxes are left opposite to how a window opens, so the new window below shows whether
    // anything was carried over.
    w->CBAutoUpdate()->setChecked(false);
    w->CBShowReleased()->setChecked(true);

    CloseAndDelete(w);
    EXPECT_EQ(WinMPicViewer::Instance(), nullptr);
    WinMPicViewer* again = WinMPicViewer::Shared();
    EXPECT_TRUE(again->CBAutoUpdate()->isChecked());
    EXPECT_FALSE(again->CBShowReleased()->isChecked());
    EXPECT_TRUE(again->TUpdate()->isActive());
}

TEST_F(MonitorWindow, RowsCountAndMemoryOfTheLivePictures) {
    const Picture a = Solid(100, 100, Qt::red), b = Solid(100, 100, Qt::blue);
    const MPictureRefPtr ra = Registered(a), rb = Registered(b);
    win()->UpdateView();
    ASSERT_EQ(win()->LBRefs()->rowCount(), 2);
    const QStringList row = Row(win()->LBRefs(), 0);
    EXPECT_EQ(row[0], QString::number(ra->GetId()));
    EXPECT_EQ(row[1], "Alive");
    EXPECT_FALSE(row[2].isEmpty());
    EXPECT_EQ(row.mid(3), (QStringList{"", "100", "100", "32"}));
    EXPECT_EQ(win()->LaCount()->text(), "2");
    // The total is divided by 1024: 80000 ÷ 1024 = 78.125, shown with one decimal.
    EXPECT_EQ(win()->LaMem()->text(), "78.1KB"); // 2 × 100 × 100 × 32 ÷ 8 = 80000 bytes

    // A missing entry: a "Nil" row that counts and adds nothing.
    win()->SetTables({nullptr, [&] { return std::vector<MPictureRefPtr>{ra, nullptr, rb}; },
                      [] { return std::vector<MPictureRefPtr>{}; }});
    win()->UpdateView();
    ASSERT_EQ(win()->LBRefs()->rowCount(), 3);
    EXPECT_EQ(Row(win()->LBRefs(), 1), (QStringList{"Nil", "", "", "", "", "", ""}));
    EXPECT_EQ(win()->LaCount()->text(), "3");
    EXPECT_EQ(win()->LaMem()->text(), "78.1KB");
    win()->LBRefs()->selectRow(1);
    // A "Nil" row can be selected but stands for no reference.
    EXPECT_EQ(win()->GetFocusRef(), nullptr);
}

TEST_F(MonitorWindow, TheSelectionStaysWhileItsReferenceIsListed) {
    // Released pictures are listed only in debug mode, which the last part of this test needs.
    MPicMng::SetDebug();
    Picture a = Solid(40, 30, Qt::red);
    const Picture b = Solid(40, 30, Qt::blue);
    const MPictureRefPtr ra = Registered(a), rb = Registered(b);
    win()->UpdateView();
    win()->LBRefs()->selectRow(1);
    ASSERT_EQ(win()->GetFocusRef(), rb);

    const Picture c = Solid(10, 10, Qt::green);
    const MPictureRefPtr rc = Registered(c);
    win()->PushButton1()->click(); // "UpdateNow"
    EXPECT_EQ(win()->LBRefs()->rowCount(), 3);
    // The selection follows the reference and survives the list being filled again with one row
    // more.
    EXPECT_EQ(win()->GetFocusRef(), rb);

    // A selected picture that goes: its row stays until the next refresh,
    // with a blank preview; then it is listed only among the released rows.
    win()->LBRefs()->selectRow(0);
    ASSERT_EQ(win()->GetFocusRef(), ra);
    EXPECT_EQ(Preview().pixelColor(105, 120), QColor(Qt::red));
    // Drops the last owner of the picture. The row and the selection stay, but there is nothing
    // left to draw.
    a.reset();
    EXPECT_EQ(Preview().pixelColor(105, 120), Blank());
    EXPECT_EQ(win()->LBRefs()->rowCount(), 3);
    win()->UpdateView();
    // The released reference has left the live rows, and ShowReleased is still off, so it appears
    // nowhere and the selection is lost with it.
    EXPECT_EQ(Column(win()->LBRefs(), 0), (QStringList{QString::number(rb->GetId()), QString::number(rc->GetId())}));
    EXPECT_EQ(win()->GetFocusRef(), nullptr);
    EXPECT_EQ(win()->LaCount()->text(), "2");

    // Listed among the released rows, a selected released row stays
    // selected too.
    win()->CBShowReleased()->setChecked(true);
    win()->UpdateView();
    ASSERT_EQ(win()->LBRefs()->rowCount(), 3);
    // Released rows come after the live ones: rb and rc fill rows 0 and 1, and ra is row 2.
    win()->LBRefs()->selectRow(2);
    ASSERT_EQ(win()->GetFocusRef(), ra);
    win()->UpdateView();
    EXPECT_EQ(win()->GetFocusRef(), ra);
    EXPECT_EQ(Row(win()->LBRefs(), 2)[1], "Released");
}

// Runs the four combinations of debug mode and the box. Only both together add the released row,
// and it never counts towards the number or the memory of the live pictures.
TEST_F(MonitorWindow, ReleasedRowsShowOnlyWithShowReleasedInDebugModeAtTheNextRefresh) {
    struct Case {
        const char* label;
        bool debug;
        bool showReleased;
        int rowsAfterRefresh;
    };
    for (const Case& c : {Case{"neither", false, false, 1}, Case{"ShowReleased without debug mode", false, true, 1},
                          Case{"debug mode, ShowReleased off", true, false, 1}, Case{"both", true, true, 2}}) {
        SCOPED_TRACE(c.label);
        MPicMng::ResetForTesting();
        if (c.debug) MPicMng::SetDebug();
        Picture gone = Solid(16, 16, Qt::red);
        const Picture kept = Solid(16, 16, Qt::blue);
        const MPictureRefPtr rGone = Registered(gone), rKept = Registered(kept);
        // The window is the same one for all cases, so the box still holds the last case's state
        // and is cleared first.
        win()->CBShowReleased()->setChecked(false);
        win()->UpdateView();
        gone.reset();
        win()->UpdateView();
        ASSERT_EQ(win()->LBRefs()->rowCount(), 1);
        win()->CBShowReleased()->setChecked(c.showReleased);
        EXPECT_EQ(win()->LBRefs()->rowCount(), 1); // not before the next refresh
        win()->PushButton1()->click();
        ASSERT_EQ(win()->LBRefs()->rowCount(), c.rowsAfterRefresh);
        EXPECT_EQ(win()->LaCount()->text(), "1");
        // 1024 bytes make exactly 1.0KB; counting the released picture as well would give 2.0KB.
        EXPECT_EQ(win()->LaMem()->text(), "1.0KB"); // 16 × 16 × 32 ÷ 8 bytes: the kept one only
        if (c.rowsAfterRefresh == 2) {
            const QStringList row = Row(win()->LBRefs(), 1);
            EXPECT_EQ(row[0], QString::number(rGone->GetId()));
            EXPECT_EQ(row[1], "Released");
            // This column is filled for a released picture and empty for a live one.
            EXPECT_FALSE(row[3].isEmpty());
        }
    }
}

TEST_F(MonitorWindow, ThePreviewIsCentredAndNeverEnlarged) {
    struct Case {
        const char* label;
        int w, h;
        QRect drawn; // on the 210 × 241 canvas
    };
    // The offsets are half the free space, rounded down: (210 − 20) ÷ 2 = 95 and (241 − 10) ÷ 2 =
    // 115. The larger ones are halved, 420 × 120 to 210 × 60 and 100 × 482 to 50 × 241, and then
    // centred the same way.
    const Case cases[] = {
        {"smaller: its own size", 20, 10, QRect(95, 115, 20, 10)},
        {"wider: shrunk to the width", 420, 120, QRect(0, 90, 210, 60)},
        {"taller: shrunk to the height", 100, 482, QRect(80, 0, 50, 241)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Picture p = Solid(c.w, c.h, Qt::red);
        const MPictureRefPtr ref = Registered(p);
        win()->UpdateView();
        // The picture just registered is in the last row.
        win()->LBRefs()->selectRow(win()->LBRefs()->rowCount() - 1);
        ASSERT_EQ(win()->GetFocusRef(), ref);
        const QImage shot = Preview();
        ASSERT_EQ(shot.size(), QSize(210, 241));
        const QRect r = c.drawn;
        for (const QPoint inside : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(), r.center()}) {
            EXPECT_EQ(shot.pixelColor(inside), QColor(Qt::red)) << inside.x() << "," << inside.y();
        }
        // One pixel beyond each edge must be blank, which together with the red corners fixes the
        // drawn size exactly. QRect's bottom right is the last pixel inside, so adding 1 steps
        // out.
        for (const QPoint outside : {r.topLeft() - QPoint(1, 0), r.topLeft() - QPoint(0, 1),
                                     r.bottomRight() + QPoint(1, 0), r.bottomRight() + QPoint(0, 1)}) {
            // A picture that fills the canvas in one direction has no neighbours there: x = −1,
            // for example, is skipped.
            if (!shot.rect().contains(outside)) continue;
            EXPECT_EQ(shot.pixelColor(outside), Blank()) << outside.x() << "," << outside.y();
        }
        // Saves a picture of the window for looking at, only when the variable names a folder; no
        // check depends on it.
        if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) {
            win()->grab().save(qEnvironmentVariable("KAVIO_SHOTS") + "/picture-memory-" + QString::number(c.w) +
                               ".png");
        }
        MPicMng::ResetForTesting();
    }
}

TEST_F(MonitorWindow, TheTimerRefreshesTheList) {
    win()->UpdateView();
    ASSERT_EQ(win()->LBRefs()->rowCount(), 0);
    const Picture p = Solid(4, 4, Qt::red);
    // The returned reference is dropped at once; the table's own hold on it is enough for the row
    // to appear.
    Registered(p);
    // Restarts the window's own timer at 10 ms in place of its 3000, so the refresh comes from the
    // timer and the test need not wait for it.
    win()->TUpdate()->start(10);
    EXPECT_TRUE(test::WaitUntil([&] { return win()->LBRefs()->rowCount() == 1; }));
}

} // namespace
} // namespace kavio
