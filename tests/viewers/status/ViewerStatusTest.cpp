// The status of a folder tab: defaults, appearance, thumbnails and its
// stored form.
#include "StatusFixture.h"

#include "core/archive/DictionaryServices.h"
#include "core/errors/LogMng.h"
#include "core/errors/WinKavioLog.h"
#include "messages/MC.h"
#include "support/SyslogCapture.h"

#include <QtWidgets/QTreeWidget>

namespace kavio {
namespace {

using status_test::NamedStatus;
using SortKey = KavioFolderMng::KavioFolderSortKey;
using SortOrder = KavioFolderMng::KavioFolderSortOrder;

// Checks a folder tab's status: where a new one gets its icon size and sorting, what it passes on
// to another tab, and what survives its archive. The starting values are shared by all statuses;
// ToDefault and the static setters change them, and GetDefaults and SetDefaults carry them through
// a signed dictionary. A restore builds a new folder object that is listed on a worker, so tests
// wait for IsOpening to end before asking for its contents. Damaged archives are fed in to see
// which fields remain and what is logged.
class ViewerStatusTest : public status_test::StatusFixture {
protected:
    void TearDown() override {
        LogMng::SetLogMng_ShouldShowLog(false);
        // The developer log window is shared by the process, so its rows would otherwise still be
        // there for a later test that counts listings.
        if (WinKavioLog* w = WinKavioLog::Instance()) delete w;
        StatusFixture::TearDown();
    }
    static DictionaryRef Read(const QByteArray& archive) {
        return DictionaryServices::Dictionary_InitDictWithArchive(archive);
    }
    static QByteArray Write(const DictionaryRef& d) { return DictionaryServices::Dictionary_Description(d); }
    // A status archive with these entries (tagged as a ViewerStatus).
    static QByteArray Stored(const std::function<void(Dictionary&)>& fill) {
        const DictionaryRef d = Dictionary::Create();
        // The tag goes in before the test's entries; an archive without the right one is refused
        // as a whole and its fields are not looked at.
        d->SetValue(QStringLiteral("class:ViewerStatus"), true);
        fill(*d);
        return Write(d);
    }
    // How many times folders were listed, counted from the developer log.
    static int Listings() {
        // The condition never holds, so this waits out the full 150 to let late log lines arrive
        // before they are counted.
        test::WaitUntil([] { return false; }, 150);
        int n = 0;
        if (WinKavioLog* w = WinKavioLog::Instance()) {
            for (int i = 0; i < w->ListBox1()->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = w->ListBox1()->topLevelItem(i);
                // The second text must end in ":Load", so a longer method name that merely starts
                // that way is not counted.
                if (row->text(1) == "KavioFolder" && row->text(2).endsWith(":Load")) ++n;
            }
        }
        // Also 0 when there is no log window yet, so callers compare two counts and do not rely on
        // one alone.
        return n;
    }
};

TEST_F(ViewerStatusTest, NewStatusesStartFromTheSharedDefaults) {
    ViewerStatus fresh;
    EXPECT_EQ(fresh.IconSize, 100);
    EXPECT_EQ(fresh.SortKey, SortKey::None);
    EXPECT_EQ(fresh.SortOrder, SortOrder::None);
    EXPECT_EQ(fresh.FirstIndex, 0);
    EXPECT_FALSE(fresh.Folder);

    // Affects statuses built from now on. The provider's new status below gets 64 while the ones
    // made earlier keep their own size.
    ViewerStatus::SetDefaultIconSize(64);
    ViewerStatus shaped;
    shaped.IconSize = 150;
    shaped.SortKey = SortKey::ModfDate;
    shaped.SortOrder = SortOrder::Desc;
    EXPECT_EQ(ViewerStatusProvider().NewStatus()->GetDebugString(), "[ViewerStatus Folder:Nil]");
    EXPECT_EQ(std::static_pointer_cast<ViewerStatus>(ViewerStatusProvider().NewStatus())->IconSize, 64);

    // Copies this status's icon size and sorting into the shared defaults, replacing the 64 set
    // above; the status built next starts with 150.
    shaped.ToDefault();
    const ViewerStatus later;
    EXPECT_EQ(later.IconSize, 150);
    EXPECT_EQ(later.SortKey, SortKey::ModfDate);
    EXPECT_EQ(later.SortOrder, SortOrder::Desc);
}

TEST_F(ViewerStatusTest, InitAppearanceTakesIconSizeAndSortingOnly) {
    // Fields that must be passed on and fields that must not are all given unusual values, so one
    // copied by mistake is noticed.
    auto before = std::make_shared<ViewerStatus>();
    before->IconSize = 150;
    before->SingleView = true;
    before->FirstIndex = 12;
    before->ImgSizePercent = 40;
    before->SortKey = SortKey::Size;
    before->SortOrder = SortOrder::Desc;
    struct Case {
        const char* label;
        ItemStatusRef other;
        int64_t iconSize;
        // With no other status, or one of another kind, the fresh status keeps the shared start
        // values 100 and None; neither case is an error.
        SortKey key;
    } const cases[] = {
        {"a folder status", before, 150, SortKey::Size},
        {"none", nullptr, 100, SortKey::None},
        {"another kind", std::make_shared<NamedStatus>("p"), 100, SortKey::None},
    };
    for (const Case& c : cases) {
        ViewerStatus fresh;
        fresh.InitAppearance(c.other);
        EXPECT_EQ(fresh.IconSize, c.iconSize) << c.label;
        EXPECT_EQ(fresh.SortKey, c.key) << c.label;
        // The view mode, the scroll place and the picture zoom belong to the tab that was left, so
        // the new one starts without them.
        EXPECT_FALSE(fresh.SingleView) << c.label;
        EXPECT_EQ(fresh.FirstIndex, 0) << c.label;
        EXPECT_EQ(fresh.ImgSizePercent, 0.0) << c.label;
    }
}

TEST_F(ViewerStatusTest, ThumbnailsHaveALongSideOf256) {
    ViewerStatus status;
    EXPECT_EQ(status.GetThumbnail(), nullptr);
    // The long side becomes 256 in both directions: 1000 × 500 is scaled by 0.256 and 100 × 50 by
    // 2.56, and both end at 256 × 128. Small pictures are thus enlarged, not left alone.
    for (auto [w, h] : {std::pair{1000, 500}, std::pair{100, 50}}) {
        status.SetThumbnail(PictureObject::Create(w, h));
        ASSERT_TRUE(status.GetThumbnail());
        EXPECT_EQ(status.GetThumbnail()->Width(), 256) << w;
        EXPECT_EQ(status.GetThumbnail()->Height(), 128) << w;
    }
    // Null is accepted and clears the thumbnail, so the scaling must not be applied to it.
    status.SetThumbnail(nullptr);
    EXPECT_EQ(status.GetThumbnail(), nullptr);
}

TEST_F(ViewerStatusTest, NameAndInfo) {
    ViewerStatus status;
    // Without a folder the name is the translated "not found" message, so it is compared with the
    // message function and not with fixed words.
    EXPECT_EQ(status.GetDisplayName(), MC::Msg_FileNotFound());
    status.Folder = KavioFolderMng::NewKavioFolderForMainView(MakeFolder("Pictures"));
    status.InfoText = "3 items";
    EXPECT_EQ(status.GetDisplayName(), "Pictures");
    EXPECT_EQ(status.GetInfoText(), "3 items");
    EXPECT_EQ(status.GetDebugString(), "[ViewerStatus Folder:[KavioFolder Pictures]]");
}

TEST_F(ViewerStatusTest, RoundTripRestoresEveryStoredField) {
    ViewerStatus stored;
    stored.FirstIndex = 7;
    stored.IconSize = 180;
    stored.ImgSizePercent = 62.5;
    stored.SortKey = SortKey::Ext;
    stored.SortOrder = SortOrder::Desc;
    // Set so that its absence after the restore means something: the info text is not part of the
    // archive and comes back empty.
    stored.InfoText = "not stored";
    stored.Folder = KavioFolderMng::NewKavioFolderForMainView(MakeFolder("Trip", {"a.jpg"}));

    ViewerStatus back;
    back.InitWithArchive(stored.Archive());
    EXPECT_EQ(back.FirstIndex, 7);
    EXPECT_EQ(back.IconSize, 180);
    EXPECT_EQ(back.ImgSizePercent, 62.5);
    EXPECT_FALSE(back.SingleView);
    EXPECT_EQ(back.SortKey, SortKey::Ext);
    EXPECT_EQ(back.SortOrder, SortOrder::Desc);
    EXPECT_EQ(back.InfoText, "");
    ASSERT_TRUE(back.Folder);
    // The restored tab has a folder object of its own for the same path, so the two tabs do not
    // act on one shared object.
    EXPECT_NE(back.Folder, stored.Folder);
    EXPECT_EQ(back.Folder->TrueFolderItem().PathBytes(), stored.Folder->TrueFolderItem().PathBytes());
    ASSERT_TRUE(back.Icon);
    // The icon is not one of the fields set above; the restore provides it, at 16 × 16.
    EXPECT_EQ(back.Icon->Width(), 16);
    EXPECT_EQ(back.Icon->Height(), 16);
}

TEST_F(ViewerStatusTest, MissingKeys) {
    ViewerStatus status;
    // All three start away from their defaults. A missing icon size or sort key leaves the old
    // value, while the first index does not, and a missing key is no failure here.
    status.FirstIndex = 9;
    status.IconSize = 77;
    status.SortKey = SortKey::Label;
    status.InitWithArchive(Stored([](Dictionary& d) { d.SetValue("SingleView", true); }));
    EXPECT_EQ(status.FirstIndex, 0); // a missing first index starts at the top
    EXPECT_EQ(status.IconSize, 77);
    EXPECT_EQ(status.SortKey, SortKey::Label);
    EXPECT_TRUE(status.SingleView);
    EXPECT_FALSE(status.Folder);
    EXPECT_EQ(status.GetDisplayName(), MC::Msg_FileNotFound());
}

TEST_F(ViewerStatusTest, SingleViewSelectsTheShownItem) {
    const FolderItem folder = MakeFolder("Single", {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "6.jpg"});
    ViewerStatus status;
    status.InitWithArchive(Stored([&](Dictionary& d) {
        // FirstIndex counts from 0 and the folder's item numbers from 1, so 4 leads to item 5,
        // which is 5.jpg. With six files, neither the first nor the last item could be selected by
        // accident.
        d.SetValue("FirstIndex", 4);
        d.SetValue("SingleView", true);
        d.SetValue("Folder", Variant(KavioFolderMng::NewKavioFolderForMainView(folder)));
    }));
    ASSERT_TRUE(status.Folder);
    // The selection is checked after the listing, because until then the folder has no items that
    // a number could refer to.
    ASSERT_TRUE(test::WaitUntil([&] { return !status.Folder->IsOpening(); })); // listed on a worker
    EXPECT_EQ(status.Folder->SelectionIndex(), QList<int>{5});
    EXPECT_EQ(status.Folder->GetFocusedNum(), 5);
    EXPECT_EQ(status.Folder->GetContentsAtNum(5)->TrueFolderItem().Name(), "5.jpg");
}

TEST_F(ViewerStatusTest, UnreadableArchivesAreLoggedAndKeepWhatWasRead) {
    struct Case {
        const char* label;
        // The damaged row keeps 30 bytes: 6 for the dictionary's header and 6 + 18 for the record
        // of the tag's name. The cut falls right before the tag's value, so the header promises
        // more than is there.
        QByteArray archive;
        // 55 means that the restore never got to the icon size; another number shows that it was
        // read before or in spite of the trouble.
        int64_t iconSize; // after the restore (the status had 55)
        int failures;     // "アーカイブの展開に失敗しました" lines
        int sortLines;    // "unsuported sortkey/sortorder -- ignored" lines
    } const cases[] = {
        {"a picture tab's archive",
         [] {
             // A well-formed dictionary with an icon size that could be read, but with another
             // status's tag: the 300 must not be taken over.
             const DictionaryRef d = Dictionary::Create();
             d->SetValue("class:PictureViewerStatus", true);
             d->SetValue("IconSize", 300);
             return Write(d);
         }(),
         55, 1, 0},
        {"no dictionary archive", status_test::S("text"), 55, 1, 0},
        {"the empty archive", QByteArray(), 55, 1, 0},
        {"a damaged archive", Stored([](Dictionary& d) { d.SetValue("IconSize", 300); }).left(30), 55, 1, 0},
        {"an icon size that is no integer",
         Stored([](Dictionary& d) {
             // A readable entry before the bad one, so the failure comes in the middle of a
             // restore and not at its start.
             d.SetValue("FirstIndex", 3);
             d.SetValue("IconSize", "big");
         }),
         55, 1, 0},
        {"a sort key that is no integer goes on",
         Stored([](Dictionary& d) {
             // Bad sorting is treated more mildly than a bad icon size: it gets its own log line,
             // the restore continues, and no failure is counted.
             d.SetValue("IconSize", 120);
             d.SetValue("SortKey", "name");
         }),
         120, 0, 1},
        {"a folder entry that is no folder",
         Stored([](Dictionary& d) {
             // The icon size comes before the folder and keeps its new value 130; what was read
             // before a failure is not rolled back.
             d.SetValue("IconSize", 130);
             d.SetValue("Folder", "/tmp");
         }),
         130, 1, 0},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the counts do not add up over the table.
        test::SyslogCapture log;
        ViewerStatus status;
        status.IconSize = 55;
        status.InitWithArchive(c.archive);
        EXPECT_EQ(status.IconSize, c.iconSize) << c.label;
        EXPECT_EQ(log.CountOf("sender=ViewerStatus,msg=アーカイブの展開に失敗しました"), c.failures) << c.label;
        EXPECT_EQ(log.CountOf("sender=ViewerStatus,msg=unsuported sortkey/sortorder -- ignored"), c.sortLines)
            << c.label;
        EXPECT_FALSE(status.Folder) << c.label;
    }
}

// The stored folder object is read for its item alone: the folder made for
// it lists once, on a worker.
TEST_F(ViewerStatusTest, ARestoredTabListsItsFolderOnceInTheBackground) {
    // Listings reads the developer log, so logging must be on before the first folder is made.
    LogMng::SetLogMng_ShouldShowLog(true);
    ViewerStatus stored;
    stored.Folder = KavioFolderMng::NewKavioFolderForMainView(MakeFolder("Lazy", {"a.jpg", "b.jpg"}));
    const QByteArray archive = stored.Archive();
    // Counted after the archive is written, so the listings caused by the stored tab are left out
    // of the difference checked at the end.
    const int before = Listings();

    ViewerStatus back;
    back.InitWithArchive(archive);
    ASSERT_TRUE(back.Folder);
    ASSERT_TRUE(test::WaitUntil([&] { return !back.Folder->IsOpening(); }));
    // Asked twice on purpose: the second call must be answered from the finished listing and not
    // start another, which the count below would reveal.
    EXPECT_EQ(back.Folder->Count(), 2);
    EXPECT_EQ(back.Folder->Count(), 2);
    EXPECT_EQ(Listings(), before + 1);
}

TEST_F(ViewerStatusTest, SharedDefaultsGoToTheirDictionaryAndBack) {
    ViewerStatus::SetDefaultIconSize(72);
    ViewerStatus::SetDefaultSortKey(SortKey::CDate);
    ViewerStatus::SetDefaultSortOrder(SortOrder::Asc);
    const DictionaryRef defaults = ViewerStatus::GetDefaults();
    using namespace status_test;
    // The entries have a fixed order of their own, with the sort order before the sort key
    // although they were set the other way round. The enums are stored as plain numbers, Asc as 1
    // and CDate as 7, so renumbering them would change the meaning of stored settings.
    EXPECT_EQ(Write(defaults), Dict(S("sig:ViewerStatus:Defaults") + B(true) + S("DefaultIconSize") + I(72) +
                                    S("DefaultSortOrder") + I(1) + S("DefaultSortKey") + I(7)));

    // Back to the start values first; otherwise the checks would pass even if SetDefaults did
    // nothing.
    ViewerStatus::ResetDefaults();
    ViewerStatus::SetDefaults(defaults);
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 72);
    EXPECT_EQ(ViewerStatus::DefaultSortKey(), SortKey::CDate);
    EXPECT_EQ(ViewerStatus::DefaultSortOrder(), SortOrder::Asc);

    // A signature for another class makes the whole dictionary be passed over, so its 10 does not
    // replace the 72. Null is ignored in the same way.
    const DictionaryRef other = DictionaryServices::CreateSignedDict(QStringLiteral("ViewerWindowStatus:Defaults"));
    other->SetValue("DefaultIconSize", 10);
    ViewerStatus::SetDefaults(other);
    ViewerStatus::SetDefaults(nullptr);
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 72);
}

TEST_F(ViewerStatusTest, BadDefaultValuesAreLoggedAndIgnored) {
    // Neither value is the start value, so a reset to 100 or None would be told apart from a value
    // left alone.
    ViewerStatus::SetDefaultIconSize(90);
    ViewerStatus::SetDefaultSortKey(SortKey::Size);
    // The signature is right, so the dictionary is accepted and its values are judged one by one.
    const DictionaryRef d = DictionaryServices::CreateSignedDict(QStringLiteral("ViewerStatus:Defaults"));
    d->SetValue("DefaultIconSize", "huge");
    d->SetValue("DefaultSortOrder", 2);
    // A dictionary where a number belongs. Sort key and sort order are reported together: the
    // valid order 2 next to it gets no line of its own, and the log holds one line for the pair.
    d->SetValue("DefaultSortKey", Dictionary::Create());
    test::SyslogCapture log;
    EXPECT_NO_THROW(ViewerStatus::SetDefaults(d));
    EXPECT_EQ(ViewerStatus::DefaultIconSize(), 90);
    EXPECT_EQ(ViewerStatus::DefaultSortKey(), SortKey::Size);
    EXPECT_EQ(log.CountOf("sender=DefaultViewerStatus,msg=DefaultIconSize is no integer -- ignored"), 1);
    EXPECT_EQ(log.CountOf("sender=DefaultViewerStatus,msg=unsuported sortkey/sortorder -- ignored"), 1);
}

} // namespace
} // namespace kavio
