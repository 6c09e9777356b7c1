/*
 * Checks how the library of rename scripts survives saving and loading, down to the bytes of its
 * file. Expected archives are put together from small record builders instead of the archive code,
 * so a mistake shared by its reader and writer still shows. The store is static state inside
 * RenamerMng: the fixture resets it around each test, and a later run is imitated by resetting and
 * initialising again, which leaves the file as the link between the two.
 */
#include "core/archive/DictionaryServices.h"
#include "core/prefs/SpFolders.h"
#include "renamer/store/RenamerMng.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Records of the archive, written out by hand: length (header included),
// type, payload, little-endian.
QByteArray Record(uint16_t type, const QByteArray& payload) {
    QByteArray r;
    // The six are four bytes of length and two of type, so Text("mine") takes 10 bytes and starts
    // 0A 00 00 00 08 00.
    const uint32_t length = uint32_t(6 + payload.size());
    for (int i = 0; i < 4; ++i) r.append(char(length >> (8 * i)));
    r.append(char(type & 0xFF)).append(char(type >> 8));
    return r + payload;
}
QByteArray Text(const char* text) {
    return Record(8, QByteArray(text));
}
QByteArray Integer(int64_t v) {
    QByteArray payload;
    for (int i = 0; i < 8; ++i) payload.append(char(uint64_t(v) >> (8 * i)));
    return Record(2, payload);
}
// Takes records already built and lays them end to end, key then value. No count is stored; the
// length of the outer record marks the end.
QByteArray Dict(std::initializer_list<std::pair<QByteArray, QByteArray>> entries) {
    QByteArray body;
    for (const auto& [key, value] : entries) body += key + value;
    return Record(900, body);
}
// Gives the three leading entries without a record around them, so a caller can add ScriptLibrary
// behind them before wrapping the whole in type 900.
QByteArray Head(const char* className = "RenamerMng", int64_t version = 100, int64_t compVer = 100) {
    return Text("ClassName") + Text(className) + Text("Version") + Integer(version) + Text("CompVer") + Integer(compVer);
}

const char* const kBuiltIns[][2] = {
    {"拡張子を小文字にする", "[ファイル名][の指定文字列以外:.][の最後の要素][を小文字にする]"},
    {"すべてを小文字にする", "[ファイル名][を小文字にする]"},
    {"大文字で始める", "[ファイル名][の左:1文字][を大文字にする]"},
    {"作成日を頭に加える", "[作成日:yymmdd_][ファイル名]"},
    {"修正日を頭に加える", "[修正日:yymmdd_][ファイル名]"},
    {"作成日にする", "[作成日:yy年mm月dd日]「作成」"},
    {"修正日にする", "[修正日:yy年mm月dd日]「修正」"},
    {"最初の数字を4桁に統一する", "[ファイル名][の数字部分][の最初の要素][を桁揃えする:4桁]"},
    {"ファイルサイズを加える", "[ファイル名][ファイルサイズ:KB単位]"},
    {"連番を加える", "[連番:0001から]「_」[ファイル名]"},
    {"連番にする", "[連番:0001から]「.」[拡張子]"},
};

class RenamerMngTest : public ::testing::Test {
protected:
    // xdg is built before SetUp and destroyed after TearDown, so both resets happen with the
    // private home in place.
    void SetUp() override { RenamerMng::ResetForTesting(); }
    void TearDown() override { RenamerMng::ResetForTesting(); }
    QString Path() const { return RenamerMng::GetPrefFile().NativePath(); }
    void WriteFile(const QByteArray& bytes) const { ASSERT_TRUE(test::WriteAll(Path(), bytes)); }
    // Loads the store again as a new run does.
    static void Restart() {
        RenamerMng::ResetForTesting();
        RenamerMng::InitRenamerMng();
    }
    static QStringList Names(const DictionaryRef& library) {
        QStringList names;
        for (const Variant& key : library->Keys()) names << key.StringValue();
        return names;
    }
    QStringList SettingsFolder() const { return QDir(SpFolders::AppPrefFolder()).entryList(QDir::Files); }

    test::ScopedXdgHome xdg;
};

TEST_F(RenamerMngTest, FirstRunMakesTheBuiltInLibraryAndWritesItByteForByte) {
    EXPECT_EQ(QFileInfo(Path()).fileName(), "RenamerLib.pref");
    RenamerMng::InitRenamerMng();
    const DictionaryRef library = RenamerMng::ScriptLibrary();
    ASSERT_EQ(library->Count(), 11);
    EXPECT_EQ(RenamerMng::ScriptLibrary(), library); // the live dictionary
    library->SetValue(QStringLiteral("カスタム..."), QStringLiteral("[ファイル名]"));
    RenamerMng::SaveRenamerMng();

    QByteArray scripts;
    for (const auto& entry : kBuiltIns) scripts += Text(entry[0]) + Text(entry[1]);
    scripts += Text("カスタム...") + Text("[ファイル名]");
    EXPECT_EQ(test::Hex(test::ReadAll(Path())),
              test::Hex(Record(900, Head() + Text("ScriptLibrary") + Record(900, scripts))));
}

TEST_F(RenamerMngTest, RunWithoutAJobWritesTheThreeEntriesOnly) {
    RenamerMng::InitRenamerMng();
    RenamerMng::SaveRenamerMng();
    // InitRenamerMng alone makes no library. The built-in scripts come with the first call of
    // ScriptLibrary, and nobody has asked yet.
    EXPECT_EQ(test::ReadAll(Path()), Record(900, Head()));
    Restart();
    EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 11); // made in the later run
}

TEST_F(RenamerMngTest, OldOrNewerVersionsAreRestampedAndTheirLibraryKept) {
    const QByteArray library = Text("ScriptLibrary") + Dict({{Text("mine"), Text("[拡張子]")}});
    for (const auto& [version, compVer] : {std::pair<int64_t, int64_t>{99, 100}, {100, 101}}) {
        WriteFile(Record(900, Head("RenamerMng", version, compVer) + library));
        Restart();
        EXPECT_EQ(Names(RenamerMng::ScriptLibrary()), QStringList({"mine"})) << version << ' ' << compVer;
        RenamerMng::SaveRenamerMng();
        EXPECT_EQ(test::ReadAll(Path()), Record(900, Head() + library)) << version << ' ' << compVer;
    }
}

TEST_F(RenamerMngTest, ClassNameInSmallLettersIsAcceptedAndAnUnchangedStoreIsNotWritten) {
    const QByteArray bytes =
        Record(900, Head("renamermng") + Text("ScriptLibrary") + Dict({{Text("a"), Text("[ファイル名]")}}));
    WriteFile(bytes);
    // Nanoseconds: 10^18 of them are 10^9 seconds, read back below as 10^12 milliseconds. Equal
    // bytes could also come from a rewrite; the old time shows there was none.
    const int64_t old = 1000000000LL * 1000000000LL; // 2001
    ASSERT_TRUE(test::SetMTime(QFile::encodeName(Path()), old));
    Restart();
    EXPECT_EQ(Names(RenamerMng::ScriptLibrary()), QStringList({"a"}));
    RenamerMng::SaveRenamerMng();
    EXPECT_EQ(test::ReadAll(Path()), bytes);
    EXPECT_EQ(QFileInfo(Path()).lastModified().toMSecsSinceEpoch(), old / 1000000);
    EXPECT_EQ(SettingsFolder(), QStringList({"RenamerLib.pref"}));
}

TEST_F(RenamerMngTest, AnEmptiedLibraryStaysEmpty) {
    RenamerMng::InitRenamerMng();
    // An empty library is saved as an entry of its own. A missing entry would bring the 11
    // built-in scripts back in the next run.
    RenamerMng::ScriptLibrary()->RemoveAll();
    RenamerMng::SaveRenamerMng();
    Restart();
    EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 0);
}

TEST_F(RenamerMngTest, UnsetStoreHandsOutThrowawayLibraries) {
    EXPECT_NE(RenamerMng::ScriptLibrary(), RenamerMng::ScriptLibrary());
    EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 0);
    RenamerMng::SaveRenamerMng();
    EXPECT_FALSE(QFileInfo::exists(Path()));
}

TEST_F(RenamerMngTest, ADamagedFileIsKeptAsideNotWrittenOver) {
    struct Damaged {
        const char* label;
        QByteArray bytes;
    };
    // The first case keeps 20 bytes of a record whose length field says 91. The second is a whole
    // record of the wrong type, and the third has text where the library belongs.
    const Damaged cases[] = {
        {"length_past_the_end", Record(900, Head()).left(20)},
        {"not_a_dictionary", Text("hello")},
        {"library_not_a_dictionary", Record(900, Head() + Text("ScriptLibrary") + Text("x"))},
    };
    for (const Damaged& c : cases) {
        // One fixture lives through the whole loop, so the files of the previous case must go or
        // the counts of one and two would be off.
        for (const QString& name : SettingsFolder()) QFile::remove(SpFolders::AppPrefFolder() + '/' + name);
        WriteFile(c.bytes);
        Restart();
        const QStringList files = SettingsFolder();
        ASSERT_EQ(files.size(), 1) << c.label;
        EXPECT_TRUE(files[0].startsWith("RenamerLib.pref.damaged-")) << c.label;
        EXPECT_EQ(test::ReadAll(SpFolders::AppPrefFolder() + '/' + files[0]), c.bytes) << c.label;
        EXPECT_EQ(RenamerMng::ScriptLibrary()->Count(), 11) << c.label;
        RenamerMng::SaveRenamerMng();
        EXPECT_EQ(SettingsFolder().size(), 2) << c.label;
        // Asking for the library above has made the built-in one, so the new file has four
        // entries: the three of Head and ScriptLibrary.
        EXPECT_EQ(DictionaryServices::Dictionary_InitDictWithArchive(test::ReadAll(Path()))->Count(), 4) << c.label;
    }
}

} // namespace
