// Starting shows: a folder plays from its first selected picture round to
// the one before it, a selected item that is no picture starts the show at
// the next picture, a request without pictures shows the stop message and
// opens nothing, and two shows run side by side with clones of their own.
#include "SlideshowFixture.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "messages/MC.h"
#include "model/KavioFolder.h"
#include "model/ModelClasses.h"
#include "slideshow/MivoSlideshowMng.h"
#include "support/ScopedLanguage.h"

#include <QtCore/QDir>
#include <QtWidgets/QApplication>

using namespace kavio;

namespace {

// Tests here write names into an album folder, load it as a KavioFolder, open a show through the
// static manager and read the play order back from the show's settings.
class OpenSlideshowTest : public test::SlideshowFixture {
public:
    void SetUp() override {
        SlideshowFixture::SetUp();
        ModelClasses::RegisterArchiveClasses();
        // The manager is reached through static calls and one test changes its DefaultSetting, so
        // it is reset before and after each test to keep state from passing between them.
        MivoSlideshowMng::ResetForTesting();
        dir = xdg.Root() + QStringLiteral("/album");
        QDir().mkpath(dir);
    }
    void TearDown() override {
        // Shows a test leaves open are closed here. The order matters: windows close first,
        // EndFades then finishes their fades, and the manager is reset before the base fixture
        // goes down.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<WinMivoSlideShow*>(w)) v->close();
        EndFades();
        MivoSlideshowMng::ResetForTesting();
        SlideshowFixture::TearDown();
    }

    // The folder of the names (a name ending in "/" is a subfolder), loaded.
    KavioFolderRef Folder(const QStringList& names) {
        // Every file gets the same content, "x", so the tests tell pictures from other files by
        // name alone: 1.jpg plays, notes.txt does not. The directory is shared within a test, so a
        // second call would add to the first call's files.
        for (const QString& name : names) {
            if (name.endsWith(QLatin1Char('/')))
                QDir().mkpath(dir + QLatin1Char('/') + name);
            else
                test::WriteAll(dir + QLatin1Char('/') + name, "x");
        }
        auto folder = std::make_shared<KavioFolder>(FolderItem(dir));
        // Called for its effect, not its result: the contents are read before a test selects
        // items.
        folder->Count();
        return folder;
    }
    static QStringList Names(const KFListRef& list) {
        QStringList names;
        for (int i = 0; i < list->Count(); ++i) names << list->GetFileAtIndex(i)->TrueFolderItem().Name();
        return names;
    }
    static MivoSlideshowRef Started(const KavioFolderRef& folder) {
        return MivoSlideshowMng::OpenSlideshow(folder);
    }

    // Holds the language for the whole test, since the stop message is compared with its Japanese
    // text.
    test::ScopedLanguage ja;
    QString dir;
};

} // namespace

TEST_F(OpenSlideshowTest, AFolderPlaysFromItsFirstSelectedPictureRound) {
    const KavioFolderRef folder = Folder({"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"});
    ASSERT_EQ(folder->Count(), 5);
    // Folder items are numbered from 1, unlike list indexes, so item 3 is 3.jpg. Play runs 3, 4, 5
    // and wraps to 1, 2.
    folder->GetContentsAtNum(3)->SetSelect(true);
    folder->GetContentsAtNum(5)->SetSelect(true); // only the first selected counts
    const MivoSlideshowRef s = Started(folder);
    ASSERT_TRUE(s);
    EXPECT_EQ(Names(s->Settings()->Files()), (QStringList{"3.jpg", "4.jpg", "5.jpg", "1.jpg", "2.jpg"}));
    EXPECT_EQ(s->CurrentFile(), folder->GetContentsAtNum(3)); // the folder's own objects
    EXPECT_FALSE(s->IsClosed());
    // Nothing selected: from the first.
    folder->GetContentsAtNum(3)->SetSelect(false);
    // Both selections must go: with item 5 still selected the show would start at 5.jpg.
    folder->GetContentsAtNum(5)->SetSelect(false);
    EXPECT_EQ(Names(Started(folder)->Settings()->Files()), (QStringList{"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}));
}

TEST_F(OpenSlideshowTest, ASelectedItemThatIsNoPictureStartsAtTheNextPicture) {
    const KavioFolderRef folder = Folder({"a.jpg", "b.png", "c.txt", "d.jpg", "sub/"});
    int selected = 0;
    // Looks the item up by name rather than assuming the folder's sort order. Numbers start at 1,
    // so 0 means not found.
    for (int i = 1; i <= folder->Count(); ++i)
        if (folder->GetContentsAtNum(i)->TrueFolderItem().Name() == QLatin1String("c.txt")) selected = i;
    ASSERT_GT(selected, 0);
    folder->GetContentsAtNum(selected)->SetSelect(true);
    EXPECT_EQ(Names(Started(folder)->Settings()->Files()), (QStringList{"d.jpg", "a.jpg", "b.png"}));
}

TEST_F(OpenSlideshowTest, NoPicturesShowTheStopMessageAndOpenNothing) {
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    const int windows = QApplication::topLevelWidgets().size();
    EXPECT_EQ(Started(Folder({"notes.txt", "sub/"})), nullptr);
    EXPECT_EQ(MivoSlideshowMng::OpenSlideshow(std::make_shared<KFList>()), nullptr);
    EXPECT_EQ(MivoSlideshowMng::OpenSlideshow(KFListRef()), nullptr);
    MivoSlideshowMng::OpenSlideshow(KavioFolderRef()); // nothing at all
    // Four requests, three messages: the null folder passes silently. This is an ASSERT because
    // the next line reads the first message.
    ASSERT_EQ(prompter->Messages().size(), 3u);
    const MessageRequest m = prompter->Messages()[0];
    EXPECT_EQ(m.message, QStringLiteral("スライドショーを実行できません"));
    EXPECT_EQ(m.explanation, QStringLiteral("画像がありません。"));
    EXPECT_EQ(m.action, MC::OK());
    EXPECT_EQ(m.cancel, QString());
    EXPECT_EQ(m.kind, 3);
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);
}

TEST_F(OpenSlideshowTest, TwoShowsRunSideBySideWithTheirOwnSettings) {
    MivoSlideshowMng::DefaultSetting()->IsFullScreen = false;
    const KFListRef a = test::MadeUpFiles(2), b = test::MadeUpFiles(3);
    const MivoSlideshowRef one = MivoSlideshowMng::OpenSlideshow(a);
    const MivoSlideshowRef two = MivoSlideshowMng::OpenSlideshow(b);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one->View(), two->View());
    EXPECT_NE(one->Settings(), two->Settings());
    EXPECT_NE(one->Settings(), MivoSlideshowMng::DefaultSetting());
    EXPECT_EQ(one->Settings()->Files(), a); // the list itself, not a copy
    EXPECT_NE(one->Settings()->Transition(), two->Settings()->Transition());
    one->GoNext();
    // Both shows start at index 0; shared settings would move the second to 1 as well.
    EXPECT_EQ(one->Settings()->ImageIndex, 1);
    EXPECT_EQ(two->Settings()->ImageIndex, 0);
    one->Close();
    // The fades are run out before IsClosed is checked. The second show stays open until TearDown.
    EndFades();
    EXPECT_TRUE(one->IsClosed());
    EXPECT_FALSE(two->IsClosed());
}
