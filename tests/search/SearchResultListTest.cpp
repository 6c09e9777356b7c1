#include "core/threads/MivoCallback.h"
#include "model/KavioFolder.h"
#include "messages/MC.h"
#include "search/HistorySearch.h"
#include "search/SearchProvider.h"
#include "search/WinSearchResultList.h"
#include "support/HandOffs.h"
#include "support/MainThreadFsCalls.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Counts the list's callbacks and what the list reported at each.
class SearchListRecorder : public QObject {
    Q_OBJECT
public:
    QPointer<WinSearchResultList> list;
    QList<KavioFileRef> focused;
    QStringList focusedKeys;
    int selected = 0;
    int canceled = 0;
    KavioFileRef chosen;
    QString chosenKey = "unset";
    std::function<void()> whileSelecting; // runs inside the choice's handler

    void Attach(WinSearchResultList* l) {
        list = l;
        l->OnFocus = MivoCallback::New(this, "Focused", {}, true);
        l->OnSelect = MivoCallback::New(this, "Selected", {}, true);
        l->OnCancel = MivoCallback::New(this, "Canceled", {}, true);
    }
    Q_INVOKABLE void Focused() {
        focused << list->GetSelected();
        focusedKeys << list->GetSelectedType();
    }
    Q_INVOKABLE void Selected() {
        ++selected;
        chosen = list->GetSelected();
        chosenKey = list->GetSelectedType();
        if (whileSelecting) whileSelecting();
    }
    Q_INVOKABLE void Canceled() { ++canceled; }
};

class FixedSearchProvider : public SearchProvider {
public:
    explicit FixedSearchProvider(KavioFileArray items) : items_(std::move(items)) {}
    void SetQuery(const QString& query) override { lastQuery = query; }
    Search PrepareSearch() override {
        return [items = items_] { return items; };
    }
    void SetMaxResult(int64_t) override {}
    QString lastQuery;

private:
    KavioFileArray items_;
};

// A picture whose preview is loaded and plain red.
class RedPreviewFile : public KavioFile {
public:
    using KavioFile::KavioFile;
    Picture LastKnownPreview() const override {
        Picture red = PictureObject::CreateWithAlpha(32, 32);
        red->Image().fill(Qt::red);
        return red;
    }
};

class SearchResultListTest : public ::testing::Test {
protected:
    void SetUp() override {
        MC::SetLanguage("ja");
        dir = xdg.Root() + "/files";
        ASSERT_TRUE(QDir().mkpath(dir));
        ASSERT_TRUE(QDir().mkpath(xdg.Root() + "/settings"));
        HistorySearch::SetShared(std::make_shared<FolderHistory>(xdg.Root() + "/settings"));
    }
    void TearDown() override {
        HistorySearch::SetShared(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    KavioFileRef File(const QString& name) {
        EXPECT_TRUE(test::WriteAll(dir + "/" + name));
        return KavioFile::New(FolderItem(dir + "/" + name));
    }
    KavioFileRef Folder(const QString& name) {
        EXPECT_TRUE(QDir().mkpath(dir + "/" + name));
        return KavioFile::New(FolderItem(dir + "/" + name));
    }
    KavioFileArray Files(const QString& prefix, int count) {
        KavioFileArray out;
        for (int i = 0; i < count; ++i) out.push_back(File(prefix + QString::number(i)));
        return out;
    }
    // A list whose providers answer these results.
    WinSearchResultList* MakeList(KavioFileArray crdir, KavioFileArray his, ClockFn clock = SystemClock()) {
        auto* list = new WinSearchResultList(nullptr, std::move(clock));
        lists << list;
        list->CrDirProvider = std::make_shared<FixedSearchProvider>(std::move(crdir));
        list->HistoryProvider = std::make_shared<FixedSearchProvider>(std::move(his));
        recorder.Attach(list);
        return list;
    }
    // Searches and waits for the rows.
    static void Find(WinSearchResultList* list, const QString& query) {
        list->DoSearch(query);
        EXPECT_TRUE(test::WaitForHandOffs([list] { return !list->Searching(); })) << "the search never answered";
    }
    static QStringList Column(WinSearchResultList* list, int column) {
        QStringList out;
        for (int i = 0; i < list->LBRes()->topLevelItemCount(); ++i) out << list->LBRes()->topLevelItem(i)->text(column);
        return out;
    }

    test::ScopedXdgHome xdg;
    QString dir;
    SearchListRecorder recorder;
    QList<QPointer<WinSearchResultList>> lists;

public:
    ~SearchResultListTest() override {
        for (const auto& l : lists)
            if (l) delete l.data();
    }
};

TEST_F(SearchResultListTest, NoResultShowsOneUnselectedRowThreeRowsHigh) {
    WinSearchResultList* list = MakeList({}, {});
    Find(list, "nothing");
    EXPECT_EQ(Column(list, 0), QStringList({QString::fromUtf8("検索結果")}));
    EXPECT_EQ(Column(list, 1), QStringList({QString::fromUtf8("(なし)")}));
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(list->height(), 54);
    EXPECT_EQ(list->width(), 285);
    EXPECT_EQ(list->GetSelected(), nullptr);
    EXPECT_EQ(list->GetSelectedType(), "");
    EXPECT_TRUE(recorder.focused.isEmpty()) << "no selection, no change";
}

TEST_F(SearchResultListTest, GroupsFillTheListCurrentFolderFirstAndReportTheFirstRow) {
    const KavioFileArray crdir = Files("item", 20);
    KavioFileArray his;
    for (int i = 0; i < 10; ++i) his.push_back(Folder("visited" + QString::number(i)));
    WinSearchResultList* list = MakeList(crdir, his);
    Find(list, "i");
    EXPECT_EQ(static_cast<FixedSearchProvider*>(list->CrDirProvider.get())->lastQuery, "i");
    ASSERT_EQ(list->LBRes()->topLevelItemCount(), 30);
    EXPECT_EQ(list->height(), 360);
    const QStringList titles = Column(list, 0);
    EXPECT_EQ(titles[0], QString::fromUtf8("このフォルダ"));
    EXPECT_EQ(titles[20], QString::fromUtf8("履歴"));
    EXPECT_EQ(titles.count(QString()), 28);
    EXPECT_EQ(Column(list, 1)[21], "visited1");
    EXPECT_EQ(list->ListIndex(), 0);
    ASSERT_EQ(recorder.focused.size(), 1);
    EXPECT_EQ(recorder.focused[0], crdir[0]);
    EXPECT_EQ(recorder.focusedKeys[0], "crdir");

    // History alone: its title on the first row, no current-folder title.
    WinSearchResultList* historyOnly = MakeList({}, {his[0], his[1]});
    Find(historyOnly, "v");
    EXPECT_EQ(Column(historyOnly, 0), QStringList({QString::fromUtf8("履歴"), QString()}));
    EXPECT_EQ(historyOnly->height(), 54);
    EXPECT_EQ(historyOnly->GetSelectedType(), "history");
}

TEST_F(SearchResultListTest, ArrowsStopAtTheEndsAndThePointerSelectsOrClears) {
    WinSearchResultList* list = MakeList(Files("f", 3), {});
    Find(list, "f");
    const struct {
        const char* step;
        int expected;
    } steps[] = {{"up", 0}, {"down", 1}, {"down", 2}, {"down", 2}, {"up", 1}};
    for (const auto& s : steps) {
        if (QString(s.step) == "up") list->SelUp(); else list->SelDown();
        EXPECT_EQ(list->ListIndex(), s.expected) << s.step;
    }
    const int reports = int(recorder.focused.size());
    EXPECT_EQ(reports, 4) << "the first fill, then three moves";

    list->SelUp();
    list->SelUp();
    EXPECT_EQ(list->ListIndex(), 0);
    EXPECT_EQ(int(recorder.focused.size()), reports + 1);

    // The pointer: two rows in a list three rows high leave room below them.
    WinSearchResultList* two = MakeList(Files("p", 2), {});
    Find(two, "p");
    two->show();
    QWidget* viewport = two->LBRes()->viewport();
    QTest::mouseMove(viewport, QPoint(100, 18 + 5));
    EXPECT_EQ(two->ListIndex(), 1);
    QTest::mouseMove(viewport, QPoint(100, 18 * 2 + 8)); // below the rows
    EXPECT_EQ(two->ListIndex(), -1);
    EXPECT_EQ(recorder.focused.last(), nullptr);
    EXPECT_EQ(recorder.focusedKeys.last(), "");
    EXPECT_FALSE(two->IsClosed());
    two->SelUp();
    EXPECT_EQ(two->ListIndex(), -1) << "up from no selection does nothing";
    two->SelDown();
    EXPECT_EQ(two->ListIndex(), 0) << "down from no selection takes the first row";

    // With no result, down selects the no-result row.
    WinSearchResultList* empty = MakeList({}, {});
    Find(empty, "x");
    empty->SelDown();
    EXPECT_EQ(empty->ListIndex(), 0);
    EXPECT_EQ(empty->GetSelected(), nullptr);
}

TEST_F(SearchResultListTest, AClickChoosesOnceAndTheClosedListIgnoresTheRest) {
    const KavioFileArray files = Files("g", 3);
    WinSearchResultList* list = MakeList(files, {});
    Find(list, "g");
    list->show();
    QTest::mouseClick(list->LBRes()->viewport(), Qt::LeftButton, {}, QPoint(100, 18 + 5));
    EXPECT_EQ(recorder.selected, 1);
    EXPECT_EQ(recorder.chosen, files[1]);
    EXPECT_EQ(recorder.chosenKey, "crdir");
    EXPECT_TRUE(list->IsClosed());
    EXPECT_FALSE(list->isVisible());

    list->DecideAndClose();
    list->CancelAndClose();
    list->SelDown();
    Find(list, "again");
    list->Event_Activate();
    EXPECT_EQ(recorder.selected, 1);
    EXPECT_EQ(recorder.canceled, 0);
    EXPECT_EQ(list->LBRes()->topLevelItemCount(), 3) << "not filled again";

    // Deleted once control is back in the event loop.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(lists.last().isNull());
}

// A handler of the choice that shows a modal box runs an event loop of its
// own; inside it the time-out ticks and the owner may close the list (its
// field lost the focus to the box). The list lives until the handler is done,
// and a choice under way is never turned into a cancel.
TEST_F(SearchResultListTest, AListClosedInsideItsChoiceHandlersLoopLivesUntilTheHandlerReturns) {
    for (const bool ownerCloses : {false, true}) {
        SCOPED_TRACE(ownerCloses ? "the owner closes it" : "the time-out ticks");
        double now = 1000000.0;
        WinSearchResultList* list = MakeList(Files("n", 2), {}, [&now] { return now; });
        const QPointer<WinSearchResultList> alive(list);
        list->ShowAt(10, 10, nullptr);
        Find(list, "n");
        list->SelDown();
        recorder.selected = 0;
        recorder.canceled = 0;
        recorder.whileSelecting = [&] {
            now += 60e6; // long past the time-out
            QEventLoop box;
            QTimer::singleShot(0, &box, [&] {
                if (ownerCloses) {
                    list->close();
                } else {
                    list->CheckTimeout();
                }
                QTimer::singleShot(0, &box, &QEventLoop::quit);
            });
            box.exec();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_FALSE(alive.isNull()) << "deleted under its own call";
        };
        list->DecideAndClose();
        recorder.whileSelecting = nullptr;
        EXPECT_EQ(recorder.selected, 1);
        EXPECT_EQ(recorder.canceled, 0);
        ASSERT_FALSE(alive.isNull());
        EXPECT_TRUE(list->IsClosed());
        EXPECT_FALSE(list->isVisible());
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << "deleted once the handler has returned";
    }
}

TEST_F(SearchResultListTest, AVanishedResultIsLeftOutAndLaterRowsKeepTheirGroup) {
    const KavioFileArray crdir = Files("h", 3);
    const KavioFileRef visited = Folder("hvisited");
    ASSERT_TRUE(QFile::remove(dir + "/h1"));
    WinSearchResultList* list = MakeList(crdir, {visited});
    Find(list, "h");
    EXPECT_EQ(Column(list, 1), QStringList({"h0", "h2", "hvisited"}));
    EXPECT_EQ(Column(list, 0)[2], QString::fromUtf8("履歴"));
    list->SelDown();
    list->SelDown();
    EXPECT_EQ(list->GetSelected(), visited);
    EXPECT_EQ(list->GetSelectedType(), "history") << "the row's own group, not its neighbour's";
    EXPECT_EQ(recorder.focusedKeys.last(), "history");
    list->DecideAndClose();
    EXPECT_EQ(recorder.chosen, visited);
    EXPECT_EQ(recorder.chosenKey, "history");
}

TEST_F(SearchResultListTest, IdleForFifteenSecondsCancelsButNotBeforeShowing) {
    double now = 1000000.0;
    WinSearchResultList* list = MakeList(Files("t", 2), {}, [&now] { return now; });
    Find(list, "t");
    now += 60e6;
    list->CheckTimeout();
    EXPECT_FALSE(list->IsClosed()) << "never shown: no time-out";

    list->ShowAt(10, 10, nullptr);
    now += 10e6;
    list->SelDown(); // activity: 15 s from here
    now += 14.9e6;
    list->CheckTimeout();
    EXPECT_FALSE(list->IsClosed());
    Find(list, "t"); // a fill is activity too
    now += 15e6;
    list->CheckTimeout();
    EXPECT_FALSE(list->IsClosed()) << "exactly 15 s is not past";
    now += 1;
    list->CheckTimeout();
    EXPECT_TRUE(list->IsClosed());
    EXPECT_EQ(recorder.canceled, 1);
    EXPECT_EQ(recorder.selected, 0);
}

TEST_F(SearchResultListTest, ActivationGivesTheFocusBackFirstAndChoosesAfter) {
    WinSearchResultList* list = MakeList(Files("k", 2), {});
    Find(list, "k");
    list->Event_Activate();
    EXPECT_TRUE(list->IsInited());
    EXPECT_EQ(recorder.selected, 0) << "the first activation chooses nothing";
    list->Event_Activate();
    EXPECT_EQ(recorder.selected, 1);
    EXPECT_TRUE(list->IsClosed());

    // A later activation on the no-result row chooses nothing.
    WinSearchResultList* empty = MakeList({}, {});
    Find(empty, "x");
    empty->SelDown();
    empty->Event_Activate();
    empty->Event_Activate();
    EXPECT_FALSE(empty->IsClosed());
}

TEST_F(SearchResultListTest, AFolderIsDrawnWithItsIconAPictureWithItsPreview) {
    ASSERT_TRUE(QDir().mkpath(dir + "/redfolder"));
    ASSERT_TRUE(test::WriteAll(dir + "/red.jpg"));
    const KavioFileRef folder = KavioFile::Make<RedPreviewFile>(FolderItem(dir + "/redfolder"));
    const KavioFileRef picture = KavioFile::Make<RedPreviewFile>(FolderItem(dir + "/red.jpg"));
    folder->IconSize = 64;
    WinSearchResultList* list = MakeList({folder, picture}, {});
    Find(list, "red");
    list->show();
    const QImage shot = list->LBRes()->viewport()->grab().toImage();
    const int x = list->LBRes()->columnViewportPosition(1) + 1 + 8;
    const auto isRed = [](QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    EXPECT_FALSE(isRed(shot.pixelColor(x, 1 + 8))) << "the folder row shows an icon";
    EXPECT_TRUE(isRed(shot.pixelColor(x, 18 + 1 + 8))) << "the picture row shows its preview";
    EXPECT_EQ(folder->IconSize.load(), 64) << "the row's own item keeps its icon size";
}

TEST_F(SearchResultListTest, RowsOfResultsOnADiskThatDoesNotAnswerArePaintedFromWhatWasSeen) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir(disk.Source()).mkpath("far folder"));
    ASSERT_TRUE(test::WriteAll(disk.Source() + "/far.jpg"));
    const KavioFileRef folder = KavioFile::New(FolderItem(disk.FilePath("far folder")));
    const KavioFileRef picture = KavioFile::Make<RedPreviewFile>(FolderItem(disk.FilePath("far.jpg")));
    WinSearchResultList* list = MakeList({folder, picture}, {});
    Find(list, "far");
    list->show();
    disk.Hang();
    QImage shot;
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        shot = list->LBRes()->viewport()->grab().toImage();
        EXPECT_TRUE(watchdog.Returned()) << "a row's paint waited for the disk";
    }
    disk.Release();
    if (qEnvironmentVariableIsSet("KAVIO_SHOTS")) shot.save(qEnvironmentVariable("KAVIO_SHOTS") + "/search-rows.png");
    const int x = list->LBRes()->columnViewportPosition(1) + 1 + 8;
    EXPECT_EQ(shot.pixelColor(x, 18 + 1 + 8), QColor(Qt::red)) << "the picture row shows its preview";
}

// Both searches, the rows' paint and a choice ask the disk nothing on the
// main thread: whether a result still exists and its name now are asked on
// the search's worker.
TEST_F(SearchResultListTest, SearchingPaintingAndChoosingAskTheDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    File("cat1.jpg");
    File("dog.jpg");
    const KavioFileRef visited = Folder("cats seen");
    HistorySearch::Add(visited->LastKnownTrueItem());
    const KavioFolderRef folder = KavioFolder::New(FolderItem(dir));
    ASSERT_EQ(folder->Count(), 3) << "listed, as a window's folder is on its worker";
    auto* list = new WinSearchResultList(nullptr);
    lists << list;
    recorder.Attach(list);
    list->InitDefaultProvider(folder);
    QStringList rows, keys;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        list->ShowAt(10, 10, nullptr);
        Find(list, "c");
        Find(list, "cat");
        rows = Column(list, 1);
        for (int i = 0; i < int(rows.size()); ++i) keys << list->RowKey(i);
        (void)list->LBRes()->viewport()->grab();
        list->SelDown();
        list->SelDown();
        list->DecideAndClose();
    });
    // (Qt's own first look at its MIME data, made at start-up in the
    // program, is no call on the user's files.)
    const std::string files = QFileInfo(dir).absoluteFilePath().toStdString();
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(files, 0), 0u) << test::Describe({call});
    EXPECT_EQ(rows, QStringList({"cat1.jpg", "cats seen", "cats seen"}));
    EXPECT_EQ(keys, QStringList({"crdir", "crdir", "history"}));
    ASSERT_TRUE(recorder.chosen);
    EXPECT_EQ(recorder.chosen->LastKnownTrueItem(), visited->LastKnownTrueItem());
    EXPECT_EQ(recorder.chosenKey, "history");
}

} // namespace

#include "SearchResultListTest.moc"
