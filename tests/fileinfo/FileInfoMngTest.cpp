/*
 * Exercises the path of the default file-information template from its preference, through the
 * template compiler, to the shared object that describes files. InitFileInfoMng starts from the
 * preference and FInfoMng_SetDefaultInfoScr from a text handed to it. Either way CodeMaker then
 * holds the compiled source, or nothing when the text was coded already, and InfoMaker gives the
 * information of a file. Both are static state shared by the tests, so the fixture starts from
 * fresh preferences and resets the manager at the end.
 */
#include "fileinfo/FileInfoMng.h"
#include "fileinfo/KavioScriptFInfo.h"
#include "fileinfo/KavioScriptFInfoCodeReader.h"

#include "core/prefs/AppPref.h"
#include "core/util/ShiftJis.h"
#include "support/ScopedLanguage.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

const QString kFInfoMngTestKey = QStringLiteral("FileInfoMng:DefaultScript");

class FileInfoMngTest : public ::testing::Test {
protected:
    // The texts compared are the Japanese ones.
    test::ScopedLanguage japanese;
    // The fixture's members are constructed before SetUp runs, so the scoped XDG home is already
    // in place when the preferences are initialised.
    void SetUp() override { AppPref::InitAppPref(); }
    void TearDown() override { FileInfoMng::Reset(); }

    test::ScopedXdgHome xdg;
};

} // namespace

// The default template's captions are in the user's language around the
// template language's own keywords; in either language it reads without an
// error and gives its five lines.
TEST_F(FileInfoMngTest, TheDefaultTemplateReadsInBothLanguages) {
    for (const char* language : {"ja", "en"}) {
        // Hides the fixture's Japanese scope for one pass of the loop; the language goes back when
        // the pass ends.
        test::ScopedLanguage scope{QString::fromLatin1(language)};
        const KavioScriptFInfoCodeReader reader(FileInfoMng::DefaultTemplate());
        EXPECT_EQ(reader.GetErrorString(), QString()) << language;
        EXPECT_EQ(FileInfoMng::DefaultTemplate().count(QStringLiteral("[改行]")), 5) << language;
    }
    test::ScopedLanguage english{QStringLiteral("en")};
    EXPECT_TRUE(FileInfoMng::DefaultTemplate().startsWith(QStringLiteral("「Kind: 」")));
}

TEST_F(FileInfoMngTest, EmptyPreferenceStoresAndInstallsTheDefault) {
    FileInfoMng::InitFileInfoMng();
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoMngTestKey), FileInfoMng::DefaultTemplate());
    ASSERT_TRUE(FileInfoMng::CodeMaker());
    const QByteArray coded = FileInfoMng::CodeMaker()->GetInterpretedSourceAsText();
    // The header's 0164 counts the bytes after the first 16, and 16 + 164 = 180. The number holds
    // for the Japanese captions only, which is why the fixture fixes the language.
    EXPECT_EQ(coded.size(), 180);
    EXPECT_TRUE(coded.startsWith("KSCR0100TEXTFINF01640076@000KINDC013"));
    ASSERT_TRUE(FileInfoMng::InfoMaker());
    EXPECT_FALSE(FileInfoMng::InfoMaker()->HasError());

    // Written to the preferences file with the rest.
    ASSERT_TRUE(AppPref::SaveAppPref());
    AppPref::InitAppPref();
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoMngTestKey), FileInfoMng::DefaultTemplate());
}

TEST_F(FileInfoMngTest, StoredCodedTextIsInstalledAsItIs) {
    QTemporaryDir tmp;
    const FolderItem item = FolderItem(tmp.path()).Child(QStringLiteral("a.txt"));
    ASSERT_TRUE(test::WriteAll(item.NativePath()));
    // After the 16-byte head, 0020 is the length of the rest, 0004 that of the code NAME, and 0008
    // that of the one slot, its own four digits included: 4 + 4 + 4 + 8 = 20. The code never
    // refers to the slot, so 名前 does not show in the result.
    const QByteArray coded = "KSCR0100TEXTFINF00200004NAME0008" + ShiftJis::FromUnicode(QString::fromUtf8("名前"));
    AppPref::PM()->SetPref(kFInfoMngTestKey, Variant::FromBytes(coded));
    FileInfoMng::InitFileInfoMng();
    EXPECT_FALSE(FileInfoMng::CodeMaker());
    ASSERT_TRUE(FileInfoMng::InfoMaker());
    EXPECT_EQ(FileInfoMng::InfoMaker()->GetFInfoOf(item), QByteArray("a.txt"));
    EXPECT_EQ(AppPref::PM()->GetPref(kFInfoMngTestKey).ToBytes(), coded);

    // The same given as text: its characters are taken in Shift_JIS.
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QString::fromUtf8("KSCR0100TEXTFINF00180004@0000006字"));
    EXPECT_FALSE(FileInfoMng::CodeMaker());
    // 字 takes two bytes in Shift_JIS but three in UTF-8. The lengths 0006 (4 + 2) and 0018 (4 + 4
    // + 4 + 6) fit the first encoding only.
    EXPECT_EQ(ShiftJis::ToUnicode(FileInfoMng::InfoMaker()->GetFInfoOf(item)), QString::fromUtf8("字"));
}

TEST_F(FileInfoMngTest, BadTemplateIsLoggedAndInstallsNothing) {
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QString::fromUtf8("[ファイル名]"));
    const std::shared_ptr<KavioScriptFInfo> before = FileInfoMng::InfoMaker();
    ASSERT_TRUE(before);

    const QString bad = QString::fromUtf8("[ファイル名][拡張子]");
    AppPref::AppPref_SetPref(kFInfoMngTestKey, bad);
    test::SyslogCapture syslog;
    FileInfoMng::InitFileInfoMng();
    EXPECT_TRUE(syslog.Lines().contains(
        QString::fromUtf8("[err] sender=FInfoMng,msg=標準情報のスクリプト解釈に失敗しました：項目 拡張子 は有効なキーワードではありません。"
                          "文字列として扱うためにはこれを「」で囲って下さい。")))
        << syslog.Lines().join('\n').toStdString();
    // A failed compilation keeps the maker installed earlier, while CodeMaker and the preference
    // both hold the bad source, so the user's text is not lost or replaced by the default.
    EXPECT_EQ(FileInfoMng::InfoMaker(), before);
    EXPECT_EQ(FileInfoMng::CodeMaker()->GetOriginalScr(), bad);
    EXPECT_EQ(AppPref::AppPref_GetPref(kFInfoMngTestKey), bad);

    // An empty text changes nothing.
    const auto codeMaker = FileInfoMng::CodeMaker();
    FileInfoMng::FInfoMng_SetDefaultInfoScr(QString());
    EXPECT_EQ(FileInfoMng::CodeMaker(), codeMaker);
    EXPECT_EQ(FileInfoMng::InfoMaker(), before);
}
