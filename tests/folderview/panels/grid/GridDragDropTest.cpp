// The grid's drag and drop: the start of a drag of items, drag-over
// highlighting and springing folders, and drops. Drags are not run (the
// panel's DragRunner records them); drag-over and drop come as direct calls
// and as synthetic Qt events.
#include "InputFixture.h"

#include "model/CopyMoveService.h"
#include "support/FakeCopyMove.h"
#include "support/MainThreadFsCalls.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "model/kinds/KavioPickupMng.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>

namespace kavio {
namespace {

using V = std::vector<int>;

using RecordingService = test::FakeCopyMove;

// Drives the panel's drag handlers and checks what they hand on, with each way out replaced by a
// recorder: a fake copy-and-move service for drops, a hook for dropped pictures and DragRunner for
// drags. Tests open a folder, select items by their numbers from 1, send presses, moves and drops
// at points inside cells, and then read the recorders, the selection and the panel's spring state.
// Press and internal spring times come from now, a clock in microseconds that tests move by hand;
// external springs wait on a TaskWaitRun. The service, the hooks and the settings are global, so
// SetUp and TearDown both set them.
class DragFixture : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        service = std::make_shared<RecordingService>();
        CopyMoveServices::SetService(service);
        // The probe reads the field whenever it is called, so a test holds or lets go of the copy
        // key by setting copyDown.
        CopyMoveServices::SetCopyModifierProbe([this] { return copyDown; });
        ViewerCommandHooks::SetCreateImgFileHook([this](const ViewerRef&, const kavio::Picture& p) {
            savedPictures.push_back(p);
            return saveAnswer;
        });
        FolderViewerMng::SetShouldUseSpringFolder(true);
        KavioPickupMng::SetIsEnablePickupItemDragging(false);
    }
    void TearDown() override {
        // The probe and the picture hook capture this fixture and would dangle if they outlived
        // it.
        CopyMoveServices::SetService(nullptr);
        CopyMoveServices::SetCopyModifierProbe(nullptr);
        ViewerCommandHooks::SetCreateImgFileHook(nullptr);
        FolderViewerMng::SetShouldUseSpringFolder(true);
        KavioPickupMng::SetIsEnablePickupItemDragging(false);
        InputFixture::TearDown();
    }

    // Records the drags the panel starts.
    void RecordDrags() {
        // A QDrag owns its mime data, so what the tests need is copied out here and no pointer
        // into the drag is kept.
        panel->DragRunner = [this](QDrag& drag) {
            const QMimeData* data = drag.mimeData();
            QStringList names;
            for (const QUrl& url : data->urls()) names << QFileInfo(url.toLocalFile()).fileName();
            drags.push_back(names);
            marks.push_back(data->data(QString::fromLatin1(KavioFileViewPanel::kDragMime)));
            pixmaps.push_back(drag.pixmap());
        };
    }

    // Items count from 1 and files from 0: FileName(2) reads files[1].
    QString FileName(int n) const { return files[size_t(n - 1)]->TrueFolderItem().Name(); }
    QString PathOf(int n) const { return files[size_t(n - 1)]->TrueFolderItem().NativePath(); }

    // The data carries URLs only, without the panel's private type, so it looks like a drag from
    // another program. The caller owns it.
    std::unique_ptr<QMimeData> FilesData(std::vector<int> items) {
        auto data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (int n : items) urls << QUrl::fromLocalFile(PathOf(n));
        data->setUrls(urls);
        return data;
    }

    std::shared_ptr<RecordingService> service;
    bool copyDown = false;
    bool saveAnswer = true;
    std::vector<kavio::Picture> savedPictures;
    // drags, marks and pixmaps grow together: the same index in each belongs to the same drag.
    std::vector<QStringList> drags;
    std::vector<QByteArray> marks;
    std::vector<QPixmap> pixmaps;
};

TEST_F(DragFixture, DragStartsPastTheThresholdWithTheLeadFirstAndTheMark) {
    Open();
    RecordDrags();
    Select({1, 2, 3});
    const QPoint p = Picture(2);
    Press(p);
    // A plain press on an item already selected must keep the whole selection, or the drag would
    // carry item 2 alone.
    EXPECT_EQ(Selected(), V({1, 2, 3}));
    // 4 points: not yet; 5: a drag.
    panel->Event_MouseDrag(p.x() + 4, p.y());
    EXPECT_TRUE(drags.empty());
    panel->Event_MouseDrag(p.x() + 5, p.y());
    ASSERT_EQ(drags.size(), 1u);
    // The pressed item leads and the rest follow in number order: a press on 2 with 1, 2 and 3
    // selected gives 2, 1, 3.
    EXPECT_EQ(drags[0], (QStringList{FileName(2), FileName(1), FileName(3)}));
    EXPECT_EQ(marks[0], QByteArray("kvDg"));
    EXPECT_FALSE(pixmaps[0].isNull());
    // The press record is used up by the drag, which is why the move to 9 points below starts no
    // second one.
    EXPECT_FALSE(panel->MouseClickInfo) << "one drag per press";
    panel->Event_MouseDrag(p.x() + 9, p.y());
    EXPECT_EQ(drags.size(), 1u);
    panel->Event_MouseUp(p.x() + 9, p.y());
    EXPECT_EQ(panel->StatesDragType, 0);

    // After 250 ms, 3 points on either axis are enough; 2 are not.
    now += 1e6;
    Press(p);
    // One microsecond past the 250 ms, to be just over the limit.
    now += 250001;
    panel->Event_MouseDrag(p.x(), p.y() + 2);
    EXPECT_EQ(drags.size(), 1u);
    panel->Event_MouseDrag(p.x(), p.y() + 3);
    EXPECT_EQ(drags.size(), 2u);

    // A Shift press that deselects an item still drags it as the lead.
    now += 1e6;
    Press(Picture(3), true);
    // Item 3 has left the selection, yet the drag below lists it first and then the remaining 1
    // and 2.
    EXPECT_EQ(Selected(), V({1, 2}));
    panel->Event_MouseDrag(Picture(3).x() + 6, Picture(3).y());
    ASSERT_EQ(drags.size(), 3u);
    EXPECT_EQ(drags[2], (QStringList{FileName(3), FileName(1), FileName(2)}));
}

TEST_F(DragFixture, NoDragOutOfAPickUpFolderUnlessAllowed) {
    Open();
    auto pickup = KavioFile::Make<KavioPickUpFolder>(FolderItem(Path(QStringLiteral("list.pickup"))));
    pickup->MoveFInto({files[0]->TrueFolderItem(), files[1]->TrueFolderItem()});
    ASSERT_EQ(pickup->Count(), 2);
    panel->SetFolder(pickup);
    viewer->folder = pickup;
    Paint(*panel);
    RecordDrags();
    const QPoint p = Picture(1);
    Press(p);
    panel->Event_MouseDrag(p.x() + 10, p.y());
    EXPECT_TRUE(drags.empty());
    // The refused move did not use up the press: once the setting is on, the next move starts the
    // drag without a new press. The setting is therefore looked up at each move, not when the
    // button goes down.
    KavioPickupMng::SetIsEnablePickupItemDragging(true);
    panel->Event_MouseDrag(p.x() + 11, p.y());
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(marks[0], QByteArray("kvDg"));
}

// Files dropped on a pick-up list's window are looked at on a worker: a
// dropped item on a disk that does not answer must not hold the window. They
// are listed once looked at.
TEST_F(DragFixture, ADropOnAPickUpListAsksTheDroppedItemsNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    Open();
    auto pickup = KavioFile::Make<KavioPickUpFolder>(FolderItem(Path(QStringLiteral("list.pickup"))));
    pickup->MoveFInto({files[0]->TrueFolderItem()});
    panel->SetFolder(pickup);
    viewer->folder = pickup;
    Paint(*panel);
    const std::unique_ptr<QMimeData> drag = FilesData({3, 4});
    const std::vector<test::FsCall> calls =
        test::MainThreadFsCalls([&] { panel->Event_DropObject(*drag, Empty().x(), Empty().y()); });
    // Only the paths of the two dropped items are ruled out; calls on other paths do not fail the
    // test.
    for (const test::FsCall& call : calls)
        for (int n : {3, 4}) EXPECT_NE(call.path, PathOf(n).toStdString()) << test::Describe({call});
    // The list began with one item, so both dropped ones make three. They arrive from the worker,
    // hence the wait.
    ASSERT_TRUE(test::WaitUntil([&] { return pickup->Count() == 3; }));
    // Item 4 was dropped after item 3 and stands last, so the order of the drop is kept.
    EXPECT_EQ(pickup->GetContentsAtNum(3)->LastKnownItem().NativePath(), PathOf(4));
    EXPECT_TRUE(service->calls.empty()) << "nothing moved";
}

TEST_F(DragFixture, DragOverHighlightsOnlyAFolderCellsSelectablePart) {
    Open(12, {3, 4});
    Select({1, 2});
    // The rows depend on their order, as each starts from the selection the one before left. The
    // first three leave {1, 2} alone, the two folders replace it with {3} and then {4}, and a
    // plain file afterwards does not bring the old selection back.
    struct Row {
        const char* label;
        QPoint point;
        V after;
    } rows[] = {{"a plain file", Picture(2), {1, 2}},
                {"a folder cell's margin", Margin(3), {1, 2}},
                {"empty space", Empty(), {1, 2}},
                {"a folder", Picture(3), {3}},
                {"the next folder", Picture(4), {4}},
                {"moving on keeps it", Picture(6), {4}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The last argument tells whether the drag began in the panel; false means it came from
        // outside.
        panel->Event_DragOver(row.point.x(), row.point.y(), false);
        EXPECT_EQ(Selected(), row.after);
    }
    EXPECT_EQ(panel->CrFolder()->GetFocusedNum(), 0) << "highlighting does not focus";
    panel->Event_DragExit();
    EXPECT_EQ(Selected(), V({4}));
}

// Hovering a drag and making a drag's data go by what the folder's listing
// saw: a disk that does not answer must not hold the pointer.
TEST_F(DragFixture, DragOverAndADragsDataAskTheDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    Open(12, {3});
    // Declared outside the measured call so that the data can be examined after it. MakeDragData
    // returns a plain pointer, which this takes over.
    std::unique_ptr<QMimeData> data;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        // The points cover a plain file, a folder, its margin and empty space, and end on the
        // folder again.
        for (const QPoint p : {Picture(2), Picture(3), Margin(3), Empty(), Picture(3)})
            panel->Event_DragOver(p.x(), p.y(), false);
        data.reset(panel->MakeDragData(files[2], panel->CrFolder()->Selection()));
    });
    // A call whose path begins with this directory fails the test, which covers the directory
    // itself and whatever lies in it.
    const QString root = QFileInfo(PathOf(1)).absolutePath();
    for (const test::FsCall& call : calls)
        EXPECT_NE(call.path.rfind(root.toStdString(), 0), 0u) << test::Describe({call});
    EXPECT_EQ(Selected(), V({3})) << "the folder cell was the target";
    ASSERT_TRUE(data);
    EXPECT_EQ(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(PathOf(3))}));
    panel->Event_DragExit();
}

TEST_F(DragFixture, InternalSpringOpensAfterMoreThanASecondStill) {
    Open(12, {3});
    FolderViewerMng::SetShouldUseSpringFolder(false); // internal drags ignore it
    const QPoint p = Picture(3);
    panel->Event_DragOver(p.x(), p.y(), true);
    EXPECT_TRUE(panel->IsSpringTimerActive());
    // Lands exactly on the limit: the wait must be longer than a second, so nothing opens yet.
    now += 1e6;
    panel->Event_DragOver(p.x(), p.y(), true);
    EXPECT_TRUE(viewer->opened.empty()) << "exactly one second";
    // A move, even within the cell, restarts the second.
    panel->Event_DragOver(p.x() + 1, p.y(), true);
    now += 1e6;
    panel->Event_DragOver(p.x() + 1, p.y(), true);
    EXPECT_TRUE(viewer->opened.empty());
    // Now 1,000,001 microseconds have passed since the move to p.x() + 1, the first value over the
    // limit.
    now += 1;
    panel->Event_DragOver(p.x() + 1, p.y(), true);
    ASSERT_EQ(viewer->opened.size(), 1u);
    EXPECT_EQ(viewer->opened[0]->TrueFolderItem().NativePath(), PathOf(3));
    // Zero means that no hover is being timed; opening the folder resets it, as leaving does
    // further down.
    EXPECT_EQ(panel->MouseSpringStartMS, 0);

    // Over a plain file nothing springs.
    panel->Event_DragOver(Picture(2).x(), Picture(2).y(), true);
    EXPECT_FALSE(panel->IsSpringTimerActive());
    // Twice the time needed over a folder, and the count stays at the one opened before.
    now += 2e6;
    panel->Event_DragOver(Picture(2).x(), Picture(2).y(), true);
    EXPECT_EQ(viewer->opened.size(), 1u);

    // The timer stands in for Qt's missing still notifications, and stops
    // when the drag leaves.
    panel->Event_DragOver(p.x(), p.y(), true);
    EXPECT_TRUE(panel->IsSpringTimerActive());
    panel->Event_DragExit();
    EXPECT_FALSE(panel->IsSpringTimerActive());
    EXPECT_EQ(panel->MouseSpringStartMS, 0);
}

TEST_F(DragFixture, ExternalSpringWaitsASecondAndStopsWhenTheDragGoes) {
    Open(12, {3});
    const QPoint p = Picture(3);
    panel->Event_DragOver(p.x(), p.y(), false);
    ASSERT_TRUE(panel->MouseSpringWaiter);
    // The panel replaces its waiter at the next notification. Keeping a reference to the old one
    // lets the test see that it was stopped, not merely let go.
    const std::shared_ptr<TaskWaitRun> first = panel->MouseSpringWaiter;
    EXPECT_TRUE(first->IsPending());
    EXPECT_EQ(first->Period(), 1000);
    // Every notification stops it and, over a folder, starts a new one.
    panel->Event_DragOver(p.x(), p.y(), false);
    EXPECT_FALSE(first->IsPending());
    const std::shared_ptr<TaskWaitRun> second = panel->MouseSpringWaiter;
    ASSERT_TRUE(second);
    panel->Event_DragExit();
    EXPECT_FALSE(second->IsPending()) << "a folder never springs open after the drag has gone";
    EXPECT_FALSE(panel->MouseSpringWaiter);

    panel->Event_DragOver(p.x(), p.y(), false);
    const std::shared_ptr<TaskWaitRun> third = panel->MouseSpringWaiter;
    ASSERT_TRUE(third);
    // The drop lands on empty space, away from the folder, and still has to stop the wait.
    panel->Event_DropObject(*FilesData({5}), Empty().x(), Empty().y());
    EXPECT_FALSE(third->IsPending());

    // The setting governs drags from outside: with it off, hovering over a folder makes no waiter
    // at all.
    FolderViewerMng::SetShouldUseSpringFolder(false);
    panel->Event_DragOver(p.x() + 1, p.y(), false);
    EXPECT_FALSE(panel->MouseSpringWaiter);
}

TEST_F(DragFixture, DropMovesIntoTheHighlightedFolderOrThePanelsOwn) {
    Open(12, {3});
    const QString own = panel->CrFolder()->TrueFolderItem().NativePath();
    // A drop goes into the folder under the pointer only if that folder is the whole selection;
    // otherwise it goes into the panel's own. With 3 and 5 selected, item 6 dropped on folder 3
    // lands in the panel's folder. Folder 3 dropped on itself is not handed on as a move, but with
    // Ctrl it reaches the service as a copy.
    struct Row {
        const char* label;
        V selection;
        QPoint point;
        V dropped;
        bool copy;
        QString destination; // "" for nothing handed on
    } rows[] = {
        {"onto the highlighted folder", {3}, Picture(3), {5, 6}, false, PathOf(3)},
        {"onto a folder that is not the only selected", {3, 5}, Picture(3), {6}, false, own},
        {"onto a plain file", {3}, Picture(7), {6}, false, own},
        {"onto empty space", {3}, Empty(), {6}, false, own},
        {"a folder onto itself", {3}, Picture(3), {3}, false, ""},
        {"a folder onto itself with Ctrl", {3}, Picture(3), {3}, true, PathOf(3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Without this the count of one below would include the calls of earlier rows.
        service->calls.clear();
        // Stands in for the drag-over that would have highlighted the folder before a real drop.
        Select(row.selection);
        copyDown = row.copy;
        panel->Event_DropObject(*FilesData(row.dropped), row.point.x(), row.point.y());
        if (row.destination.isEmpty()) {
            EXPECT_TRUE(service->calls.empty());
            continue;
        }
        ASSERT_EQ(service->calls.size(), 1u);
        EXPECT_EQ(service->calls[0].destination.NativePath(), row.destination);
        EXPECT_EQ(service->calls[0].copy, row.copy);
        EXPECT_EQ(service->calls[0].sources.size(), qsizetype(row.dropped.size()));
    }
}

// A drop onto the selected folder goes by what the listing saw: neither it
// nor the window's folder is made or asked on the main thread; whether it is still there is the
// copy's or move's own check, on its worker. Ctrl copies its own items into
// it under free names.
TEST_F(DragFixture, ADropOntoTheSelectedFolderAsksItsDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    Open(12, {3});
    Select({3});
    // Folder 3 lies inside this path, so a single prefix check covers both the window's folder and
    // the drop's target.
    const std::string folderPath = panel->CrFolder()->TrueFolderItem().NativePath().toStdString();
    const QString inside = PathOf(3) + QStringLiteral("/inside.txt");
    // Created before the measured call, so that making the file is not counted against the drop.
    QFile(inside).open(QIODevice::WriteOnly);
    struct Row {
        const char* label;
        QString dropped;
        bool copy;
        bool rename;
    } rows[] = {
        {"a move into it", PathOf(5), false, false},
        {"a copy of its own item into it", inside, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        service->calls.clear();
        copyDown = row.copy;
        QMimeData drag;
        drag.setUrls({QUrl::fromLocalFile(row.dropped)});
        const std::vector<test::FsCall> calls =
            test::MainThreadFsCalls([&] { panel->Event_DropObject(drag, Picture(3).x(), Picture(3).y()); });
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(folderPath, 0), 0u) << test::Describe({call});
        ASSERT_EQ(service->calls.size(), 1u);
        EXPECT_EQ(service->calls[0].destination.NativePath(), PathOf(3));
        EXPECT_EQ(service->calls[0].copy, row.copy);
        // The copied file already lies in folder 3 and would meet its own name there, so the
        // service is asked to rename. Item 5 comes from outside and moves under the name it has.
        EXPECT_EQ(service->calls[0].rename, row.rename);
    }
}

TEST_F(DragFixture, DroppedPictureTextAndAGoneFolder) {
    Open();
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QMimeData picture;
    // Image data without URLs names no file to move, so it goes to the picture hook and not to the
    // copy-and-move service.
    picture.setImageData(image);
    panel->Event_DropObject(picture, 10, 10);
    ASSERT_EQ(savedPictures.size(), 1u);
    EXPECT_EQ(savedPictures[0]->Image().pixelColor(1, 1), QColor(Qt::red));
    EXPECT_TRUE(service->calls.empty());

    QMimeData text;
    // The text reads like a path, to show that text is not taken for a file: nothing is saved and
    // nothing is copied.
    text.setText(QStringLiteral("/etc/passwd"));
    panel->Event_DropObject(text, 10, 10);
    EXPECT_EQ(savedPictures.size(), 1u);
    EXPECT_TRUE(service->calls.empty());
    // The panel does not take text at all.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Sent as a Qt event because the refusal is the event's accepted flag, which a direct call to
    // the handler would not show.
    QCoreApplication::sendEvent(panel.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());

    QDir(Path(QStringLiteral("pics"))).removeRecursively();
    panel->CrFolder()->Update(); // found gone, as its watch would find it
    // Once the folder is known to be gone, both kinds of drop are ignored: the count stays at the
    // one picture saved earlier and the service gets no call.
    panel->Event_DropObject(picture, 10, 10);
    panel->Event_DropObject(*FilesData({1}), 10, 10);
    EXPECT_EQ(savedPictures.size(), 1u);
    EXPECT_TRUE(service->calls.empty());
}

TEST_F(DragFixture, QtDragEventsReachTheHandlers) {
    Open(12, {3});
    const QPoint p = Picture(3);
    QMimeData internal;
    internal.setUrls({QUrl::fromLocalFile(PathOf(5))});
    // This entry alone makes the drag internal, so the folder's spring runs on the panel's timer
    // and no TaskWaitRun is made.
    internal.setData(QString::fromLatin1(KavioFileViewPanel::kDragMime), "kvDg");
    QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &internal, Qt::LeftButton, Qt::NoModifier);
    // The enter event alone highlights the folder and starts the timer; no move event has to
    // follow.
    QCoreApplication::sendEvent(panel.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(Selected(), V({3}));
    EXPECT_TRUE(panel->IsSpringTimerActive()) << "the private type makes it internal";
    EXPECT_FALSE(panel->MouseSpringWaiter);
    QDropEvent drop(QPointF(p), Qt::CopyAction | Qt::MoveAction, &internal, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.get(), &drop);
    ASSERT_EQ(service->calls.size(), 1u);
    // The drop finds folder 3 as the only selected item, left so by the enter event, and therefore
    // goes into it and not into the panel's folder.
    EXPECT_EQ(service->calls[0].destination.NativePath(), PathOf(3));
    EXPECT_FALSE(panel->IsSpringTimerActive());
}

} // namespace
} // namespace kavio
