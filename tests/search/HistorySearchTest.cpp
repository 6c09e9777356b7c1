/*
 * Exercises a folder history through its public calls: adding folders, reading them by index,
 * searching, and saving to and loading from ViewerHistory.pref. A test either fills a
 * FolderHistory with Add or first writes a prepared file with the fixture's helpers, then compares
 * paths as raw bytes, because folder names need not be valid UTF-8. A history loads at its first
 * use, not in its constructor, so prepared files and log captures have to exist before the first
 * Count or Add. Round-trip tests save from one history and read with a second one on the same
 * settings folder.
 */
#include "core/archive/DictionaryServices.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/PrefMng.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "model/kinds/KavioTrashPlaces.h"
#include "platform/files/VolumeMng.h"
#include "runtime/RuntimeException.h"
#include "search/HistorySearch.h"
#include "support/DevLogCapture.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kavio;

namespace {

// Counted by the tests of damaged files. The text is Japanese, like the language that SetUp
// selects.
const QString kLoadFailed = QStringLiteral("[err] sender=HistorySearch,msg=保存されていた履歴情報の読み込みに失敗しました");

// Googletest builds a new fixture object for each test, so these members never carry over. Static
// state, such as the mount source, the shared history and AppPref, does outlive a test, and the
// test that changes it has to put it back.
class HistorySearchTest : public ::testing::Test {
protected:
    // The language is fixed because some expected texts, such as the name of the trash, are
    // Japanese. The tree must exist before a test body runs: FolderBytes uses plain mkdir, which
    // does not make missing parents.
    void SetUp() override {
        MC::SetLanguage("ja");
        settings = xdg.Root() + "/settings";
        // In the home folder, where a mounted disk counts as a volume.
        tree = QDir::homePath() + "/tree";
        ASSERT_TRUE(QDir().mkpath(settings));
        ASSERT_TRUE(QDir().mkpath(tree));
    }
    // QTemporaryDir cannot remove names that are not UTF-8: they go first.
    void TearDown() override {
        // Runs before the members are destroyed, so xdg still has its folders here. rmdir removes
        // only empty folders, so a test must not put anything inside a folder made by FolderBytes.
        for (const QByteArray& path : byteFolders) ::rmdir(path.constData());
    }
    QString HistoryFile() const { return settings + "/ViewerHistory.pref"; }
    // A folder of the tree, made.
    FolderItem Folder(const QString& relative) {
        // mkpath makes missing parents and accepts a folder that already exists, so "A/Sub" needs
        // one call and a name may be repeated.
        EXPECT_TRUE(QDir().mkpath(tree + "/" + relative));
        return FolderItem(tree + "/" + relative);
    }
    // A folder under the tree from the exact bytes of its name.
    FolderItem FolderBytes(const QByteArray& name) {
        // The name is appended as bytes and never passes through QString, which would replace an
        // invalid byte such as \xe9. mkdir fails on an existing folder, so each name can be used
        // once per test.
        const QByteArray path = QFile::encodeName(tree) + "/" + name;
        EXPECT_EQ(::mkdir(path.constData(), 0700), 0);
        byteFolders.push_back(path);
        return FolderItem::FromNativeBytes(path);
    }
    // Gives the paths in index order, newest first. On a history not used before, the call to
    // Count is what triggers the load.
    std::vector<QByteArray> Paths(FolderHistory& h) {
        std::vector<QByteArray> out;
        for (int64_t i = 0; i < h.Count(); ++i) out.push_back(h.GetPathAtIndex(i));
        return out;
    }
    // Writes a history file holding the dictionary under "ViewerHistory".
    void WriteHistoryFile(const DictionaryRef& history) {
        // Call this before the history under test is first used, or its load will not see the
        // file. A failed ASSERT leaves only this helper; the calling test carries on.
        PrefMng pm;
        pm.InitWithFolderItem(HistoryFile());
        pm.SetPref("ViewerHistory", Variant(history));
        ASSERT_TRUE(pm.SavePref());
    }
    // Builds the stored form of a list: a dictionary with the integer keys 0, 1, 2 and so on, in
    // vector order. The values go in as bytes, so paths stay exact.
    static DictionaryRef List(const std::vector<QByteArray>& values) {
        DictionaryRef d = Dictionary::Create();
        for (size_t i = 0; i < values.size(); ++i) d->SetValue(Variant(int64_t(i)), Variant::FromBytes(values[i]));
        return d;
    }
    // A nil version leaves its key out altogether, which is how a file without version information
    // is made. The two lists may differ in length, so that a damaged file can be built.
    static DictionaryRef History(const Variant& version, const Variant& compVer, const std::vector<QByteArray>& names,
                                 const std::vector<QByteArray>& paths) {
        DictionaryRef d = Dictionary::Create();
        d->SetValue("Class:HistorySearch", true);
        if (!version.IsNil()) d->SetValue("Version", version);
        if (!compVer.IsNil()) d->SetValue("CompVer", compVer);
        d->SetValue("NameList", Variant(List(names)));
        d->SetValue("PathList", Variant(List(paths)));
        return d;
    }

    // Declared first, so it is built before the other members and destroyed after them.
    test::ScopedXdgHome xdg;
    std::vector<QByteArray> byteFolders;
    QString settings;
    QString tree;
};

TEST_F(HistorySearchTest, ShowingAFolderAgainMovesItToTheFront) {
    FolderHistory h(settings);
    const FolderItem a = Folder("A"), b = Folder("B");
    h.Add(a);
    h.Add(b);
    // A is already listed, so it moves instead of being added twice: B, A becomes A, B.
    h.Add(a);
    EXPECT_EQ(Paths(h), (std::vector<QByteArray>{a.PathBytes(), b.PathBytes()}));
    EXPECT_EQ(h.GetNameAtIndex(0), "A");
    EXPECT_EQ(h.GetNameAtIndex(1), "B");
    // An index outside the list, on either side, gives an empty path and no exception, while
    // adding a nil folder throws.
    EXPECT_EQ(h.GetPathAtIndex(-1), QByteArray());
    EXPECT_EQ(h.GetPathAtIndex(2), QByteArray());
    EXPECT_THROW(h.Add(FolderItem()), NilObjectException);
}

TEST_F(HistorySearchTest, PathsThatDifferInCaseOrUnicodeFormAreTwoFolders) {
    FolderHistory h(settings);
    const FolderItem upper = Folder("Photos"), lower = Folder("photos");
    const FolderItem composed = FolderBytes("caf\xc3\xa9"), decomposed = FolderBytes("cafe\xcc\x81");
    // After the first four the order is decomposed, composed, lower, upper. Adding upper and then
    // composed again moves each to the front, giving composed, upper, decomposed, lower. If any
    // two counted as the same folder, the list would be shorter.
    for (const FolderItem& f : {upper, lower, composed, decomposed, upper, composed}) h.Add(f);
    EXPECT_EQ(Paths(h), (std::vector<QByteArray>{composed.PathBytes(), upper.PathBytes(), decomposed.PathBytes(),
                                                 lower.PathBytes()}));
}

TEST_F(HistorySearchTest, ComposedAndNonUtf8FoldersAreFoundAndKeptByteForByte) {
    const FolderItem composed = FolderBytes("Caf\xc3\xa9");  // "Café", é as one character
    const FolderItem latin1 = FolderBytes("caf\xe9-old");    // not UTF-8
    {
        FolderHistory h(settings);
        h.Add(latin1);
        h.Add(composed);
        h.SaveHistorySearch();
    }
    FolderHistory h(settings);
    ASSERT_EQ(Paths(h), (std::vector<QByteArray>{composed.PathBytes(), latin1.PathBytes()}));
    // Either form of é, either case, finds the composed folder.
    for (const QString& query : {QStringLiteral("caf\u00e9"), QStringLiteral("CAFE\u0301"), QStringLiteral("É")})
        EXPECT_EQ(h.Search(query, "name"), QList<QByteArray>{composed.PathBytes()}) << query.toStdString();
    // The latin1 folder was added first, so it leads. Its invalid byte does not stop a match on
    // the plain letters around it, but the é queries above do not find it.
    EXPECT_EQ(h.Search("caf", "name"), (QList<QByteArray>{latin1.PathBytes(), composed.PathBytes()}));
    EXPECT_EQ(h.Search("-old", "auto"), QList<QByteArray>{latin1.PathBytes()});
    // Showing it again does not add a second entry.
    h.Add(composed);
    EXPECT_EQ(h.Count(), 2);
}

TEST_F(HistorySearchTest, TwoThousandFoldersAreSavedAndLoadedBack) {
    std::vector<QByteArray> expected;
    {
        FolderHistory h(settings);
        for (int i = 0; i < 2000; ++i) {
            // These folders are never made on disk: neither Add nor the load drops an entry
            // because its folder is missing. Each new path goes to the front of the expected list,
            // so f1999 ends at index 0 and f0 at index 1999.
            const FolderItem f = FolderItem(tree + "/f" + QString::number(i));
            h.Add(f);
            expected.insert(expected.begin(), f.PathBytes());
        }
        EXPECT_EQ(h.Count(), 2000);
        h.SaveHistorySearch();
    }
    FolderHistory h(settings);
    EXPECT_EQ(Paths(h), expected);
    EXPECT_EQ(h.GetNameAtIndex(0), "f1999");
    EXPECT_EQ(h.GetNameAtIndex(1999), "f0");
}

TEST_F(HistorySearchTest, NameHitsComeOldestFirst) {
    FolderHistory h(settings);
    const FolderItem old = Folder("Old Photos"), photos = Folder("Photos");
    h.Add(old);
    h.Add(photos); // index 0
    // Hits run opposite to the index order: "Old Photos" has index 1 but comes first.
    EXPECT_EQ(h.Search("photo", "name"), (QList<QByteArray>{old.PathBytes(), photos.PathBytes()}));
}

TEST_F(HistorySearchTest, SearchModes) {
    FolderHistory h(settings);
    const FolderItem beach = Folder("Holiday2020/Beach");
    const FolderItem gone = Folder("Holiday");
    const FolderItem snow = Folder("Snow");
    h.Add(beach);
    h.Add(gone);
    h.Add(snow);
    // Deleted only after it was added, so the entry stays in the history while its folder is gone.
    // Search must leave it out, although both its name and its path match "holiday".
    ASSERT_TRUE(QDir(gone.NativePath()).removeRecursively());
    const QList<QByteArray> none;
    const QList<QByteArray> beachOnly{beach.PathBytes()};
    struct Case {
        const char* label;
        QString query;
        QString mode;
        QList<QByteArray> expected;
    } cases[] = {
        // The only name hit is gone: "auto" falls back to the paths.
        {"auto falls back to paths", "holiday", "auto", beachOnly},
        {"name never scans paths", "holiday", "name", none},
        {"path mode finds by path", "beach", "path", beachOnly},
        {"path mode scans paths", "HOLIDAY", "path", beachOnly},
        {"auto keeps name hits", "snow", "auto", {snow.PathBytes()}},
        {"auto with a name hit skips paths", "b", "auto", beachOnly},
        {"mode ignores case", "snow", "Name", {snow.PathBytes()}},
        {"other mode", "snow", "spotlight", none},
        {"empty query auto", "", "auto", none},
        {"empty query name", "", "name", none},
        {"empty query path", "", "path", none},
        {"nothing matches", "zzz", "auto", none},
    };
    for (const Case& c : cases) EXPECT_EQ(h.Search(c.query, c.mode), c.expected) << c.label;
}

TEST_F(HistorySearchTest, OnlyTheDesktopTrashIsListedAsTheTrash) {
    FolderHistory h(settings);
    const FolderItem named = Folder("Trash");
    h.Add(named);
    h.Add(KavioTrashPlaces::UserTrashFiles());
    // The localized name depends on the location, not on the folder's name: the folder called
    // "Trash" in the tree keeps its own.
    EXPECT_EQ(h.GetNameAtIndex(0), "ゴミ箱");
    EXPECT_EQ(h.GetPathAtIndex(0), KavioTrashPlaces::UserTrashFiles().PathBytes());
    EXPECT_EQ(h.GetNameAtIndex(1), "Trash");
}

// One archive record: length (header included), type, payload.
QByteArray Rec(int type, const QByteArray& payload) {
    // The header takes six bytes, a 32-bit length and a 16-bit type, both little-endian. "B b" as
    // type 8 has length 6 + 3 = 9.
    QByteArray out(6, '\0');
    qToLittleEndian<quint32>(quint32(6 + payload.size()), out.data());
    qToLittleEndian<quint16>(quint16(type), out.data() + 4);
    return out + payload;
}
// An integer is type 2 with eight little-endian bytes, 14 bytes with its header.
QByteArray Int(int64_t v) {
    QByteArray p(8, '\0');
    qToLittleEndian<qint64>(v, p.data());
    return Rec(2, p);
}
QByteArray Str(const QByteArray& s) { return Rec(8, s); }

TEST_F(HistorySearchTest, TheFileHoldsTheListsNewestFirst) {
    const FolderItem a = FolderBytes("a\xff"), b = Folder("B b");
    {
        FolderHistory h(settings);
        h.Add(a);
        h.Add(b);
        h.SaveHistorySearch();
    }
    // A dictionary is a type 900 record whose payload is key and value records in turn, and the
    // order of the keys counts in this comparison. The byte \xff of the first folder becomes the
    // replacement character ef bf bd in NameList, while PathList keeps it as it is. Changing the
    // format or the written version 102 breaks this test.
    const QByteArray history = Rec(900, Str("Class:HistorySearch") + Rec(11, QByteArray(1, '\1')) + Str("Version") +
                                            Int(102) + Str("CompVer") + Int(102) + Str("NameList") +
                                            Rec(900, Int(0) + Str("B b") + Int(1) + Str("a\xef\xbf\xbd")) +
                                            Str("PathList") +
                                            Rec(900, Int(0) + Str(b.PathBytes()) + Int(1) + Str(a.PathBytes())));
    EXPECT_EQ(test::Hex(test::ReadAll(HistoryFile())), test::Hex(Rec(900, Str("ViewerHistory") + history)));
}

TEST_F(HistorySearchTest, AFileOfANewerVersionIsIgnoredAndNeverWrittenOver) {
    const FolderItem a = Folder("A");
    // 103 is one above the 102 that a save writes.
    WriteHistoryFile(History(103, 103, {"A"}, {a.PathBytes()}));
    const QByteArray before = test::ReadAll(HistoryFile());
    test::SyslogCapture syslog;
    test::DevLogCapture devlog;
    FolderHistory h(settings);
    EXPECT_EQ(h.Count(), 0);
    EXPECT_TRUE(syslog.Lines().isEmpty());
    EXPECT_EQ(devlog.Rows().filter("HistorySearch").size(), 0);
    // The history still accepts entries in memory; only the save must leave the file's bytes
    // alone.
    h.Add(Folder("B"));
    h.SaveHistorySearch();
    EXPECT_EQ(test::ReadAll(HistoryFile()), before);
}

TEST_F(HistorySearchTest, OldFilesAreConvertedFromColonPaths) {
    // The tree is a mounted volume named "tree".
    const QByteArray mounts = "22 1 8:2 / / rw shared:1 - ext4 rootdev rw\n"
                              "30 22 8:17 / " + QFile::encodeName(tree) + " rw shared:8 - vfat diskdev rw\n";
    // The second mount line puts a volume at the tree folder, so colon paths starting with "tree"
    // can be resolved. The lambda holds its own copy of the text.
    VolumeMng::SetMountInfoSource([mounts] { return mounts; });
    const FolderItem a = Folder("A/Sub"), b = Folder("B");
    struct Case {
        const char* label;
        Variant version;
        Variant compVer;
    } cases[] = {{"version 100", 100, 100}, {"no version", Variant(), Variant()}, {"version 101", 101, 100}};
    for (const Case& c : cases) {
        // Two of four entries survive, in their old order: "tree:A:Sub:" becomes A/Sub in the
        // tree, and "TREE:B" shows that the volume's case and a missing last colon do not matter.
        // "tree:Missing:" names no existing folder and "NoVolume:A:" no mounted volume, so both
        // are dropped.
        WriteHistoryFile(History(c.version, c.compVer, {"Sub", "Dead", "Elsewhere", "B"},
                                 {"tree:A:Sub:", "tree:Missing:", "NoVolume:A:", "TREE:B"}));
        test::DevLogCapture devlog;
        FolderHistory h(settings);
        EXPECT_EQ(Paths(h), (std::vector<QByteArray>{a.PathBytes(), b.PathBytes()})) << c.label;
        // A file without a version is reported as version 100.
        const QString version = c.version.IsNil() ? "100" : QString::number(c.version.IntegerValue());
        EXPECT_TRUE(devlog.WaitFor("HistorySearch.InitHistorySearch|Need to convert the contents : PrefVer=" + version,
                                   1, 2000))
            << c.label;
    }
    // The mount source is static, so it is reset for the tests that follow.
    VolumeMng::SetMountInfoSource(nullptr);
}

TEST_F(HistorySearchTest, AShortPathListKeepsTheEntriesBeforeItAndTheFileIsKeptAside) {
    const FolderItem a = Folder("A"), b = Folder("B");
    // Four names but three paths. Key 0 loads, key 1 is skipped together with "/x", key 2 loads,
    // and key 3 has a name without a path.
    WriteHistoryFile(History(102, 102, {"A", "", "B", "C"}, {a.PathBytes(), "/x", b.PathBytes()}));
    const QByteArray damaged = test::ReadAll(HistoryFile());
    test::SyslogCapture syslog;
    FolderHistory h(settings);
    // The entry with no name is skipped; the load stops at the missing key 3.
    EXPECT_EQ(Paths(h), (std::vector<QByteArray>{a.PathBytes(), b.PathBytes()}));
    EXPECT_EQ(syslog.CountOf(kLoadFailed), 1);
    h.SaveHistorySearch();
    const QStringList aside = QDir(settings).entryList({"ViewerHistory.pref.damaged-*"});
    ASSERT_EQ(aside.size(), 1);
    // The file set aside must equal the damaged one byte for byte, so nothing from it is lost when
    // the save writes a new one.
    EXPECT_EQ(test::ReadAll(settings + "/" + aside.first()), damaged);
    // Paths takes a non-const reference, which a temporary cannot bind to; dereferencing the
    // unique_ptr gives one, and the object lives until the end of the statement. This second
    // history reads the newly saved file.
    EXPECT_EQ(Paths(*std::make_unique<FolderHistory>(settings)), Paths(h));
}

TEST_F(HistorySearchTest, DamagedListsAreReportedOnce) {
    // Each case breaks one otherwise valid file: a list missing, a list that is a string, and a
    // name that is an integer. The last one changes the nested NameList in place.
    struct Case {
        const char* label;
        std::function<void(DictionaryRef&)> damage;
    } cases[] = {
        {"no PathList", [](DictionaryRef& d) { d->Remove("PathList"); }},
        {"PathList no dictionary", [](DictionaryRef& d) { d->SetValue("PathList", "x"); }},
        {"a name no text", [](DictionaryRef& d) { d->Value("NameList").DictionaryValue()->SetValue(0, 5); }},
    };
    // Every pass writes the file anew and takes a fresh capture, so no case sees the damage or the
    // log lines of the one before. The second Count must not load, and so report, again.
    for (const Case& c : cases) {
        DictionaryRef d = History(102, 102, {"A"}, {"/a"});
        c.damage(d);
        WriteHistoryFile(d);
        test::SyslogCapture syslog;
        FolderHistory h(settings);
        EXPECT_EQ(h.Count(), 0) << c.label;
        EXPECT_EQ(syslog.CountOf(kLoadFailed), 1) << c.label;
        EXPECT_EQ(h.Count(), 0) << c.label; // loaded once
        EXPECT_EQ(syslog.CountOf(kLoadFailed), 1) << c.label;
    }
}

TEST_F(HistorySearchTest, NothingIsWrittenWhenTheHistoryWasNeverUsed) {
    FolderHistory h(settings);
    // Nothing has loaded the history yet, so the save has nothing to write and must not create a
    // file.
    h.SaveHistorySearch();
    EXPECT_FALSE(QFile::exists(HistoryFile()));
    EXPECT_EQ(h.Count(), 0); // the first use makes the file empty
    EXPECT_TRUE(QFile::exists(HistoryFile()));
}

TEST_F(HistorySearchTest, TheFirstLoadClearsTheObsoleteApplicationEntry) {
    SpFolders::ResetForTesting();
    AppPref::InitAppPref();
    DictionaryRef old = Dictionary::Create();
    old->SetValue("Class:HistorySearch", true);
    // Has to be stored before the first Count, because the load is what clears it. The same text
    // serves as the key in AppPref and as the tag inside the dictionary.
    AppPref::AppPref_SetDict("Class:HistorySearch", old);
    DictionaryRef other = Dictionary::Create();
    other->SetValue("Something", true);
    FolderHistory h(settings);
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(AppPref::AppPref_GetDict("Class:HistorySearch"), nullptr);
    // A dictionary under the key without the tag is not ours.
    AppPref::AppPref_SetDict("Class:HistorySearch", other);
    // A new history is needed, since the first one has already loaded and would not look at
    // AppPref again.
    FolderHistory h2(settings);
    EXPECT_EQ(h2.Count(), 0);
    EXPECT_EQ(AppPref::AppPref_GetDict("Class:HistorySearch"), other);
    SpFolders::ResetForTesting();
}

TEST_F(HistorySearchTest, TheProgramsHistoryCanBeReplaced) {
    auto mine = std::make_shared<FolderHistory>(settings);
    // From here the static HistorySearch calls work on this object, as the count on mine shows.
    HistorySearch::SetShared(mine);
    const FolderItem a = Folder("A");
    HistorySearch::Add(a);
    EXPECT_EQ(mine->Count(), 1);
    EXPECT_EQ(HistorySearch::GetPathAtIndex(0), a.PathBytes());
    EXPECT_EQ(HistorySearch::Search("a", "name"), QList<QByteArray>{a.PathBytes()});
    // Lets go of the test's history, so that later static calls do not use it.
    HistorySearch::SetShared(nullptr);
    // Normalizing splits é into e and a combining accent, so both spellings of it compare equal.
    EXPECT_EQ(HistorySearch::Normalize("\u00e9"), "e\u0301");
    EXPECT_EQ(HistorySearch::Normalize(""), "");
}

} // namespace
