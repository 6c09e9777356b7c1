// The command line's documents at start: each opens through the dispatcher,
// whose look runs on a worker; the home folder's window opens when no folder
// window came back and none of the documents opened one, and a disk that
// does not answer holds neither the start nor that window.
#include "ShellFixture.h"

#include "support/SlowMount.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QDir>
#include <QtGui/QImage>

namespace kavio {
namespace {

class StartDocumentsTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppPref::InitAppPref();
        App()->PrIsInited = true;
        folder = home.Root() + QStringLiteral("/pictures");
        QDir().mkpath(folder);
        other = home.Root() + QStringLiteral("/other");
        QDir().mkpath(other);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(folder + QStringLiteral("/a.png")));
    }
    void TearDown() override {
        for (int64_t i = FolderViewerMng::ViewerMng_CountViewer() - 1; i >= 0; --i)
            if (const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i)) viewer->Close();
        FolderViewerMng::ResetForTesting();
        ShellTest::TearDown();
    }
    // The folders the folder windows show, in the order they opened.
    static QStringList Shown() {
        QStringList out;
        for (int64_t i = 0; i < FolderViewerMng::ViewerMng_CountViewer(); ++i)
            if (const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i))
                out << viewer->Folder()->LastKnownFolderItem().NativePath();
        return out;
    }
    static void Settle(int ms) { test::WaitUntil([] { return false; }, ms); }
    QString Home() const { return FolderViewerMng::ViewerMng_HomeFolder().NativePath(); }

    QString folder;
    QString other;
};

TEST_F(StartDocumentsTest, TheHomeWindowOpensUnlessAFolderWindowIsThere) {
    struct Case {
        const char* what;
        bool restoredOther; // a window of the last session came back
        QStringList documents;
        QStringList shown;
    };
    const QString picture = folder + QStringLiteral("/a.png");
    const QList<Case> cases = {
        {"a folder opens alone", false, {folder}, {folder}},
        {"a picture opens beside the home window", false, {picture}, {Home()}},
        {"a folder among pictures", false, {picture, folder}, {folder}},
        {"a window came back: no home window", true, {picture}, {other}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.restoredOther) {
            ASSERT_TRUE(FolderViewerMng::OpenNewFolderViewer(FolderItem(other)));
        }
        QList<FolderItem> documents;
        for (const QString& path : c.documents) documents << FolderItem(path);
        App()->OpenStartDocuments(documents);
        ASSERT_TRUE(test::WaitUntil([&] { return Shown() == c.shown; })) << Shown().join(u',').toStdString();
        Settle(KavioApplication::kStartDocumentsWaitMs + 200);
        EXPECT_EQ(Shown(), c.shown) << "no window more once the wait is over";
        for (int64_t i = FolderViewerMng::ViewerMng_CountViewer() - 1; i >= 0; --i)
            FolderViewerMng::ViewerMng_GetViewerAtIndex(i)->Close();
    }
}

// A folder named on the command line whose disk does not answer: the start
// goes on, the home window shows meanwhile, and the folder's window comes
// once the disk answers.
TEST_F(StartDocumentsTest, ADiskThatDoesNotAnswerHoldsNeitherTheStartNorTheHomeWindow) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    ASSERT_TRUE(QDir().mkpath(disk.Source() + QStringLiteral("/shared")));
    const QString shared = disk.FilePath(QStringLiteral("shared"));
    disk.Hang();
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(10));
        App()->OpenStartDocuments({FolderItem(shared)});
        ASSERT_TRUE(test::WaitUntil([&] { return Shown() == QStringList{Home()}; }, 5000))
            << "the home window, while the disk holds the look";
        EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
    }
    disk.Release();
    ASSERT_TRUE(test::WaitUntil([&] { return Shown() == (QStringList{Home(), shared}); }))
        << Shown().join(u',').toStdString();
}

} // namespace
} // namespace kavio
