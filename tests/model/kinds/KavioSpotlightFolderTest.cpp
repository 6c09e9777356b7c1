#include "model/KavioSpotlightFolderMng.h"

#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <gtest/gtest.h>

using namespace kavio;
using KavioSpotlightFolderMng::KavioSpotlightFolder;

namespace {

QStringList Names(KavioFolder& folder) {
    QStringList out;
    for (int i = 1; i <= folder.Count(); ++i) out << folder.GetContentsAtNum(i)->TrueFolderItem().Name();
    out.sort();
    return out;
}

TEST(KavioSpotlightFolder, FillsCompletesAndTellsItInItsName) {
    test::ScopedXdgHome xdg;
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
    EXPECT_EQ(Names(*folder), QStringList({"Cat one.png", "cats"}));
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
