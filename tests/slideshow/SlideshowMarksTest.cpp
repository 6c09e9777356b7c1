// The end of a show with marks (local time 5 March 2025 09:07): the picked
// pictures listed in a new pick-up list that opens in a folder window, then
// one question about the pictures marked for the trash; OK moves them there,
// Cancel keeps them; a list name already taken gets "_2"; without marks
// nothing opens and nothing is asked. The pictures go to the trash on a
// worker: the main thread asks their disk nothing.
#include "SlideshowFixture.h"

#include "core/threads/BackgroundThread.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "model/ModelClasses.h"
#include "model/kinds/KavioPickUpFolder.h"
#include "support/MainThreadFsCalls.h"
#include "support/NullViewer.h"
#include "support/ScopedLanguage.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

using namespace kavio;

namespace {

// A folder window that keeps the folder it was opened on.
class OpenedViewer : public test::NullViewer {
public:
    bool Open(const KavioFolderRef& folder) override {
        folder_ = folder;
        return true;
    }
    KavioFolderRef Folder() override { return folder_; }

private:
    KavioFolderRef folder_;
};

class SlideshowMarksTest : public test::SlideshowFixture {
public:
    void SetUp() override {
        SlideshowFixture::SetUp();
        ModelClasses::RegisterArchiveClasses();
        SpFolders::ResetForTesting();
        ViewerFactory::SetMaker([this] {
            auto v = std::make_shared<OpenedViewer>();
            opened.push_back(v);
            return v;
        });
        dir = xdg.Root() + QStringLiteral("/pictures");
        QDir().mkpath(dir);
        files = std::make_shared<KFList>();
        for (int i = 0; i < 6; ++i) {
            const QString path = dir + QStringLiteral("/p%1.jpg").arg(i);
            test::WriteAll(path, "picture");
            files->AddFile(KavioFile::New(FolderItem(path)));
        }
    }
    void TearDown() override {
        ViewerFactory::SetMaker(nullptr);
        SlideshowFixture::TearDown();
        SpFolders::ResetForTesting();
    }

    // A show ended with the marks given by index.
    MivoSlideshowRef EndWith(const std::vector<int>& picked, const std::vector<int>& trashed) {
        const MivoSlideshowRef s = Make(files);
        s->SetNow([] { return QDateTime(QDate(2025, 3, 5), QTime(9, 7, 41)); });
        for (int i : picked) s->Settings()->ItemStatus(files->GetFileAtIndex(i))->IsPickedup = true;
        for (int i : trashed) s->Settings()->ItemStatus(files->GetFileAtIndex(i))->IsDeleted = true;
        s->Close();
        EndFades();
        // The move to the trash, on its worker.
        EXPECT_TRUE(test::WaitUntil([] { return BackgroundThreadsRunning() == 0; }));
        return s;
    }

    bool Exists(int i) const { return QFile::exists(dir + QStringLiteral("/p%1.jpg").arg(i)); }

    test::ScopedLanguage ja;
    QString dir;
    KFListRef files;
    std::vector<std::shared_ptr<OpenedViewer>> opened;
};

} // namespace

TEST_F(SlideshowMarksTest, PickupsOpenANewListThenTheTrashIsAskedAbout) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    const QString expected = SpFolders::Pickups() + QStringLiteral("/スライドショー20250305_0907.pickup");
    // The list is on disk by the time the trash is asked about (p4, picked
    // and marked for the trash both, is still where it was): read it back then.
    QStringList names;
    prompter->AnswerMessage([&](const MessageRequest&) {
        auto reread = std::make_shared<KavioPickUpFolder>(FolderItem(expected));
        for (int i = 1; i <= reread->Count(); ++i) names << reread->GetContentsAtNum(i)->TrueFolderItem().Name();
        return MessageButton::Action;
    });
    EndWith({4, 1}, {0, 2, 4});

    ASSERT_EQ(opened.size(), 1u);
    const auto list = std::dynamic_pointer_cast<KavioPickUpFolder>(opened[0]->Folder());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->TrueFolderItem().NativePath(), expected);
    ASSERT_TRUE(QFile::exists(expected));
    names.sort();
    EXPECT_EQ(names, (QStringList{"p1.jpg", "p4.jpg"}));

    const auto& asked = prompter->Messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].message, QStringLiteral("ゴミ箱チェックのつけられたファイルが3項目あります"));
    EXPECT_EQ(asked[0].explanation, MC::Msg_Slideshow_TrashMarkedFiles());
    EXPECT_EQ(asked[0].action, MC::OK());
    EXPECT_EQ(asked[0].cancel, MC::Cancel());
    EXPECT_EQ(asked[0].kind, 1);
    for (int i : {0, 2, 4}) EXPECT_FALSE(Exists(i)) << i;
    for (int i : {1, 3, 5}) EXPECT_TRUE(Exists(i)) << i;
    EXPECT_TRUE(QFile::exists(xdg.Data() + QStringLiteral("/Trash/files/p0.jpg")));
}

TEST_F(SlideshowMarksTest, ThePicturesMarkedForTheTrashGoThereOffTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    const std::string root = QFileInfo(dir).canonicalFilePath().toStdString();
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { EndWith({}, {1, 3}); });
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
    for (int i : {1, 3}) EXPECT_FALSE(Exists(i)) << i;
    for (int i : {0, 2, 4, 5}) EXPECT_TRUE(Exists(i)) << i;
    EXPECT_TRUE(QFile::exists(xdg.Data() + QStringLiteral("/Trash/files/p3.jpg")));
}

TEST_F(SlideshowMarksTest, CancelKeepsThePicturesAndATakenNameGetsANumber) {
    QDir().mkpath(SpFolders::Pickups());
    test::WriteAll(SpFolders::Pickups() + QStringLiteral("/スライドショー20250305_0907.pickup"), QByteArray());
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Cancel);
    EndWith({3}, {3, 5});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->Folder()->TrueFolderItem().Name(), QStringLiteral("スライドショー20250305_0907_2.pickup"));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(Exists(i)) << i;
}

TEST_F(SlideshowMarksTest, WithoutMarksNothingOpensAndNothingIsAsked) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    const MivoSlideshowRef s = EndWith({}, {});
    EXPECT_TRUE(s->HasFinished());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(prompter->Messages().empty());
    // Marks removed again count as none.
    const MivoSlideshowRef t = Make(files);
    t->Settings()->ItemStatus(files->GetFileAtIndex(0))->IsDeleted = true;
    t->Settings()->ItemStatus(files->GetFileAtIndex(0))->IsDeleted = false;
    t->Close();
    EndFades();
    EXPECT_TRUE(prompter->Messages().empty());
}
