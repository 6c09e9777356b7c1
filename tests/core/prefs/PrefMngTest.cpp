/*
 * Runs the preference store through its life: first start, reading and changing values, saving,
 * and loading again in a second store. The fixture catches the reports of the store by kind, so a
 * test can tell a log line from an error or a serious error. The AppPref tests work on the one
 * application-wide store inside a temporary settings home, where a second InitAppPref plays the
 * next start; the others bind their own PrefMng to a file in a temporary folder. The later tests
 * damage the file, break off a save, or store an object that cannot be restored, and check which
 * bytes and entries survive.
 */
#include "core/archive/ArchiveLog.h"
#include "core/archive/ArchiveService.h"
#include "core/archive/DictionaryServices.h"
#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/PrefMng.h"
#include "core/prefs/SafeSave.h"
#include "core/prefs/SpFolders.h"
#include "runtime/RuntimeException.h"
#include "messages/MC.h"
#include "support/TestSupport.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;
using Kind = PrefMng_OutLink::Kind;

namespace {

using test::ReadAll;
using test::WriteAll;
// Records what the store reports instead of logging it or asking anybody.
class PrefMngTest : public ::testing::Test {
protected:
    // The sink holds a pointer to this fixture, so it may stay in place only while the fixture
    // lives.
    void SetUp() override {
        PrefMng_OutLink::SetSink([this](Kind kind, const QString& message) { reports_.push_back({kind, message}); });
    }
    // An empty sink takes the pointer out again; otherwise a later report would go to a destroyed
    // fixture.
    void TearDown() override { PrefMng_OutLink::SetSink({}); }

    // Picks the reports of one kind and keeps them in the order in which they came.
    QStringList Messages(Kind kind) const {
        QStringList out;
        for (const auto& [k, m] : reports_)
            if (k == kind) out << m;
        return out;
    }
    QStringList FilesIn(const QString& folder) const {
        // Hidden files are included so that a leftover temporary file is seen, and sorting by name
        // makes the result comparable.
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir dir_;
    // Reports of all kinds in order of arrival. A test that looks at one phase only clears this
    // list before it.
    std::vector<std::pair<Kind, QString>> reports_;
};

// A store holding the four keys of the prefix examples.
void FillViewKeys(PrefMng& pm) {
    // Each key is stored as its own value. The order matters, as the index checks rely on
    // View:Size being first and Viewer:Last fourth.
    for (const char* key : {"View:Size", "View:Mode", "View:Tab:Count", "Viewer:Last"}) pm.SetPref(key, key);
}

} // namespace

TEST_F(PrefMngTest, FirstStartCreatesTheSettingsFolderAndAnEmptyStore) {
    test::ScopedXdgHome xdg;
    // The version without its dots is what later stands under AppPref:LastOpenVer: 5.0.6 becomes
    // "506".
    QCoreApplication::setApplicationVersion("5.0.6");
    const QString folder = xdg.Config() + "/kavio";
    ASSERT_FALSE(QFileInfo::exists(folder));

    AppPref::InitAppPref();
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(test::Hex(ReadAll(folder + "/kavio5.pref")), "06 00 00 00 84 03");
    // The order shows the path of a first start: the file is found absent, an empty one is saved,
    // and that file is then loaded like any other.
    EXPECT_EQ(Messages(Kind::Log),
              QStringList({QString::fromUtf8("kavio5.prefは存在しません。新規に作成します。"),
                           QString::fromUtf8("kavio5.prefを保存しました。"),
                           QString::fromUtf8("kavio5.prefを展開します。")}));
    // The new store has no recorded version yet, and that reads as 0.
    EXPECT_EQ(AppPref::LastOpenVer(), 0);

    AppPref::AppPref_SetPref("KavioThemeMng:ThemeName", "Dark");
    ASSERT_TRUE(AppPref::SaveAppPref());
    AppPref::InitAppPref(); // the next start
    EXPECT_EQ(AppPref::AppPref_GetPref("AppPref:LastOpenVer"), "506");
    // Keys match without regard to letter case, here as in the other lookups.
    EXPECT_EQ(AppPref::AppPref_GetPref("appPref:lastOpenVer"), "506");
    EXPECT_EQ(AppPref::LastOpenVer(), 506);
    EXPECT_EQ(AppPref::AppPref_GetPref("KavioThemeMng:ThemeName"), "Dark");
    EXPECT_TRUE(Messages(Kind::Error).isEmpty());
    EXPECT_TRUE(Messages(Kind::SeriousError).isEmpty());
}

TEST_F(PrefMngTest, AppPrefTextsAndDictionaries) {
    test::ScopedXdgHome xdg;
    AppPref::InitAppPref();
    auto dict = Dictionary::Create();
    dict->SetValue("Interval", 3);
    AppPref::AppPref_SetDict("Class:MivoSlideshowMng", dict);
    AppPref::AppPref_SetPref("FInfoViewer:Visible", "True");
    // Storing no dictionary still makes an entry: it reads as a single space in the text getter
    // and as null in the dictionary getter.
    AppPref::AppPref_SetDict("VerCheckMng", nullptr);

    // A getter of the wrong type does not raise. Asking for text where a dictionary is stored
    // gives this fixed text, and asking for a dictionary where text is stored gives null.
    EXPECT_EQ(AppPref::AppPref_GetPref("Class:MivoSlideshowMng"), "NOT String data");
    EXPECT_EQ(AppPref::AppPref_GetDict("FInfoViewer:Visible"), nullptr);
    EXPECT_EQ(AppPref::AppPref_GetDict("class:mivoslideshowmng"), dict); // the same object
    EXPECT_EQ(AppPref::AppPref_GetPref("VerCheckMng"), " ");
    EXPECT_EQ(AppPref::AppPref_GetDict("VerCheckMng"), nullptr);
    // An absent key gives an empty text, which differs from the single space of an entry stored as
    // null.
    EXPECT_EQ(AppPref::AppPref_GetPref("Absent:Key"), "");

    // Changed after storing, saved without storing again.
    dict->SetValue("Repeat", true);
    // The store holds the caller's dictionary itself and not a copy, so the value added just above
    // is written without another AppPref_SetDict.
    ASSERT_TRUE(AppPref::SaveAppPref());
    AppPref::InitAppPref();
    // After the second start this is a new object built from the file, so both values must have
    // been on disk.
    const DictionaryRef back = AppPref::AppPref_GetDict("Class:MivoSlideshowMng");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Value("Interval").IntegerValue(), 3);
    EXPECT_TRUE(back->Value("Repeat").BooleanValue());
}

TEST_F(PrefMngTest, PrefixCountsAndDeletion) {
    PrefMng pm;
    // False is the good outcome, even though the file does not exist yet. True comes back when
    // there is no path to bind to, as in UnboundStore.
    ASSERT_FALSE(pm.InitWithFolderItem(dir_.filePath("p.pref")));
    FillViewKeys(pm);

    struct Row {
        const char* prefix;
        int64_t items, prefs;
    };
    // The first number counts the keys that begin with the prefix, the second only those among
    // them on the level right below it. "View:" matches View:Size, View:Mode and View:Tab:Count,
    // which is 3, but the last lies one level deeper, so 2 are left. "View" without the colon is a
    // plain text match, so Viewer:Last joins both counts and makes them 4 and 3.
    const Row rows[] = {
        {"View:", 3, 2},      // View:Size and View:Mode are one level below View
        {"View", 4, 3},       // Viewer:Last begins with View as well
        {"View:Tab:", 1, 1},  // View:Tab:Count is one level below View:Tab
        {"view:tab", 1, 1},   // letter case aside
        {"Vie", 4, 3},
        {"Other", 0, 0},
        {"", 4, 0},           // no key is without a ":" here
    };
    for (const Row& r : rows) {
        EXPECT_EQ(pm.GetItemCount(r.prefix), r.items) << r.prefix;
        EXPECT_EQ(pm.GetPrefCount(r.prefix), r.prefs) << r.prefix;
    }
    pm.SetPref("TopLevel", "x");
    // TopLevel has no colon and is therefore the one key on the level of the empty prefix.
    EXPECT_EQ(pm.GetPrefCount(""), 1);

    // The index counts within the matching keys in the order they were stored, from 0. "View:" has
    // three matches, so index 5 gives an empty text.
    EXPECT_EQ(pm.GetItemAtIndex("View:", 1), "View:Mode");
    EXPECT_EQ(pm.GetItemAtIndex("View:", 5), "");
    EXPECT_EQ(pm.GetItemAtIndex("", 3), "Viewer:Last");
    EXPECT_EQ(pm.Ex_GetKeyWordAtIndex(-1), "");
    EXPECT_EQ(pm.Ex_GetKeyWordAtIndex(0), "View:Size");
    // With TopLevel added there are five keys, so 4 is the last valid index and 5 is just past the
    // end.
    EXPECT_EQ(pm.Ex_GetKeyWordAtIndex(5), "");

    struct Deletion {
        const char* prefix;
        QStringList left;
    };
    // Deletion matches the same way as GetItemCount: "View" takes Viewer:Last along, "View:"
    // spares it, letter case does not matter, and an empty prefix clears the store.
    const Deletion deletions[] = {
        {"View", {}},
        {"View:", {"Viewer:Last"}},
        {"VIEW:TAB", {"View:Size", "View:Mode", "Viewer:Last"}},
        {"", {}},
    };
    // Each row gets its own store. The keys are never saved here, so no row finds those of the row
    // before in d.pref.
    for (const Deletion& d : deletions) {
        PrefMng store;
        store.InitWithFolderItem(dir_.filePath("d.pref"));
        FillViewKeys(store);
        store.DelItem(d.prefix);
        QStringList left;
        for (int64_t i = 0; i < store.GetItemCount(""); ++i) left << store.Ex_GetKeyWordAtIndex(i);
        EXPECT_EQ(left, d.left) << d.prefix;
    }
    EXPECT_TRUE(Messages(Kind::Error).isEmpty());
}

TEST_F(PrefMngTest, ValuesKeysAndRoundTrip) {
    const QString path = dir_.filePath("p.pref");
    PrefMng pm;
    pm.InitWithFolderItem(path);
    // An empty key is dropped without an entry being made.
    pm.SetPref("", "ignored");
    EXPECT_EQ(pm.GetItemCount(""), 0);
    // A nil value is stored as a single space, so the entry exists and can be told from an absent
    // key, which gives nil.
    pm.SetPref("Nil:Value", Variant());
    EXPECT_EQ(pm.GetPref("Nil:Value").StringValue(), " ");
    pm.SetPref("A:b", 1.5);
    EXPECT_DOUBLE_EQ(pm.GetPref("a:B").DoubleValue(), 1.5);
    EXPECT_TRUE(pm.GetPref("Absent").IsNil());
    pm.SetPref("Text", QString::fromUtf8("日本語"));
    pm.SetPref("Int", int64_t(-42));
    auto nested = Dictionary::Create();
    // Stored while still empty and filled afterwards. The Zoom value can reach the file only
    // because the store shares this object.
    pm.SetPref("Class:PVTPref", nested);
    nested->SetValue("Zoom", 2);

    ASSERT_TRUE(pm.SavePref());
    const QByteArray saved = ReadAll(path);
    EXPECT_EQ(saved.mid(4, 2), test::FromHex("84 03")); // starts directly with the archive
    // Saving unchanged contents again, this time with false as argument, has to give the same
    // bytes.
    ASSERT_TRUE(pm.SavePref(false));
    EXPECT_EQ(ReadAll(path), saved);

    PrefMng back;
    back.InitWithFolderItem(path);
    // The five are Nil:Value, A:b, Text, Int and Class:PVTPref; the entry with the empty key is
    // not among them.
    EXPECT_EQ(back.GetItemCount(""), 5);
    EXPECT_EQ(back.GetPref("Text").StringValue(), QString::fromUtf8("日本語"));
    EXPECT_EQ(back.GetPref("Int").IntegerValue(), -42);
    EXPECT_DOUBLE_EQ(back.GetPref("A:B").DoubleValue(), 1.5);
    ASSERT_TRUE(back.GetPref("Class:PVTPref").DictionaryValue());
    EXPECT_EQ(back.GetPref("Class:PVTPref").DictionaryValue()->Value("Zoom").IntegerValue(), 2);

    // A file of 0 bytes loads as an empty dictionary.
    WriteAll(path, QByteArray());
    PrefMng empty;
    empty.InitWithFolderItem(path);
    // The dictionary has to exist although the file is empty, and the load must not count as
    // damage.
    ASSERT_TRUE(empty.ColPref());
    EXPECT_EQ(empty.GetItemCount(""), 0);
    EXPECT_TRUE(Messages(Kind::SeriousError).isEmpty());
}

TEST_F(PrefMngTest, UnboundStore) {
    PrefMng pm;
    // True means that the store was not bound. This is reported as a plain log line, not as an
    // error.
    EXPECT_TRUE(pm.InitWithFolderItem(QString()));
    EXPECT_EQ(Messages(Kind::Log), QStringList{QString::fromUtf8("ディレクトリが存在しません。初期化を中止します。")});
    // Reading from a store that holds no dictionary gives nil and reports an error that names the
    // method, instead of raising.
    EXPECT_TRUE(pm.GetPref("Any").IsNil());
    EXPECT_EQ(Messages(Kind::Error), QStringList{"PrefMng:GetPref"});
    EXPECT_FALSE(pm.SavePref());
    EXPECT_TRUE(Messages(Kind::SeriousError).isEmpty()); // nothing bound: nothing to write, nothing to tell
}

TEST_F(PrefMngTest, AnUnreadableSettingsFileIsKeptAndNeverOverwritten) {
    struct Damage {
        const char* what;
        QByteArray bytes;
    };
    const Damage damages[] = {
        {"truncated archive", test::FromHex("20 00 00 00 84 03 0E 00 00 00")},
        {"length past the end", test::FromHex("FF FF 00 00 84 03")},
        {"first record not a dictionary", test::FromHex("0E 00 00 00 02 00 07 00 00 00 00 00 00 00")},
        {"a few stray bytes", QByteArray("abc")},
    };
    for (const Damage& d : damages) {
        // A new folder for each kind of damage, as the checks below count the files in it.
        QTemporaryDir dir;
        const QString path = dir.filePath("kavio5.pref");
        WriteAll(path, d.bytes);
        // Clears the reports of the row before, so that exactly one serious error can be expected
        // for each row.
        reports_.clear();

        PrefMng pm;
        // The return value does not tell of the damage: the store is usable afterwards, and only
        // the serious report says what happened.
        EXPECT_FALSE(pm.InitWithFolderItem(path)) << d.what;
        const QStringList serious = Messages(Kind::SeriousError);
        ASSERT_EQ(serious.size(), 1) << d.what;
        EXPECT_TRUE(serious[0].startsWith("PrefMng:LoadPref\r")) << d.what;

        // Kept aside under a clear name, byte for byte.
        const QStringList files = FilesIn(dir.path());
        // A single file is left, so the damaged one was moved to the new name and not copied.
        ASSERT_EQ(files.size(), 1) << d.what;
        EXPECT_TRUE(files[0].startsWith("kavio5.pref.damaged-")) << d.what;
        // The report names the file kept aside, so that the user can find it.
        EXPECT_TRUE(serious[0].contains(files[0])) << d.what;
        EXPECT_EQ(ReadAll(dir.filePath(files[0])), d.bytes) << d.what;

        // The store starts from defaults and saves a sound new file beside it.
        ASSERT_TRUE(pm.ColPref()) << d.what;
        EXPECT_EQ(pm.GetItemCount(""), 0) << d.what;
        pm.SetPref("AppPref:LastOpenVer", "506");
        // The original name is free again after the move, so the save creates a second file and
        // leaves the damaged bytes alone.
        ASSERT_TRUE(pm.SavePref()) << d.what;
        EXPECT_EQ(FilesIn(dir.path()).size(), 2) << d.what;
        EXPECT_EQ(ReadAll(dir.filePath(files[0])), d.bytes) << d.what;
        PrefMng again;
        again.InitWithFolderItem(path);
        EXPECT_EQ(again.GetPref("AppPref:LastOpenVer").StringValue(), "506") << d.what;
    }
}

TEST_F(PrefMngTest, AnInterruptedSaveLeavesTheOldFile) {
    const QString path = dir_.filePath("kavio5.pref");
    PrefMng pm;
    pm.InitWithFolderItem(path);
    pm.SetPref("KavioThemeMng:ThemeName", "Light");
    ASSERT_TRUE(pm.SavePref());
    // The bytes of the last good save, which must still be there after the broken one.
    const QByteArray before = ReadAll(path);

    pm.SetPref("KavioThemeMng:ThemeName", "Dark");
    // Makes the new contents far longer than the 20 bytes that the fault below lets through.
    pm.SetPref("FileInfoMng:DefaultScript", QString(4000, 'x'));
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    // Queues the answer to the one message that the failed save shows.
    prompter->AnswerMessage(MessageButton::Action);
    {
        SafeSave::ScopedWriteFault fault(20); // the disk fills after 20 bytes
        EXPECT_FALSE(pm.SavePref());
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(FilesIn(dir_.path()), QStringList{"kavio5.pref"});
    // Told once, as every settings file not saved is (SettingsSaveRound):
    // not a second time by the store's own stop dialog.
    EXPECT_EQ(prompter->MessageTexts(), QStringList{MC::Msg_Settings_NotSaved()});
    EXPECT_TRUE(Messages(Kind::SeriousError).isEmpty());
    // The store still reports the failure, but as an ordinary error, because the serious kind
    // would bring up a second dialog.
    const QStringList logged = Messages(Kind::Error);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(" PrefMng:SavePref\r"));

    PrefMng reread;
    reread.InitWithFolderItem(path);
    EXPECT_EQ(reread.GetPref("KavioThemeMng:ThemeName").StringValue(), "Light");
    // The failed save did not undo the change in memory, so "Dark" gets to the file now without
    // being set again.
    ASSERT_TRUE(pm.SavePref()); // the next save goes through
    PrefMng after;
    after.InitWithFolderItem(path);
    EXPECT_EQ(after.GetPref("KavioThemeMng:ThemeName").StringValue(), "Dark");
}

TEST_F(PrefMngTest, TheBreakMessageLivesInThePreferences) {
    test::ScopedXdgHome xdg;
    AppPref::InitAppPref();
    EXPECT_EQ(LogMng::BreakMsg(), "");
    LogMng::SetBreakMsg("stop here");
    // LogMng keeps no separate setting: the text lies in the application store under this key and
    // is saved along with it.
    EXPECT_EQ(AppPref::AppPref_GetPref("LogMng:BreakMsg"), "stop here");
    ASSERT_TRUE(AppPref::SaveAppPref());
    AppPref::InitAppPref(); // the next start
    EXPECT_EQ(LogMng::BreakMsg(), "stop here");
}

namespace {

// A setting object whose restore raises when its stored text says so, as a
// setting of an older or damaged kind would.
class FragileSetting : public Object, public Archivable {
public:
    // Serves as both the value and the archive. The text "broken" marks an object that can be
    // saved but not restored.
    QByteArray text;
    QString FullTypeName() const override { return QStringLiteral("PrefTest.FragileSetting"); }
    QByteArray Archive() const override { return text; }
    // Raises before the text is set, so a failed restore leaves the object as it was constructed.
    void InitWithArchive(const QByteArray& archive) override {
        if (archive == "broken") throw OutOfBoundsException(QStringLiteral("cannot read the setting"));
        text = archive;
    }
};

std::shared_ptr<FragileSetting> Fragile(const QByteArray& text) {
    auto setting = std::make_shared<FragileSetting>();
    setting->text = text;
    return setting;
}

} // namespace

TEST_F(PrefMngTest, ASettingThatCannotBeRestoredCostsOnlyItsOwnEntry) {
    // The archive can rebuild an object only if its class is registered, so this has to come
    // before the load.
    ArchiveService::RegisterClass<FragileSetting>(32767, "PrefTest.FragileSetting"); // again: replaces
    QStringList archiveLog;
    // The listener refers to the local list and is therefore removed right after the load.
    ArchiveLog::SetListener([&](const QString& sender, const QString& message) { archiveLog << sender + "|" + message; });
    const QString path = dir_.filePath("kavio5.pref");
    {
        PrefMng pm;
        pm.InitWithFolderItem(path);
        pm.SetPref("View:Size", "128");
        // Archiving this one works, so the save succeeds and the trouble appears only when the
        // file is loaded.
        pm.SetPref("View:Bad", Variant(ObjectRef(Fragile("broken"))));
        pm.SetPref("View:Good", Variant(ObjectRef(Fragile("fine"))));
        // Puts a broken object one level down, to show that only the inner entry is lost and not
        // the whole dictionary around it.
        auto module = Dictionary::Create();
        module->SetValue("Inner", Variant(ObjectRef(Fragile("broken"))));
        module->SetValue("Kept", 7);
        pm.SetPref("Module:Dict", Variant(module));
        ASSERT_TRUE(pm.SavePref());
    }
    // Compared after the load to show that skipping an entry does not rewrite the file. The same
    // bytes go to the plain archive reader at the end, which raises on them.
    const QByteArray saved = ReadAll(path);
    // From here only the reports of the load count, not those of the first start and the save.
    reports_.clear();

    PrefMng pm;
    pm.InitWithFolderItem(path);
    ArchiveLog::SetListener(nullptr);
    EXPECT_TRUE(Messages(Kind::SeriousError).isEmpty());
    EXPECT_EQ(FilesIn(dir_.path()), QStringList{"kavio5.pref"}); // nothing set aside
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(pm.GetPref("View:Size").StringValue(), "128");
    // The entry is left out altogether, not kept with a nil value.
    EXPECT_FALSE(pm.ColPref()->HasKey("View:Bad"));
    const auto good = std::dynamic_pointer_cast<FragileSetting>(pm.GetPref("View:Good").ObjectValue());
    ASSERT_TRUE(good);
    EXPECT_EQ(good->text, "fine");
    const DictionaryRef module = pm.GetPref("Module:Dict").DictionaryValue();
    ASSERT_TRUE(module);
    EXPECT_FALSE(module->HasKey("Inner"));
    EXPECT_EQ(module->Lookup("Kept", 0).IntegerValue(), 7);
    // One line for View:Bad and one for Inner, in the order in which they were stored.
    ASSERT_EQ(archiveLog.size(), 2);
    EXPECT_TRUE(archiveLog[0].startsWith("DictServices|entry skipped: the object under the key \"View:Bad\""))
        << archiveLog[0].toStdString();
    EXPECT_TRUE(archiveLog[0].contains("cannot read the setting"));
    EXPECT_TRUE(archiveLog[1].contains("\"Inner\""));

    // Everything else reads as strictly as before.
    EXPECT_THROW(DictionaryServices::Dictionary_InitDictWithArchive(saved), OutOfBoundsException);
}
