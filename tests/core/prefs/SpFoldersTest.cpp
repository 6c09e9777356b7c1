/*
 * Checks where SpFolders puts its settings, library, pick-up and toolbar folders, when it makes
 * them, and what it does when it cannot. Each test has folders of its own through environment
 * variables, and a fake maker stands in for the object model, so the tests can count what
 * SpFolders asks of it. SpFolders keeps state for the whole process; the fixture therefore resets
 * it before and after each test and collects reported failures in a list. Several tests reset it
 * again midway to begin a new run, or change the environment between calls and expect the next
 * call to notice.
 */
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "runtime/RuntimeException.h"
#include "support/ScopedLanguage.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kavio;

namespace {

// Stands for the file and folder model's objects.
class FakeFolder : public Object {
public:
    explicit FakeFolder(QString p) : path(std::move(p)) {}
    QString FullTypeName() const override { return QStringLiteral("FakeFolder"); }
    QString path;
    int refreshes = 0;
};

// Makes light objects in place of real folders and counts the requests, so a test can tell an
// object that was kept from one that was made again.
class FakeMaker : public SpFolders::FolderObjectMaker {
public:
    ObjectRef MakePickUpFolder(const QString& file) override {
        ++pickUps;
        // The file is really written because tests look at the disk afterwards. WriteOnly empties
        // a file that is already there but keeps its inode, so a check for a renamed file still
        // holds after this call.
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) f.write("!Format=[Dic]\n");
        return std::make_shared<FakeFolder>(file);
    }
    ObjectRef MakeFolder(const QString& folder) override {
        ++folders;
        return std::make_shared<FakeFolder>(folder);
    }
    void Refresh(const ObjectRef& folder) override { ++std::static_pointer_cast<FakeFolder>(folder)->refreshes; }
    // Notes the pair as "list <- earlier" and reports success, without reading or removing the
    // earlier file.
    bool TakeOverPickUpFile(const ObjectRef& list, const QString& earlier) override {
        takenOver << std::static_pointer_cast<FakeFolder>(list)->path + " <- " + earlier;
        return true;
    }
    int pickUps = 0, folders = 0;
    QStringList takenOver;
};

class SpFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Drops what an earlier test left in the process-wide state. A reset leaves the maker in
        // place: tests that reset midway still get FakeFolder objects.
        SpFolders::ResetForTesting();
        maker_ = std::make_shared<FakeMaker>();
        SpFolders::SetFolderObjectMaker(maker_);
        SpFolders::SetFailureReporter([this](const QString& m) { failures_ << m; });
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        oldTmp_ = qgetenv("TMPDIR");
    }
    void TearDown() override {
        // The reporter captures this fixture, so it has to go before the fixture does.
        SpFolders::SetFailureReporter({});
        SpFolders::SetFolderObjectMaker(nullptr);
        SpFolders::ResetForTesting();
        auto restore = [](const char* name, const QByteArray& value) {
            // A null value means the variable was not set before. It is then unset again, because
            // an empty value would still count as set.
            if (value.isNull()) qunsetenv(name); else qputenv(name, value);
        };
        restore("XDG_RUNTIME_DIR", oldRuntime_);
        restore("TMPDIR", oldTmp_);
    }
    // Makes the usual settings folder impossible: its parent is a plain file.
    void BlockConfigFolder() {
        const QString blocker = QDir(xdg_.Root()).filePath("blocker");
        // A plain file as parent stops the folder from being made even for root, whom permission
        // bits would not hold back.
        QFile f(blocker);
        // A failed ASSERT leaves this helper only; the calling test goes on, marked as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker + "/config"));
    }

    // Being a member, it is built before SetUp and destroyed after TearDown, so its folders are in
    // place for the whole test.
    test::ScopedXdgHome xdg_;
    std::shared_ptr<FakeMaker> maker_;
    QStringList failures_;
    QByteArray oldRuntime_, oldTmp_;
};

} // namespace

TEST_F(SpFoldersTest, FoldersAreCreatedLazilyInTheXdgFolders) {
    const QString settings = QDir(xdg_.Config()).filePath("kavio");
    const QString library = QDir(xdg_.Data()).filePath("kavio/KavioLibrary");
    // Nothing may exist before the first question; the fixture's own calls must not make folders
    // either.
    EXPECT_FALSE(QFileInfo::exists(settings));
    EXPECT_FALSE(QFileInfo::exists(library));

    // Asking for the file's path makes the folder around it. The library has a root of its own and
    // stays absent until one of its folders is wanted.
    EXPECT_EQ(SpFolders::AppPrefFile(), settings + "/kavio5.pref");
    EXPECT_TRUE(QFileInfo(settings).isDir());
    EXPECT_FALSE(QFileInfo::exists(settings + "/kavio5.pref")); // the file is the store's business
    EXPECT_FALSE(QFileInfo::exists(library));

    EXPECT_EQ(SpFolders::Pickups(), settings + "/Working Pick-ups");
    EXPECT_TRUE(QFileInfo(SpFolders::Pickups()).isDir());
    EXPECT_EQ(SpFolders::Search(), settings + "/Search");
    EXPECT_TRUE(QFileInfo(settings + "/Search").isDir());

    // Makes the missing parents as well, since the library folder did not exist until now.
    EXPECT_EQ(SpFolders::Theme(), library + "/Theme");
    EXPECT_EQ(SpFolders::ToolBarScripts(), library + "/ToolBarItems");
    EXPECT_TRUE(QFileInfo(library + "/Theme").isDir());
    EXPECT_TRUE(QFileInfo(library + "/ToolBarItems").isDir());

    // Removed while running: made again by the next call.
    ASSERT_TRUE(QDir(settings + "/Search").removeRecursively());
    // With the parent gone too, Search has to make both levels again; a path remembered from the
    // earlier call would not be enough.
    ASSERT_TRUE(QDir(settings).removeRecursively());
    EXPECT_EQ(SpFolders::Search(), settings + "/Search");
    EXPECT_TRUE(QFileInfo(settings + "/Search").isDir());

    EXPECT_EQ(SpFolders::HomeFolder(), QDir(xdg_.Root()).filePath("home"));
    EXPECT_EQ(SpFolders::AppPackage(), "");
    EXPECT_TRUE(failures_.isEmpty());
}

TEST_F(SpFoldersTest, AnExistingPlainFileIsReturnedAsTheSearchFolder) {
    // This call makes the settings folder, which must exist before the plain file can be written
    // into it.
    const QString settings = SpFolders::AppPrefFolder();
    QFile f(settings + "/Search");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // The file is neither replaced nor refused, so a caller cannot take it for granted that the
    // path leads to a directory.
    EXPECT_EQ(SpFolders::Search(), settings + "/Search");
    EXPECT_TRUE(QFileInfo(settings + "/Search").isFile());
}

TEST_F(SpFoldersTest, FavoriteAndToolBarAreKeptForTheRun) {
    const ObjectRef favorite = SpFolders::Favorite();
    ASSERT_TRUE(favorite);
    // The same pointer and a single request to the maker show that the second call answers with
    // the kept object.
    EXPECT_EQ(SpFolders::Favorite(), favorite);
    EXPECT_EQ(maker_->pickUps, 1);
    EXPECT_EQ(std::static_pointer_cast<FakeFolder>(favorite)->path, SpFolders::AppPrefFolder() + "/Favorites.pickup");

    const ObjectRef toolBar = SpFolders::ToolBar();
    EXPECT_TRUE(QFileInfo(SpFolders::AppPrefFolder() + "/FolderViewerToolBar").isDir());
    EXPECT_EQ(SpFolders::ToolBar(), toolBar);
    // One refresh over both calls: a kept toolbar is not refreshed each time it is handed out.
    EXPECT_EQ(std::static_pointer_cast<FakeFolder>(toolBar)->refreshes, 1);
    EXPECT_EQ(maker_->folders, 1);
}

// The favourites list and the working pick-ups folder have one name on disk
// whatever the language, so that a change of language finds them; they show
// under the names of the language of now.
TEST_F(SpFoldersTest, ThePickUpNamesOnDiskAreTheSameInEveryLanguage) {
    for (const char* language : {"ja", "en"}) {
        SCOPED_TRACE(language);
        const test::ScopedLanguage shown{QString::fromLatin1(language)};
        // Without the reset, the second round would get the favourites object kept from the first
        // and show nothing about its own language.
        SpFolders::ResetForTesting();
        const QString settings = SpFolders::AppPrefFolder();
        EXPECT_EQ(SpFolders::Pickups(), settings + "/Working Pick-ups");
        EXPECT_EQ(std::static_pointer_cast<FakeFolder>(SpFolders::Favorite())->path, settings + "/Favorites.pickup");
        // The second round meets the entries of the first. A name that followed the language would
        // turn up here as an additional entry. Search is absent because it was not asked for.
        EXPECT_EQ(QDir(settings).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  (QStringList{"Favorites.pickup", "Working Pick-ups"}));
        // The shown name depends on the full path and the current language; an empty answer means
        // that the item has no special name.
        EXPECT_EQ(SpFolders::ShownName(FolderItem(settings + "/Working Pick-ups")), MC::WorkingPickup());
        EXPECT_EQ(SpFolders::ShownName(FolderItem(settings + "/Favorites.pickup")), MC::Favorite());
        // The same names elsewhere are plain names.
        EXPECT_EQ(SpFolders::ShownName(FolderItem(xdg_.Root() + "/Favorites.pickup")), "");
        EXPECT_EQ(SpFolders::ShownName(FolderItem(settings + "/Search")), "");
    }
    EXPECT_EQ(MC::Favorite("ja"), QString::fromUtf8("お気に入り")) << "the Japanese names differ from the ones on disk";
}

// What an earlier run made under the names of another language is taken over
// by the first call of the run, nothing lost and nothing replaced: a folder
// or list alone is renamed (the same file), a folder beside the one of now
// gives it its items (a name taken gets " 2"), a list beside the one of now
// has its entries taken into it (by the model, KavioPickUpFolder::TakeOver).
TEST_F(SpFoldersTest, WhatAnEarlierRunMadeUnderAnotherLanguagesNamesIsTakenOver) {
    const QString settings = SpFolders::AppPrefFolder();
    const QString earlierPickups = settings + "/" + MC::WorkingPickup("ja");
    const QString earlierList = settings + "/" + MC::Favorite("ja") + ".pickup";
    // Gives 0 for a path that does not exist. A rename within a file system keeps the inode while
    // a copy gets a new one, which is how the checks below tell the two apart.
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    for (const bool both : {false, true}) {
        SCOPED_TRACE(both ? "beside the names of now" : "alone");
        // Taking over belongs to the first call of a run, so each round has to begin as a new run.
        SpFolders::ResetForTesting();
        maker_->takenOver.clear();
        ASSERT_TRUE(test::WriteAll(earlierPickups + "/x.pickup", "earlier x"));
        ASSERT_TRUE(test::WriteAll(earlierPickups + "/y.pickup", "earlier y"));
        ASSERT_TRUE(test::WriteAll(earlierList, "!Format=[Dic]\n"));
        if (both) {
            // Only x.pickup is in both folders, so one round covers a name that is taken and, with
            // y.pickup, one that is free.
            ASSERT_TRUE(test::WriteAll(settings + "/Working Pick-ups/x.pickup", "x of now"));
            ASSERT_TRUE(test::WriteAll(settings + "/Favorites.pickup", "!Format=[Dic]\n"));
        }
        // Read before Pickups is called, since that call moves the files away from these paths.
        const ino_t x = inode(earlierPickups + "/x.pickup"), list = inode(earlierList);

        const test::ScopedLanguage english{QStringLiteral("en")};
        const QString pickups = SpFolders::Pickups();
        EXPECT_FALSE(QFileInfo::exists(earlierPickups));
        const QStringList names = QDir(pickups).entryList(QDir::Files, QDir::Name);
        if (both) {
            // The earlier x.pickup finds its name taken and becomes "x 2.pickup", with the number
            // before the extension; y.pickup keeps its name.
            EXPECT_EQ(names, (QStringList{"x 2.pickup", "x.pickup", "y.pickup"}));
            EXPECT_EQ(test::ReadAll(pickups + "/x.pickup"), "x of now");
            EXPECT_EQ(test::ReadAll(pickups + "/x 2.pickup"), "earlier x");
            EXPECT_EQ(inode(pickups + "/x 2.pickup"), x);
        } else {
            EXPECT_EQ(names, (QStringList{"x.pickup", "y.pickup"}));
            EXPECT_EQ(inode(pickups + "/x.pickup"), x) << "moved, not copied: its creation time stays";
        }
        EXPECT_EQ(test::ReadAll(pickups + "/y.pickup"), "earlier y");

        // The list is taken over here: with two lists the maker is asked to join them, with one
        // the file is renamed and the maker hears nothing of it.
        SpFolders::Favorite();
        if (both) {
            EXPECT_EQ(maker_->takenOver, QStringList{settings + "/Favorites.pickup <- " + earlierList});
        } else {
            EXPECT_TRUE(maker_->takenOver.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(earlierList));
            EXPECT_EQ(inode(settings + "/Favorites.pickup"), list);
        }
        // Both rounds use the same settings folder, so leftovers would change the second. The two
        // removals after this are unchecked because a file may be gone already, as a renamed list
        // is.
        ASSERT_TRUE(QDir(pickups).removeRecursively());
        QFile::remove(settings + "/Favorites.pickup");
        QFile::remove(earlierList);
    }
}

TEST_F(SpFoldersTest, TheFallbackSettingsFolderIsPrivate) {
    BlockConfigFolder();
    const QString runtime = QDir(xdg_.Root()).filePath("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    // The mode is set explicitly because mkpath leaves it to the umask; 022, for example, would
    // give 0755.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    EXPECT_EQ(SpFolders::AppPrefFolder(), runtime + "/kavio-settings");
    EXPECT_EQ(SpFolders::AppPrefFile(), runtime + "/kavio-settings/kavio5.pref");

    // A runtime folder others may write to is not used; nor is a fixed name in
    // the temporary folder: a fresh folder of mode 0700, kept for the run.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0777), 0);
    const QString tmp = QDir(xdg_.Root()).filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(tmp));
    qputenv("TMPDIR", QFile::encodeName(tmp));
    const QString fallback = SpFolders::AppPrefFolder();
    // Only the beginning of the name is fixed; the rest differs from run to run.
    EXPECT_TRUE(fallback.startsWith(tmp + "/kavio-settings-")) << fallback.toStdString();
    EXPECT_NE(fallback, tmp + "/kavio5tmpSettings");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fallback).constData(), &st), 0);
    // The mask removes the file type bits: a directory's 040700 becomes 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // A second call must not make another fresh folder, or settings would be scattered over
    // several.
    EXPECT_EQ(SpFolders::AppPrefFolder(), fallback);
    EXPECT_TRUE(failures_.isEmpty());
}

TEST_F(SpFoldersTest, NoSettingsFolderAtAll) {
    BlockConfigFolder();
    qunsetenv("XDG_RUNTIME_DIR");
    // This path lies below the plain file, so the last fallback fails like the first choice.
    qputenv("TMPDIR", QFile::encodeName(QDir(xdg_.Root()).filePath("blocker/tmp")));
    // The folder itself is answered with an empty string, while the calls for something inside it
    // raise.
    EXPECT_EQ(SpFolders::AppPrefFolder(), "");
    EXPECT_EQ(failures_, QStringList{MC::Msg_SpFolder_FailToSave()});
    EXPECT_THROW(SpFolders::AppPrefFile(), NilObjectException);
    EXPECT_THROW(SpFolders::Pickups(), NilObjectException);
    EXPECT_THROW(SpFolders::Search(), NilObjectException);
    // One from AppPrefFolder and one from each of the three calls that raised.
    EXPECT_EQ(failures_.size(), 4); // told once per call that finds no folder

    // The toolbar object is then one on no item, and not kept.
    const ObjectRef onNothing = SpFolders::ToolBar();
    ASSERT_TRUE(onNothing);
    EXPECT_EQ(std::static_pointer_cast<FakeFolder>(onNothing)->path, "");
    // The settings folder is possible again. Had the object on no item been kept, the next call
    // would return it for the rest of the run.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg_.Config()));
    const ObjectRef real = SpFolders::ToolBar();
    EXPECT_NE(real, onNothing);
    EXPECT_EQ(std::static_pointer_cast<FakeFolder>(real)->path, xdg_.Config() + "/kavio/FolderViewerToolBar");
    EXPECT_EQ(SpFolders::ToolBar(), real);
}
