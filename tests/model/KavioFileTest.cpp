/*
 * Checks how a KavioFile keeps hold of an item on disk and of what it has read from it. One group
 * of tests moves, deletes or links items and compares TrueFolderItem, GetFolderItem, Equals and
 * Archive: the first two look at the disk, while Archive repeats what the last look found. Another
 * group rewrites files and checks that Update reports the change, raises Event_Changed and drops
 * the caches. Order matters throughout, because a bookmark has to be made before a move and a look
 * changes what later calls answer.
 */
#include "model/KavioFile.h"

#include "ModelTestUtil.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "model/ModelClasses.h"
#include "runtime/Picture.h"
#include "runtime/RuntimeException.h"
#include "runtime/RuntimeStats.h"

#include <QtCore/QFileInfo>

using namespace kavio;

namespace {

// Counts the events raised to a subclass.
class CountingFile : public KavioFile {
public:
    using KavioFile::KavioFile;
    // Event_Open is expected to count exactly 1 after creation. A virtual call from the base
    // class's constructor would not reach the override below, so the event has to be raised on the
    // finished object.
    int opened = 0;
    int changed = 0;

protected:
    void Event_Open() override { ++opened; }
    void Event_Changed() override { ++changed; }
};

class KavioFileTest : public test::ModelFixture {};

// What is cached, seen from outside: preview, icon, full picture (by object
// identity), cell view (by identity) and metadata (stale while cached).
struct CacheProbe {
    // Holding the references keeps the old objects alive, so a newly made one cannot get the same
    // address and pass for the one kept.
    Picture preview, icon, img;
    KavioFileViewRef view;
};

// Fills the caches of a file that must be a readable picture. Metadata has no object to compare,
// so it is just read once here; whether it is still cached shows later when the file on disk says
// something else.
CacheProbe Fill(KavioFile& file) {
    CacheProbe p;
    p.view = file.FileView();
    p.preview = file.Preview(true, false, 1.0);
    p.icon = file.Icon(true);
    p.img = file.Img(40);
    EXPECT_TRUE(file.MetaInfo("PixelWidth").IntegerValue() > 0);
    return p;
}

} // namespace

// The object monitor's figure for a counted class (0 when none is alive).
int64_t LiveCounted(const QString& name) {
    for (const RuntimeStats::ClassCount& c : RuntimeStats::CountedClasses())
        if (c.name == name) return c.count;
    return 0;
}

TEST_F(KavioFileTest, FilesAndPicturesCountForTheObjectMonitorUnderTheirBaseNames) {
    // Other objects may be alive already, so the figures are compared with these starting counts.
    const int64_t files = LiveCounted("KavioFile"), pictures = LiveCounted("PictureObject");
    {
        // The references live in this block, so the objects are gone when the counts are checked
        // again after it.
        const auto nil = KavioFile::Make<CountingFile>(); // a subclass counts as a KavioFile
        ASSERT_TRUE(test::WriteAll(Path("a.jpg")));
        const KavioFileRef plain = KavioFile::New(FolderItem(Path("a.jpg")));
        ASSERT_TRUE(plain);
        const Picture picture = PictureObject::Create(4, 4);
        EXPECT_EQ(LiveCounted("KavioFile"), files + 2);
        EXPECT_EQ(LiveCounted("PictureObject"), pictures + 1);
    }
    EXPECT_EQ(LiveCounted("KavioFile"), files);
    EXPECT_EQ(LiveCounted("PictureObject"), pictures);
}

TEST_F(KavioFileTest, NilFileRaisesOpenAndHasNothing) {
    auto file = KavioFile::Make<CountingFile>();
    EXPECT_EQ(file->opened, 1);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(file->DisplayName(), QString());
    EXPECT_TRUE(file->Archive().isEmpty());
    EXPECT_TRUE(file->TrueFolderItem().IsNull());
    EXPECT_TRUE(file->GetFolderItem().IsNull());
    EXPECT_EQ(file->GetLastUpdateTime(), 0.0);
    // Two missing items are not equal: a null item matches nothing, not even a file without an
    // item.
    EXPECT_FALSE(file->Equals(FolderItem()));
}

TEST_F(KavioFileTest, MissingItemIsRefusedWithoutOpen) {
    std::shared_ptr<CountingFile> file;
    // The exception leaves Make before the assignment, so file keeps its null value.
    EXPECT_THROW(file = KavioFile::Make<CountingFile>(FolderItem(Path("missing.png"))), NilObjectException);
    EXPECT_EQ(file, nullptr);
}

TEST_F(KavioFileTest, FollowsARenameWithinItsFolderThroughItsBookmark) {
    const FolderItem item = test::WriteText(Path("before.txt"), "abc");
    auto file = KavioFile::New(item);
    // The bookmark has to be made while the item is still under its old name; after the move there
    // would be nothing to make it from.
    file->CreateAlias();
    const FolderItem renamed(Path("after.txt"));
    ASSERT_EQ(item.MoveTo(renamed), 0);
    // This look follows the bookmark and stores the new path, which Archive then gives without
    // looking itself.
    EXPECT_EQ(file->TrueFolderItem(), renamed);
    EXPECT_EQ(file->Archive(), renamed.PathBytes());
    EXPECT_EQ(file->DisplayName(), QStringLiteral("after.txt"));
    EXPECT_TRUE(file->Equals(renamed));
    // A rename leaves time, length and identity as they were, and those are what Update compares.
    EXPECT_FALSE(file->Update()) << "a rename is no rewrite";
}

TEST_F(KavioFileTest, ErasedItemIsKeptOnceThenForgotten) {
    const FolderItem item = test::WriteText(Path("gone.txt"), "abc");
    // Both files are made before the deletion, since a missing item is refused at creation. The
    // bookmark is the one difference between them.
    auto bookmarked = KavioFile::New(item);
    bookmarked->CreateAlias();
    auto plain = KavioFile::New(item);
    ASSERT_EQ(item.Delete(), 0);

    // The bookmark leads nowhere: dropped, the old item answered once.
    EXPECT_EQ(bookmarked->TrueFolderItem(), item);
    // The order of the two calls matters: the one before used up the single answer that the
    // dropped bookmark still allowed.
    EXPECT_TRUE(bookmarked->TrueFolderItem().IsNull());
    // Never bookmarked: nil at once.
    EXPECT_TRUE(plain->TrueFolderItem().IsNull());
    EXPECT_EQ(plain->DisplayName(), QString());
    // Missing items still compare by the path they were last seen at.
    EXPECT_TRUE(plain->Equals(item));
    EXPECT_TRUE(plain->Equals(*bookmarked));
}

TEST_F(KavioFileTest, AliasesResolveOnlyWhenAsked) {
    const FolderItem target = test::WriteText(Path("target.txt"), "abc");
    const FolderItem link(Path("link"));
    ASSERT_EQ(::symlink(target.PathBytes().constData(), link.PathBytes().constData()), 0);
    auto file = KavioFile::New(link);
    // Resolving is off until ShouldResolveAlias is set. TrueFolderItem keeps to the link itself
    // even then.
    EXPECT_EQ(file->GetFolderItem(), link);
    file->ShouldResolveAlias = true;
    EXPECT_EQ(file->GetFolderItem(), target);
    EXPECT_EQ(file->TrueFolderItem(), link);

    // A name ending in ".ALIAS" counts as an alias file; a file that is no
    // bookmark resolves to nil when asked, and is itself when not asked.
    const FolderItem named = test::WriteText(Path("note.ALIAS"), "not a bookmark");
    auto aliasFile = KavioFile::New(named);
    EXPECT_EQ(aliasFile->GetFolderItem(), named);
    aliasFile->ShouldResolveAlias = true;
    EXPECT_TRUE(aliasFile->GetFolderItem().IsNull());
}

TEST_F(KavioFileTest, EqualsComparesPathsExactly) {
    const FolderItem lower = test::WriteText(Path("photo.jpg"), "a");
    // Needs a file system that tells upper from lower case; elsewhere this would write over the
    // first file.
    const FolderItem upper = test::WriteText(Path("PHOTO.JPG"), "b");
    auto a = KavioFile::New(lower), a2 = KavioFile::New(lower), b = KavioFile::New(upper);
    EXPECT_TRUE(a->Equals(lower));
    EXPECT_TRUE(a->Equals(*a2));
    EXPECT_FALSE(a->Equals(upper)) << "paths that differ only in case are two files here";
    EXPECT_FALSE(a->Equals(*b));
    EXPECT_FALSE(a->Equals(FolderItem()));
}

TEST_F(KavioFileTest, UpdateNoticesRewritesByTimeLengthAndIdentity) {
    const QString path = Path("p.png");
    test::WriteImage(path, test::Filled(60, 30, Qt::red));
    // The arguments are seconds and nanoseconds. Doubles of this size lie about 0.00000024 apart,
    // so 100 nanoseconds are less than one step of the value compared below.
    test::SetMTime(path, 1700000000, 100);
    auto file = KavioFile::Make<CountingFile>(FolderItem(path));
    EXPECT_DOUBLE_EQ(file->GetLastUpdateTime(), 1700000000.0000001);
    EXPECT_FALSE(file->Update());
    EXPECT_EQ(file->changed, 0);

    struct Rewrite {
        const char* what;
        std::function<void()> apply;
    };
    // The rewrites build on each other and must stay in this order: the last two set the time that
    // the second one left behind, so that time alone cannot give them away.
    const Rewrite rewrites[] = {
        // The same second: only the nanoseconds tell.
        {"nanoseconds", [&] { test::SetMTime(path, 1700000000, 200); }},
        // An earlier time (a file restored from a backup) is a change too.
        {"earlier time", [&] { test::SetMTime(path, 1600000000, 0); }},
        {"length, same time",
         [&] {
             // A wider picture changes the length, and the next line puts the time back to its
             // former value.
             test::WriteImage(path, test::Filled(90, 30, Qt::red));
             test::SetMTime(path, 1600000000, 0);
         }},
        {"replaced by rename, same time and length",
         [&] {
             // The copy has the same bytes and gets the same time, but it is another file. After
             // the rename, identity is the one thing compared that differs.
             const QString tmp = Path("p.tmp");
             ASSERT_TRUE(QFile::copy(path, tmp));
             test::SetMTime(tmp, 1600000000, 0);
             ASSERT_EQ(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()), 0);
         }},
    };
    int expectedChanges = 0;
    for (const Rewrite& r : rewrites) {
        // Fills the caches anew for each rewrite, so that there is a preview to be dropped.
        Fill(*file);
        r.apply();
        EXPECT_TRUE(file->Update()) << r.what;
        EXPECT_EQ(file->changed, ++expectedChanges) << r.what;
        EXPECT_FALSE(file->IsPreviewLoaded()) << r.what;
        // The first Update took over the new time, length and identity, so the second finds
        // nothing changed.
        EXPECT_FALSE(file->Update()) << r.what << ": only once";
    }
}

TEST_F(KavioFileTest, UpdateOnADeletedItemReportsAChangeEveryTime) {
    const FolderItem item = test::WriteText(Path("d.txt"), "x");
    auto file = KavioFile::Make<CountingFile>(item);
    const double seen = file->GetLastUpdateTime();
    ASSERT_EQ(item.Delete(), 0);
    EXPECT_TRUE(file->Update());
    // With the item gone there is no new state to take over, so the change is reported again and
    // the last time seen stays.
    EXPECT_TRUE(file->Update());
    EXPECT_EQ(file->changed, 2);
    EXPECT_EQ(file->GetLastUpdateTime(), seen);
}

TEST_F(KavioFileTest, CachesAreDroppedAsEachOperationSays) {
    // After each operation: which caches are still the ones made before.
    struct Case {
        const char* operation;
        std::function<void(KavioFile&)> run;
        // True means that the cache is expected to survive the operation, in the order preview,
        // icon, full picture, cell view and metadata.
        bool previewKept, iconKept, imgKept, viewKept, metaKept;
    };
    // The releases reach differently far: ReleasePreview takes the icon along, and ReleaseImg also
    // the preview and the cell view. Metadata goes only with an Update that finds a change.
    const Case cases[] = {
        {"ReleaseView", [](KavioFile& f) { f.ReleaseView(); }, true, true, true, false, true},
        {"ReleasePreview", [](KavioFile& f) { f.ReleasePreview(); }, false, false, true, true, true},
        {"ReleaseImg", [](KavioFile& f) { f.ReleaseImg(); }, false, false, false, false, true},
        {"Update after a rewrite", [](KavioFile& f) { EXPECT_TRUE(f.Update()); }, false, false, false, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = Path(QStringLiteral("c%1.png").arg(n++));
        // The width of 80 is what the metadata cache will hold. The file grows to 81 below, so a
        // later answer of 80 can come only from the cache.
        test::WriteImage(path, test::Filled(80, 40, Qt::blue));
        auto file = KavioFile::New(FolderItem(path));
        const CacheProbe cached = Fill(*file);
        // The file changes on disk: a kept metadata cache still says 80.
        test::WriteImage(path, test::Filled(81, 40, Qt::blue));
        c.run(*file);
        // The questions that make nothing, IsPreviewLoaded and Icon(false), come first; FileView,
        // MetaInfo and Img may fill their caches again while answering.
        EXPECT_EQ(file->IsPreviewLoaded(), c.previewKept) << c.operation;
        EXPECT_EQ(file->Icon(false) == cached.icon, c.iconKept) << c.operation;
        EXPECT_EQ(file->FileView() == cached.view, c.viewKept) << c.operation;
        EXPECT_EQ(file->MetaInfo("PixelWidth").IntegerValue() == 80, c.metaKept) << c.operation;
        EXPECT_EQ(file->Img(40) == cached.img, c.imgKept) << c.operation;
    }
}

TEST_F(KavioFileTest, SetSelectTouchesTheCellOnlyOnAChange) {
    auto file = KavioFile::New(test::WriteText(Path("s.txt"), "x"));
    const KavioFileViewRef view = file->FileView();
    EXPECT_EQ(file->FileView(), view);
    // TakeChanged returns the mark and clears it. This call removes any mark left from before, so
    // that the checks below see what SetSelect alone does.
    view->TakeChanged();
    file->SetSelect(false);
    EXPECT_FALSE(view->TakeChanged());
    file->SetSelect(true);
    EXPECT_TRUE(file->IsSelected());
    EXPECT_TRUE(view->TakeChanged());
    file->SetSelect(true);
    EXPECT_FALSE(view->TakeChanged());
}

TEST_F(KavioFileTest, MetaInfoReadsOnceTheFileIsThere) {
    const QString path = Path("m.png");
    auto file = KavioFile::New();
    // The archive is just the path as bytes, so a file can be set up for an item that does not
    // exist yet.
    file->InitWithArchive(QFile::encodeName(path));
    EXPECT_TRUE(file->MetaInfo("PixelWidth").IsNil()) << "missing: nil, nothing cached";
    test::WriteImage(path, test::Filled(33, 21, Qt::green));
    // The same object now answers, without an Update, because the nil from before was not kept.
    EXPECT_EQ(file->MetaInfo("PixelWidth").IntegerValue(), 33);
    EXPECT_EQ(file->MetaInfo("PixelHeight").IntegerValue(), 21);
    EXPECT_TRUE(file->MetaInfo("NoSuchProperty").IsNil());

    auto text = KavioFile::New(test::WriteText(Path("t.txt"), "plain text"));
    EXPECT_TRUE(text->MetaInfo("PixelWidth").IsNil());
}

TEST_F(KavioFileTest, ArchivesAsItsPathAndComesBackAsClass1006) {
    // The class has to be registered before the dictionary is written and read, as the archive
    // names it by its number.
    ModelClasses::RegisterArchiveClasses();
    ModelClasses::RegisterArchiveClasses(); // again: nothing changes
    // The name holds a space and a two-byte UTF-8 letter, to show that the path passes through as
    // bytes unchanged.
    const FolderItem item = test::WriteText(Path("a b\xC3\xA9.txt"), "x");
    auto file = KavioFile::New(item);
    EXPECT_EQ(file->Archive(), item.PathBytes());
    EXPECT_EQ(DictionaryServices::GetClassIDByObject(*file), 1006);

    const DictionaryRef dict = Dictionary::Create();
    dict->SetValue("file", Variant(file));
    const QByteArray bytes = DictionaryServices::Dictionary_Description(dict);
    const DictionaryRef back = DictionaryServices::Dictionary_InitDictWithArchive(bytes);
    ASSERT_NE(back, nullptr);
    const auto restored = back->Value("file").ObjectAs<KavioFile>();
    ASSERT_NE(restored, nullptr);
    // Reading back makes a new object for the same item; the two are equal by path, not by
    // identity.
    EXPECT_NE(restored, file);
    EXPECT_TRUE(restored->Equals(*file));
    EXPECT_EQ(restored->GetLastUpdateTime(), file->GetLastUpdateTime());

    // Restored objects carry a fresh bookmark: they follow a rename too.
    ASSERT_EQ(item.MoveTo(FolderItem(Path("renamed.txt"))), 0);
    EXPECT_EQ(restored->TrueFolderItem(), FolderItem(Path("renamed.txt")));
}

// The archive (the settings saved at the quit) is the item as the model
// last knew it, and asks no disk: a disk that does not answer would hold the
// quit. A file gone behind the model's back is saved by its last path (and
// restores to nothing, as below); a rename the model followed by its
// bookmark is saved as the new path.
TEST_F(KavioFileTest, ArchiveIsWhatTheModelLastKnew) {
    const FolderItem item = test::WriteText(Path("kept.txt"), "x");
    auto file = KavioFile::New(item);
    // Removed directly on disk, and nothing has asked the file to look since, so it still knows
    // the full path.
    ASSERT_TRUE(QFile::remove(item.NativePath()));
    EXPECT_EQ(file->Archive(), item.PathBytes());

    const FolderItem before = test::WriteText(Path("before.txt"), "abc");
    auto moved = KavioFile::New(before);
    moved->CreateAlias();
    ASSERT_EQ(before.MoveTo(FolderItem(Path("after.txt"))), 0);
    EXPECT_EQ(moved->Archive(), before.PathBytes()) << "not looked at since";
    // This look follows the bookmark and stores the path it finds, so the same call to Archive
    // gives the new path afterwards.
    EXPECT_EQ(moved->TrueFolderItem(), FolderItem(Path("after.txt")));
    EXPECT_EQ(moved->Archive(), FolderItem(Path("after.txt")).PathBytes());
}

TEST_F(KavioFileTest, ArchiveOfAMissingPathRestoresToNothing) {
    auto file = KavioFile::New();
    file->InitWithArchive(QFile::encodeName(Path("nowhere.png")));
    // The item was never seen, so there is no last known state to fall back on: the archive is
    // empty and the time stays 0.
    EXPECT_TRUE(file->TrueFolderItem().IsNull());
    EXPECT_FALSE(file->Exists());
    EXPECT_TRUE(file->Archive().isEmpty());
    EXPECT_EQ(file->GetLastUpdateTime(), 0.0);
}
