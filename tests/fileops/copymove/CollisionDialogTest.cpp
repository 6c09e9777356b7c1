// The collision dialog, offscreen: rows, title, message, panels, folder
// counts, keys and the drawn cells.
#include "CopyMoveFixture.h"

#include "fileops/copymove/FileCounter.h"
#include "fileops/copymove/WinCopyMoveActionCollisionResolver.h"
#include "messages/MC.h"
#include "support/HostileText.h"
#include "support/MainThreadFsCalls.h"
#include "support/TextFit.h"

#include <QtGui/QCloseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace kavio::test {

namespace {

// Each test makes a colliding pair below the temporary root and fills a dialog with it. Most read
// the controls straight after Fill; those about answers run the dialog modally through ShowAndDo,
// and those about counts or pictures wait for the workers.
class CollisionDialogTest : public CopyMoveFixture {
protected:
    // Reads the tags stored with the rows, not their visible texts, so the order of the methods
    // can be checked in any language.
    QStringList Tags(const WinCopyMoveActionCollisionResolver& w) const {
        QStringList tags;
        for (int i = 0; i < w.PMMethod()->count(); ++i) tags << w.PMMethod()->itemData(i).toString();
        return tags;
    }
    // Runs the dialog modally and does `act` to it once it shows.
    void ShowAndDo(WinCopyMoveActionCollisionResolver& w, const FolderItem& s, const FolderItem& d,
                   std::function<void()> act) {
        // Queued before the dialog opens, because ShowWithCollision returns only when the dialog
        // is closed. The timer fires inside the modal loop, and the window as its context drops
        // the call if the window is gone first.
        QTimer::singleShot(0, &w, [&w, act] {
            if (!w.isVisible()) return;
            act();
        });
        w.ShowWithCollision(s, d, true);
    }
    // The text expected for a counted folder: the size, then the number of files in brackets.
    QString Counted(int64_t bytes, int files) const {
        return WinCopyMoveActionCollisionResolver::SizeText(bytes) + " (" +
               MC::FillMsg(MC::NItems(), QString::number(files)) + ")";
    }
};

TEST_F(CollisionDialogTest, SizeTexts) {
    EXPECT_EQ(WinCopyMoveActionCollisionResolver::SizeText(0), "-");
    // Exactly 1024 bytes still shows a dash, while 1536 bytes, divided by 1024, shows 1.5KB.
    EXPECT_EQ(WinCopyMoveActionCollisionResolver::SizeText(1024), "-");
    EXPECT_EQ(WinCopyMoveActionCollisionResolver::SizeText(1536), "1.5KB");
    EXPECT_EQ(WinCopyMoveActionCollisionResolver::SizeText(3 * 1024 * 1024), "3.0MB");
}

TEST_F(CollisionDialogTest, FileOverFile) {
    Dir("a");
    Dir("b");
    // The two lengths are chosen for their texts: the source shows 1.5KB and the destination, with
    // 1024 bytes, a dash.
    Write("a/x.jpg", QByteArray(1536, 'n'));
    Write("b/x.jpg", QByteArray(1024, 'o'));
    WinCopyMoveActionCollisionResolver w;
    w.Fill(At("a/x.jpg"), At("b/x.jpg"), true);
    // Two files have no merge row. The order matters to the tests below, which choose a method by
    // its index.
    EXPECT_EQ(Tags(w), QStringList({"keepboth", "replace", "skip"}));
    EXPECT_EQ(w.PMMethod()->itemText(0), MC::KeepBoth());
    EXPECT_EQ(w.PMMethod()->currentIndex(), 0);
    EXPECT_EQ(w.windowTitle(), MC::Kavio() + " : " + MC::Copy());
    EXPECT_EQ(w.LbMsg()->text(), MC::FillMsg(MC::Msg_CopyMove_CollisionWarn(), MC::File(), "x.jpg"));
    EXPECT_EQ(w.LbSPath()->text(), At("a/x.jpg").NativePath());
    EXPECT_EQ(w.LbDPath()->text(), At("b/x.jpg").NativePath());
    EXPECT_EQ(w.LbSSize()->text(), "1.5KB");
    EXPECT_EQ(w.LbDSize()->text(), "-");
    EXPECT_FALSE(w.LbSCDate()->text().isEmpty());
    EXPECT_FALSE(w.LbDMDate()->text().isEmpty());
    // A counter exists for a folder only; the size of a file is shown at once.
    EXPECT_EQ(w.CounterS(), nullptr);
    EXPECT_EQ(w.CounterD(), nullptr);
    EXPECT_EQ(w.size(), QSize(401, 496));
}

// A name with tags (and a folder with a blank) shows as written: the
// question keeps to its box, whole, with a name too long for it shortened
// in its middle; the paths read as they are, without a shell's
// backslashes; nothing in the dialog draws or links what the name points
// at.
TEST_F(CollisionDialogTest, ANameWithTagsShowsAsWrittenInItsPlace) {
    HostileText hostile;
    Dir("my pics");
    Dir("b");
    const QString name = hostile.LinkName();
    // The temporary byte arrays live until the end of the whole statement, so the pointer stays
    // valid while Write uses it.
    const FolderItem source = Write(("my pics/" + name.toUtf8()).constData(), "n");
    const FolderItem destination = Write(("b/" + name.toUtf8()).constData(), "o");
    WinCopyMoveActionCollisionResolver w;
    w.Fill(source, destination, true);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QString question = w.LbMsg()->text();
    // The message is cut at the placeholder of the name. The first half still holds the
    // placeholder for the kind, which is filled before the comparison.
    const QStringList around = MC::Msg_CopyMove_CollisionWarn().split(QStringLiteral("<2:name>"));
    // The name is shortened in its middle, so only its first and last eight characters can be
    // expected; the ellipsis checked below shows that it was shortened at all.
    EXPECT_TRUE(question.startsWith(MC::FillMsg(around[0], MC::File()) + name.left(8))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(name.right(8) + around[1])) << question.toStdString();
    EXPECT_TRUE(question.contains(QChar(0x2026)));
    EXPECT_EQ(w.LbSPath()->text(), root.NativePath() + "/my pics/" + name);
    EXPECT_EQ(w.LbDPath()->text(), root.NativePath() + "/b/" + name);
    for (QLabel* label : w.findChildren<QLabel*>()) EXPECT_EQ(label->textFormat(), Qt::PlainText);
    QString cut;
    // Only the question is judged here; texts of other controls that do not fit are passed over.
    for (const TextMiss& miss : TextsThatDoNotFit(&w))
        if (miss.control.contains("LbMsg")) cut += Describe("collision", {miss});
    EXPECT_TRUE(cut.isEmpty()) << cut.toStdString();
    EXPECT_FALSE(hostile.MarkDrawn(&w));
    // Clicks come after the check of the drawing, and no address may have been opened by them.
    hostile.ClickEverywhere(&w);
    EXPECT_TRUE(hostile.Opened().isEmpty());
}

TEST_F(CollisionDialogTest, FolderOverFolderCountsBothThenShowsSizeAndFiles) {
    Dir("a/F");
    Dir("b/F");
    // 2048 bytes here and one byte in the hidden file give the 2049 bytes and two files expected
    // below, so hidden files are counted.
    Write("a/F/1", QByteArray(2048, 'a'));
    Write("a/F/.2", "b");
    WinCopyMoveActionCollisionResolver w;
    w.Fill(At("a/F"), At("b/F"), false);
    // Merging is offered as a fourth row, since both sides are folders.
    EXPECT_EQ(Tags(w), QStringList({"keepboth", "replace", "skip", "merge"}));
    EXPECT_EQ(w.windowTitle(), MC::Kavio() + " : " + MC::Move());
    EXPECT_EQ(w.LbMsg()->text(), MC::FillMsg(MC::Msg_CopyMove_CollisionWarn(), MC::Folder(), "F"));
    EXPECT_EQ(w.LbSSize()->text(), MC::Running_r());
    EXPECT_EQ(w.LbDSize()->text(), MC::Running_r());
    // The two counts end independently, so both labels must have left their running text before
    // either is compared.
    ASSERT_TRUE(WaitUntil([&] { return w.LbSSize()->text() != MC::Running_r() && w.LbDSize()->text() != MC::Running_r(); }));
    EXPECT_EQ(w.LbSSize()->text(), Counted(2049, 2));
    // An empty folder shows the dash for its size but still gives its count of 0.
    EXPECT_EQ(w.LbDSize()->text(), "- (" + MC::FillMsg(MC::NItems(), "0") + ")");
}

TEST_F(CollisionDialogTest, FileOverFolderCountsOnlyTheFolder) {
    Dir("a");
    Dir("b/x");
    Write("a/x", "1");
    WinCopyMoveActionCollisionResolver w;
    w.Fill(At("a/x"), At("b/x"), true);
    // A file and a folder cannot be merged, so the fourth row is missing although one side is a
    // folder.
    EXPECT_EQ(Tags(w).size(), 3);
    EXPECT_EQ(w.CounterS(), nullptr);
    EXPECT_NE(w.CounterD(), nullptr);
}

TEST_F(CollisionDialogTest, ReturnEscapeAndCloseAnswer) {
    Dir("a");
    Dir("b");
    Write("a/x.jpg", "n");
    Write("b/x.jpg", "o");
    {
        WinCopyMoveActionCollisionResolver w;
        // Return accepts the row chosen at the start, which is to keep both.
        ShowAndDo(w, At("a/x.jpg"), At("b/x.jpg"), [&w] { QTest::keyClick(&w, Qt::Key_Return); });
        EXPECT_TRUE(w.AnsIsOk());
        EXPECT_EQ(w.AnsMethod(), "keepboth");
        EXPECT_FALSE(w.AnsIsApplyAll());
    }
    {
        WinCopyMoveActionCollisionResolver w;
        ShowAndDo(w, At("a/x.jpg"), At("b/x.jpg"), [&w] {
            // Index 1 is the replace row. The choices are made before Escape so that the test can
            // tell a cancelled dialog with its answers kept from one that was reset.
            w.PMMethod()->setCurrentIndex(1);
            w.CBApplyAll()->setChecked(true);
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        EXPECT_FALSE(w.AnsIsOk());
        EXPECT_EQ(w.AnsMethod(), "replace");  // still readable
        EXPECT_TRUE(w.AnsIsApplyAll());
    }
    {
        WinCopyMoveActionCollisionResolver w;
        ShowAndDo(w, At("a/x.jpg"), At("b/x.jpg"), [&w] { w.close(); });
        EXPECT_FALSE(w.AnsIsOk());
    }
    {
        WinCopyMoveActionCollisionResolver w;
        ShowAndDo(w, At("a/x.jpg"), At("b/x.jpg"), [&w] {
            w.PMMethod()->setCurrentIndex(2);
            // The button accepts like Return, this time with the third row, skip, chosen.
            w.PushButton1()->click();
        });
        EXPECT_TRUE(w.AnsIsOk());
        EXPECT_EQ(w.AnsMethod(), "skip");
    }
}

TEST_F(CollisionDialogTest, BothCellsAreDrawn) {
    Dir("a");
    Dir("b");
    Write("a/x.jpg", "n");
    Write("b/x.jpg", "o");
    WinCopyMoveActionCollisionResolver w;
    // The facts as the planning worker read them: the dialog asks the
    // items' disk nothing, the cells are drawn on workers.
    const CollisionFacts facts = CollisionFacts::Read(At("a/x.jpg"), At("b/x.jpg"));
    const std::vector<FsCall> calls = MainThreadFsCalls([&] {
        w.Fill(facts, true);
        EXPECT_FALSE(w.HasCellPictures());
        // Inside a lambda a failed ASSERT leaves the lambda only; the checks after the recording
        // still run.
        ASSERT_TRUE(WaitUntil([&w] { return w.HasCellPictures(); }));
        EXPECT_EQ(w.LbDSize()->text(), QStringLiteral("-"));
    });
    std::vector<FsCall> mine;
    // Calls on paths outside the temporary root are left out, since the toolkit may read files of
    // its own while the dialog is drawn.
    for (const FsCall& call : calls)
        if (QString::fromStdString(call.path).startsWith(root.NativePath())) mine.push_back(call);
    EXPECT_TRUE(mine.empty()) << Describe(mine);
    const QImage shot = w.grab().toImage();
    const QColor background = shot.pixelColor(5, 150);
    for (QLabel* canvas : {w.Canvas1(), w.Canvas2()}) {
        int inked = 0;
        const QRect r = canvas->geometry();
        // Every second pixel in both directions is compared with the background, which is enough
        // to tell a drawn cell from an empty one. The bounds are inclusive because bottom and
        // right of a QRect are its last row and column.
        for (int y = r.top(); y <= r.bottom(); y += 2)
            for (int x = r.left(); x <= r.right(); x += 2) inked += shot.pixelColor(x, y) != background;
        EXPECT_GT(inked, 50) << canvas->objectName().toStdString();
    }
}

TEST_F(CollisionDialogTest, ClosingWhileCountingDropsTheResult) {
    Dir("a/F");
    Dir("b/F");
    std::shared_ptr<FileCounter> counter;
    {
        WinCopyMoveActionCollisionResolver w;
        w.Fill(At("a/F"), At("b/F"), true);
        // The shared pointer keeps the counter alive after the window is destroyed at the end of
        // this block, so the count can end without its window.
        counter = w.CounterS();
    }
    // The counter outlives the window here; its callback finds no window.
    ASSERT_TRUE(WaitUntil([&] { return counter->IsFinished(); }));
    // Handles events for a moment longer, so that a callback still in the queue is delivered while
    // the window is gone. The test passes if that does no harm.
    QTest::qWait(20);
}

} // namespace

} // namespace kavio::test
