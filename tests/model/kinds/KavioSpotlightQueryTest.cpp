/*
 * Runs the query over real files in a temporary directory and checks which names it reports, how
 * many at most, and when its callbacks may fire. Results arrive through the event loop: OnChange
 * announces a batch, which the test reads from ItemLastAdd, and OnComplete ends the search.
 * Keyword, roots and callbacks are therefore set before Run, and each test then waits while events
 * are processed.
 */
#include "model/kinds/KavioSpotlightQuery.h"

#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kavio;
using KavioSpotlightFolderMng::KavioSpotlightQuery;

namespace {

class KavioSpotlightQueryTest : public ::testing::Test {
protected:
    void Picture(const QString& relative) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(path, "PNG")) << relative.toStdString();
    }
    // Unlike Picture, this makes no parent folders, so the name must lie in a folder that already
    // exists.
    void Text(const QString& relative) {
        QFile f(dir.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("text");
    }
    // Runs the query to completion; the names reported, in order.
    QStringList Run(const QString& keyword, int* changes = nullptr) {
        auto q = std::make_shared<KavioSpotlightQuery>();
        q->SetKeyword(keyword);
        q->SetRoots({FolderItem(dir.path())});
        QStringList names;
        bool complete = false;
        int n = 0;
        q->OnChange = [&] {
            ++n;
            // Appended rather than assigned, since a search may report its results over several
            // changes.
            for (const FolderItem& item : q->ItemLastAdd()) names << item.Name();
        };
        q->OnComplete = [&] { complete = true; };
        q->Run();
        // Not an ASSERT, because gtest's fatal assertions need a function returning void.
        EXPECT_TRUE(test::WaitUntil([&] { return complete; }, 20000)) << keyword.toStdString();
        if (changes) *changes = n;
        return names;
    }
    QTemporaryDir dir;
};

TEST_F(KavioSpotlightQueryTest, PicturesAndFoldersWhoseNameHoldsTheKeywordAsText) {
    Picture("Cat.png");
    Picture("sub/wildcat.png");
    Picture("sub/dog.png");
    Text("cat.txt");                 // no picture
    ASSERT_TRUE(QDir(dir.path()).mkpath("CATALOG"));
    Picture(".hidden/cat.png");      // hidden folders are passed over
    Picture("c*t.png");
    Picture("it's.png");
    // The link's own name holds "cat" and its target holds wildcat.png, yet the expected list has
    // neither catlink nor a second wildcat.png.
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("sub")).constData(),
                        QFile::encodeName(dir.filePath("catlink")).constData()), 0);
    QStringList found = Run("cat");
    // Sorting removes any dependence on walk order. It compares case-sensitively, so "CATALOG"
    // precedes "Cat.png" ('A' is 65, 'a' is 97).
    found.sort();
    EXPECT_EQ(found, QStringList({"CATALOG", "Cat.png", "wildcat.png"}));
    EXPECT_EQ(Run("c*t"), QStringList({"c*t.png"}));   // the star is a star
    EXPECT_EQ(Run("'s"), QStringList({"it's.png"}));   // a quote is a quote
    EXPECT_TRUE(Run("?").isEmpty());
}

TEST_F(KavioSpotlightQueryTest, AtMostAThousandResultsInBatches) {
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int i = 0; i < 1050; ++i) ASSERT_TRUE(image.save(dir.filePath(QString("pic%1.png").arg(i)), "PNG"));
    int changes = 0;
    const QStringList found = Run("pic", &changes);
    EXPECT_EQ(found.size(), KavioSpotlightQuery::kMaxResults);
    // The walk hands its batches over as it goes; a main thread kept busy
    // (a loaded machine) takes every batch waiting at once, so one change
    // may bring them all.
    EXPECT_GE(changes, 1);
    // Every file has its own number, so a smaller set would mean one was reported twice.
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()).size(), found.size());
}

TEST_F(KavioSpotlightQueryTest, NothingArrivesAfterStopOrDestruction) {
    for (int i = 0; i < 200; ++i) Picture(QString("d%1/pic.png").arg(i % 20) + QString::number(i));
    auto q = std::make_shared<KavioSpotlightQuery>();
    q->SetKeyword("pic");
    q->SetRoots({FolderItem(dir.path())});
    int calls = 0;
    q->OnChange = [&] { ++calls; };
    q->OnComplete = [&] { ++calls; };
    q->Run();
    q->Stop();
    // Taken after Stop, so callbacks made before it returned don't count against the test.
    const int atStop = calls;
    // The condition never holds, so the full 200 ms pass with events processed, giving a late
    // batch its chance to show up.
    test::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(calls, atStop);
    q->Run();
    const int atDestruction = calls;
    // The callbacks capture only the counter, so this is the last reference and the query really
    // is destroyed here.
    q.reset(); // destroyed while walking
    test::WaitUntil([] { return false; }, 200);
    EXPECT_EQ(calls, atDestruction);
}

TEST_F(KavioSpotlightQueryTest, BatchesHeldWhilePausedArriveAfterResume) {
    for (int i = 0; i < 5; ++i) Picture(QString("p%1/pic%1.png").arg(i));
    auto q = std::make_shared<KavioSpotlightQuery>();
    q->SetKeyword("pic");
    q->SetRoots({FolderItem(dir.path())});
    int added = 0;
    bool complete = false;
    // Captures q by reference; a copied shared_ptr stored in the query itself would keep it alive
    // forever.
    q->OnChange = [&] { added += int(q->ItemLastAdd().size()); };
    q->OnComplete = [&] { complete = true; };
    // Paused before Run, so no batch can slip through first.
    q->Pause();
    q->Run();
    // The walk ends and wakes the main thread while the query is paused.
    test::WaitUntil([&] { return !q->IsRunning(); }, 10000);
    test::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(added, 0);
    EXPECT_FALSE(complete);
    q->Resume();
    EXPECT_EQ(added, 0); // never inside the call
    ASSERT_TRUE(test::WaitUntil([&] { return complete; }, 10000));
    EXPECT_EQ(added, 5);
}

} // namespace
