#include "model/kinds/KavioSpotlightFolderMng.h"

#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "core/errors/LogMng.h"
#include "core/errors/WinKavioLog.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "model/kinds/KavioComputerFolder.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>

using namespace kavio;
using KavioSpotlightFolderMng::KavioSpotlightFolder;

namespace {

// The names are checked in the built-in Japanese.
struct JapaneseNames {
    JapaneseNames() : was(MC::ActiveLanguage()) { MC::SetLanguage("ja"); }
    ~JapaneseNames() { MC::SetLanguage(was); }
    QString was;
};

QStringList KavioSpotlightFolderTestNames(KavioFolder& folder) {
    QStringList out;
    for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->TrueFolderItem().Name();
    out.sort();
    return out;
}

TEST(KavioSpotlightFolder, FillsCompletesAndTellsItInItsName) {
    test::ScopedXdgHome xdg;
    JapaneseNames ja;
    const QString home = QDir::homePath();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(QDir(home).mkpath("pics/cats"));
    ASSERT_TRUE(QDir(home).mkpath("many"));
    ASSERT_TRUE(image.save(home + "/pics/Cat one.png", "PNG"));
    ASSERT_TRUE(QFile::copy(home + "/pics/Cat one.png", home + "/pics/dog.png"));
    {
        QFile text(home + "/pics/cat notes.txt"); // no picture, no folder
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    }

    EXPECT_EQ(KavioSpotlightFolder::New()->DisplayName(), "検索");
    KavioSpotlightFolderMng::KavioSpotlightFolderRef folder = KavioSpotlightFolder::New("cat");
    EXPECT_EQ(folder->DisplayName(), "cat(0項目...)"); // batches come through the event loop
    ASSERT_TRUE(test::WaitUntil([&] { return folder->IsSearchComplete(); }, 10000));
    EXPECT_EQ(KavioSpotlightFolderTestNames(*folder), QStringList({"Cat one.png", "cats"}));
    EXPECT_EQ(folder->DisplayName(), "cat(2項目)");
    EXPECT_GT(folder->GetLastUpdateTime(), 0);
    // Merging the same change again takes nothing twice.
    EXPECT_FALSE(folder->Update());
    EXPECT_EQ(folder->Count(), 2);
    EXPECT_EQ(folder->MoveFInto({FolderItem(home + "/pics/dog.png")}), 6);
    EXPECT_TRUE(FolderItem(home + "/pics/dog.png").Exists());

    // A new keyword starts again from nothing; the results stop at 1000.
    for (int i = 0; i < 1010; ++i)
        ASSERT_TRUE(QFile::copy(home + "/pics/dog.png", home + QStringLiteral("/many/dog%1.png").arg(i)));
    folder->SetKeyword("dog");
    EXPECT_EQ(folder->Count(), 0);
    ASSERT_TRUE(test::WaitUntil([&] { return folder->Count() == KavioSpotlightFolder::kMaxResultCount &&
                                             !folder->Query()->IsRunning(); },
                                20000));
    test::WaitUntil([] { return false; }, 100); // nothing more arrives
    EXPECT_EQ(folder->Count(), 1000);
    EXPECT_TRUE(folder->DisplayName().startsWith("dog(1000項目"));

    // A folder gone while its query runs is not reached by it.
    KavioSpotlightFolderMng::KavioSpotlightFolderRef brief = KavioSpotlightFolder::New("dog");
    brief.reset();
    test::WaitUntil([] { return false; }, 100);
}

} // namespace

// ---------------------------------------------------------------- merging, by injected changes


namespace {

using KavioSpotlightFolderMng::KavioSpotlightFolderRef;
using KavioSpotlightFolderMng::KavioSpotlightQuery;
using KavioSpotlightFolderMng::KavioSpotlightQueryRef;

// A folder whose own search finds nothing (so it completes at once); the
// tests hand it changes as its query would.
class SpotlightMergeTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = QDir::homePath() + "/found"; }
    void TearDown() override {
        LogMng::SetLogMng_ShouldShowLog(false);
        if (WinKavioLog* w = WinKavioLog::Instance()) delete w;
    }

    FolderItem File(const QString& name) {
        QDir().mkpath(root_);
        QFile f(root_ + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return FolderItem(root_ + "/" + name);
    }
    QList<FolderItem> Files(const QString& prefix, int from, int to) {
        QList<FolderItem> out;
        for (int i = from; i < to; ++i) out << File(prefix + QString::number(i));
        return out;
    }
    KavioSpotlightFolderRef Quiet() {
        KavioSpotlightFolderRef folder = KavioSpotlightFolder::New("zzqqnomatch");
        EXPECT_TRUE(test::WaitUntil([&] { return folder->IsSearchComplete(); }, 10000));
        return folder;
    }
    static QStringList InOrder(KavioFolder& folder) {
        QStringList out;
        for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->TrueFolderItem().Name();
        return out;
    }
    // Developer-log rows of the saved-search classes, "sender|text", once the
    // log window has shown everything written so far: when rows are awaited,
    // until the first has come (the window's first showing in a process may
    // take a while), then until none has come for 150 ms.
    static QStringList SearchLog(bool awaitRows = true) {
        QStringList out;
        const auto rows = [] {
            WinKavioLog* w = WinKavioLog::Instance();
            return w ? w->ListBox1()->topLevelItemCount() : 0;
        };
        if (awaitRows) test::WaitUntil([&] { return rows() > 0; }, 5000);
        for (int seen = -1; seen != rows();) {
            seen = rows();
            test::WaitUntil([] { return false; }, 150);
        }
        WinKavioLog* w = WinKavioLog::Instance();
        if (!w) return out;
        for (int i = 0; i < w->ListBox1()->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = w->ListBox1()->topLevelItem(i);
            if (row->text(1).startsWith("KavioSpotlight")) out << row->text(1) + "|" + row->text(2);
        }
        w->ListBox1()->clear();
        return out;
    }

    test::ScopedXdgHome xdg_;
    JapaneseNames ja_;
    QString root_;
};

TEST_F(SpotlightMergeTest, TakesEachResultOnceAndForgetsRemovedOnes) {
    KavioSpotlightFolderRef folder = Quiet();
    const FolderItem a = File("a"), b = File("b"), c = File("c"), never = File("never");
    const KavioSpotlightQueryRef q = folder->Query();

    q->Event_Changed({a, b, a}, {}, {});
    EXPECT_EQ(InOrder(*folder), QStringList({"a", "b"}));
    EXPECT_GT(folder->GetLastUpdateTime(), 0);
    q->Event_Changed({c, b}, {}, {});
    EXPECT_EQ(InOrder(*folder), QStringList({"a", "b", "c"})); // appended in the order found, not sorted
    q->Event_Changed({}, {}, {a});
    EXPECT_EQ(InOrder(*folder), QStringList({"b", "c"}));
    q->Event_Changed({a}, {}, {}); // its path was forgotten with it
    EXPECT_EQ(InOrder(*folder), QStringList({"b", "c", "a"}));

    // A removal of something never taken in changes nothing.
    q->Event_Changed({}, {}, {never});
    EXPECT_FALSE(folder->Update());
    EXPECT_EQ(folder->Count(), 3);
    // Merging the last change again takes nothing twice.
    q->Event_Changed({c}, {}, {});
    EXPECT_FALSE(folder->Update());

    // A file gone before it is taken in is passed over; the rest of the batch counts.
    const FolderItem gone = File("gone"), d = File("d");
    ASSERT_TRUE(QFile::remove(gone.NativePath()));
    q->Event_Changed({gone, d}, {}, {});
    EXPECT_EQ(InOrder(*folder), QStringList({"b", "c", "a", "d"}));
    EXPECT_EQ(folder->DisplayName(), "zzqqnomatch(4項目)");
}

TEST_F(SpotlightMergeTest, ChangedItemsAloneAreNeitherRecordedNorPassedOn) {
    KavioSpotlightFolderRef folder = Quiet();
    const KavioSpotlightQueryRef q = folder->Query();
    const FolderItem a = File("a"), b = File("b");
    LogMng::SetLogMng_ShouldShowLog(true);
    SearchLog(false);
    const QString text = q->Query();
    EXPECT_EQ(text, "(kMDItemContentTypeTree=='*image*'||kMDItemContentType=='*folder*')&&"
                    "kMDItemDisplayName=='*zzqqnomatch*'c");

    q->Event_Changed({a}, {}, {});
    EXPECT_EQ(SearchLog(), QStringList({"KavioSpotlightQuery|Changed:" + text, "KavioSpotlightQuery|Add:1 ,Removed:0",
                                        "KavioSpotlightQuery|Call OnChanged"}));
    q->Event_Changed({}, {b}, {});
    EXPECT_EQ(SearchLog(), QStringList({"KavioSpotlightQuery|Changed:" + text, "KavioSpotlightQuery|Add:0 ,Removed:0"}));
    EXPECT_EQ(q->ItemLastAdd(), QList<FolderItem>({a}));
    EXPECT_TRUE(q->ItemLastChanged().isEmpty());
    EXPECT_EQ(folder->Count(), 1);

    q->Event_Completed();
    folder->SetKeyword("zzqqnomatch");
    const QStringList lines = SearchLog(); // the new query may have completed meanwhile
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], "KavioSpotlightQuery|Complete:" + text);
    EXPECT_EQ(lines[1], "KavioSpotlightQuery|Stop:" + text); // the old query
    EXPECT_EQ(lines[2], "KavioSpotlightFolder|UpdateQ:zzqqnomatch");
}

TEST_F(SpotlightMergeTest, StopsTheQueryAtAThousandItems) {
    KavioSpotlightFolderRef folder = Quiet();
    const KavioSpotlightQueryRef q = folder->Query();
    q->Event_Changed(Files("n", 0, 999), {}, {});
    ASSERT_EQ(folder->Count(), 999);
    LogMng::SetLogMng_ShouldShowLog(true);
    SearchLog(false);

    // Three added with room for one: the first is taken, the query stopped at the second.
    const QList<FolderItem> more = Files("m", 0, 3);
    q->Event_Changed(more, {}, {});
    EXPECT_EQ(folder->Count(), 1000);
    EXPECT_EQ(folder->GetContentsAtNum(1000)->TrueFolderItem(), more[0]);
    EXPECT_TRUE(SearchLog().contains("KavioSpotlightQuery|Stop:" + q->Query()));
    // Full: one more is not taken in, and a removal of a skipped one changes nothing.
    q->Event_Changed({more[1]}, {}, {});
    EXPECT_EQ(folder->Count(), 1000);
    EXPECT_TRUE(SearchLog().contains("KavioSpotlightQuery|Stop:" + q->Query()));
    q->Event_Changed({}, {}, {more[2]});
    EXPECT_FALSE(folder->Update());
    EXPECT_EQ(folder->DisplayName(), "zzqqnomatch(1000項目)");
}

TEST_F(SpotlightMergeTest, ANewKeywordLeavesTheOldQueryBehind) {
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/d%1/old%1").arg(i)));
    ASSERT_TRUE(QDir().mkpath(root_ + "/newer"));
    KavioSpotlightFolderRef folder = KavioSpotlightFolder::New("old");
    const KavioSpotlightQueryRef old = folder->Query();
    folder->SetKeyword("new");
    EXPECT_EQ(folder->Count(), 0);
    EXPECT_EQ(folder->DisplayName(), "new(0項目...)");
    EXPECT_FALSE(old->OnChange);
    EXPECT_FALSE(old->OnComplete);
    old->Event_Changed({FolderItem(root_ + "/d1/old1")}, {}, {}); // reaches nothing
    ASSERT_TRUE(test::WaitUntil([&] { return folder->IsSearchComplete(); }, 10000));
    EXPECT_EQ(InOrder(*folder), QStringList({"newer"}));
    EXPECT_EQ(folder->DisplayName(), "new(1項目)");
    // The same keyword again starts from nothing too.
    folder->SetKeyword("new");
    EXPECT_EQ(folder->DisplayName(), "new(0項目...)");
    folder->SetKeyword(""); // ignored
    EXPECT_EQ(folder->Keyword(), "new");
}

TEST_F(SpotlightMergeTest, StandsOnTheSearchFolderListedOnceAndIsNoVolume) {
    const QString search = SpFolders::Search();
    QFile kept(search + "/kept.png");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    KavioSpotlightFolderRef none = KavioSpotlightFolder::New();
    EXPECT_FALSE(none->Query());
    EXPECT_EQ(none->DisplayName(), "検索");
    EXPECT_TRUE(none->Exists());
    EXPECT_EQ(none->TrueFolderItem().NativePath(), search);
    EXPECT_EQ(none->GetFolderItem().NativePath(), "/Volumes/Spotlight");
    EXPECT_EQ(InOrder(*none), QStringList({"kept.png"}));
    EXPECT_EQ(none->Background()->ThreadCount(), 1);
    EXPECT_EQ(none->Background()->Priority(), 5);
    EXPECT_FALSE(none->Background()->IsRunning());

    // Listed at the first access, before the first result; not again for a new search.
    KavioSpotlightFolderRef folder = Quiet();
    EXPECT_FALSE(folder->IsItemLoaded());
    const FolderItem a = File("a");
    folder->Query()->Event_Changed({a}, {}, {});
    EXPECT_EQ(InOrder(*folder), QStringList({"kept.png", "a"}));
    folder->SetKeyword("zzqqnomatch");
    EXPECT_TRUE(folder->IsItemLoaded());
    EXPECT_EQ(folder->Count(), 0);

    // Its anchor item is neither the Computer folder nor one of its volumes.
    EXPECT_THROW(KavioFolderMng::NewKavioFolder(folder->GetFolderItem()), NilObjectException);
    EXPECT_FALSE(KavioComputerFolder::New()->IsChild(*folder));
}

TEST_F(SpotlightMergeTest, ItemsShowThePickUpLookAndDropsAreRefused) {
    KavioSpotlightFolderRef folder = Quiet();
    const FolderItem a = File("a");
    folder->Query()->Event_Changed({a}, {}, {});
    const KavioFileRef item = folder->GetContentsAtNum(1);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->FileView()->ShouldUseMask);
    EXPECT_TRUE(item->FileView()->ShouldDrawAsPickup);
    EXPECT_FALSE(KavioFile::New(a)->FileView()->ShouldDrawAsPickup); // the file elsewhere keeps its look
    EXPECT_FALSE(folder->GetContentsAtNum(0));
    EXPECT_FALSE(folder->GetContentsAtNum(2));

    const FolderItem dropped = File("dropped.png");
    EXPECT_EQ(folder->MoveFInto({dropped}), 6);
    EXPECT_TRUE(dropped.Exists());
    EXPECT_EQ(folder->Count(), 1);
}

TEST(KavioSpotlightFolderIcon, DrawsAtItsOwnSizeOrScaledIntoTheSquare) {
    test::ScopedXdgHome xdg;
    KavioSpotlightFolderRef folder = KavioSpotlightFolder::New();
    const Picture icon = folder->Icon();
    ASSERT_TRUE(icon);
    EXPECT_EQ(folder->Icon(), icon);
    EXPECT_EQ(icon, KavioSpotlightFolderMng::KavioFilePicSearch());
    const QRect own = icon->Image().rect();

    const auto drawn = [&](int size) {
        QImage canvas(own.width() + 20, own.height() + 20, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter g(&canvas);
        EXPECT_TRUE(folder->PlotIcon(g, 5, 7, size));
        g.end();
        QRect box;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                if (qAlpha(canvas.pixel(x, y)) != 0) box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect full = drawn(0);
    EXPECT_TRUE(QRect(5, 7, own.width(), own.height()).contains(full));
    EXPECT_GT(full.width(), own.width() / 2);
    const QRect small = drawn(16);
    EXPECT_TRUE(QRect(5, 7, 16, 16).contains(small));
    EXPECT_FALSE(small.isEmpty());
    // The inherited pictures stay reachable with their own parameter lists.
    (void)folder->Icon(false);
}

TEST(KavioSpotlightFolderArchive, ComesBackAsAPlainFolderOnItsSearchFolder) {
    test::ScopedXdgHome xdg;
    ModelClasses::RegisterArchiveClasses();
    QFile kept(SpFolders::Search() + "/kept.png");
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    KavioSpotlightFolderRef folder = KavioSpotlightFolder::New("zzqqnomatch");

    EXPECT_EQ(DictionaryServices::GetClassIDByObject(*folder), 1000);
    auto dict = Dictionary::Create();
    dict->SetValue(QStringLiteral("f"), Variant(folder));
    const DictionaryRef back =
        DictionaryServices::Dictionary_InitDictWithArchive(DictionaryServices::Dictionary_Description(dict));
    ASSERT_TRUE(back);
    const auto restored = back->Lookup(QStringLiteral("f"), Variant()).ObjectAs<KavioFolder>();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->FullTypeName(), "KavioFolder"); // no keyword, no search
    EXPECT_EQ(restored->TrueFolderItem().NativePath(), SpFolders::Search());
    EXPECT_EQ(restored->Count(), 1);

    // By type name it is unknown to the archive: nothing comes back.
    EXPECT_FALSE(ArchiveService::ObjByArchive(ArchiveService::ArchiveObj(*folder)));
}

} // namespace
