// The alias bench, both sides: icons on select and resolve, a file renamed
// in its folder, a deleted one, buttons pressed too early, a new select.
#include "devtools/testbench/WinDebugSandBox_Alias.h"

#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "platform/files/AliasMng.h"
#include "runtime/OpenDialog.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

namespace kavio {
namespace {

// The bench has two sides that work alike: select picks a file and shows its icon, create turns
// that file into a record of bytes, and resolve finds the file again from the record and shows its
// icon. Each step depends on what the one before it left in the window, and pressed too early it
// changes nothing. One AliasSide holds the member pointers to one side's handlers and views, so
// the same test bodies run once for each side.
struct AliasSide {
    const char* name;
    void (WinDebugSandBox_Alias::*select)();
    void (WinDebugSandBox_Alias::*create)();
    void (WinDebugSandBox_Alias::*resolve)();
    const QByteArray& (WinDebugSandBox_Alias::*record)() const;
    QPlainTextEdit* (WinDebugSandBox_Alias::*text)() const;
    platformbench::BenchCanvas* (WinDebugSandBox_Alias::*chosenIcon)() const;
    platformbench::BenchCanvas* (WinDebugSandBox_Alias::*resolvedIcon)() const;
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
const AliasSide kAliasSides[] = {
    {"alias", &WinDebugSandBox_Alias::PushButton1_Action, &WinDebugSandBox_Alias::PushButton2_Action,
     &WinDebugSandBox_Alias::PushButton3_Action, &WinDebugSandBox_Alias::AR, &WinDebugSandBox_Alias::TAAliasRecord,
     &WinDebugSandBox_Alias::CaIcon1, &WinDebugSandBox_Alias::CaIcon2},
    {"bookmark", &WinDebugSandBox_Alias::PushButton4_Action, &WinDebugSandBox_Alias::PushButton5_Action,
     &WinDebugSandBox_Alias::PushButton6_Action, &WinDebugSandBox_Alias::BM, &WinDebugSandBox_Alias::TABookmark,
     &WinDebugSandBox_Alias::CaIconBm1, &WinDebugSandBox_Alias::CaIconBm2},
};

class AliasBenchTest : public ::testing::TestWithParam<AliasSide> {
protected:
    void TearDown() override { delete WinDebugSandBox_Alias::Instance(); }
    // The runner answers the chooser only during this call. Tests that need another answer install
    // their own runner and use PressSelect().
    void Select(const QString& path) {
        OpenDialog::ScopedRunner choose([&](const OpenDialog&) { return FolderItem(path); });
        PressSelect();
    }
    // The outer parentheses are required, since a call binds tighter than ->*.
    void PressSelect() { (bench->*GetParam().select)(); }
    void Create() { (bench->*GetParam().create)(); }
    void Resolve() { (bench->*GetParam().resolve)(); }
    // Refers to the window's own bytes, so a test that compares with an earlier record must take a
    // copy first.
    const QByteArray& Record() const { return (bench->*GetParam().record)(); }
    QPlainTextEdit* TextArea() const { return (bench->*GetParam().text)(); }
    QString Text() const { return TextArea()->toPlainText(); }
    Picture ChosenIcon() const { return (bench->*GetParam().chosenIcon)()->Backdrop(); }
    Picture ResolvedIcon() const { return (bench->*GetParam().resolvedIcon)()->Backdrop(); }
    // Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
    // returns one.
    QString File(const char* name) {
        const QString path = tmp.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(test::WriteAll(path));
        return path;
    }

    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope{prompter};
    QTemporaryDir tmp;
    // Created after the prompter scope and deleted in TearDown, before the temporary directory is
    // removed.
    WinDebugSandBox_Alias* bench = WinDebugSandBox_Alias::Shared();
};

TEST_P(AliasBenchTest, CreateAndResolveFollowTheFile) {
    // Too early: nothing happens and nothing is asked.
    Create();
    Resolve();
    EXPECT_TRUE(Record().isEmpty());
    EXPECT_TRUE(prompter->Messages().empty());

    const QString first = File("first.txt");
    Select(first);
    ASSERT_TRUE(ChosenIcon());
    EXPECT_EQ(ChosenIcon()->Image().size(), QSize(96, 96));
    // A file is selected but no record exists yet, so there is nothing to resolve and no message
    // appears.
    Resolve();
    EXPECT_FALSE(ResolvedIcon());

    Create();
    ASSERT_FALSE(Record().isEmpty());
    // Both sides are held to the same bytes that AliasMng makes for the unchanged file.
    EXPECT_EQ(Record(), AliasMng::CreateAlias(FolderItem(first)));
    EXPECT_EQ(Text(), QString::fromLatin1(Record().toHex(' ')));

    // Renamed within its folder: the record still finds it.
    const QString renamed = tmp.filePath(QStringLiteral("renamed.txt"));
    ASSERT_EQ(FolderItem(first).MoveTo(FolderItem(renamed)), 0);
    // Checks the record without the bench first, so a failure here points to the record and not to
    // the button.
    EXPECT_EQ(AliasMng::ResolveAlias(Record()), FolderItem(renamed));
    Resolve();
    ASSERT_TRUE(ResolvedIcon());
    EXPECT_EQ(ResolvedIcon()->Image().size(), QSize(96, 96));
    EXPECT_TRUE(prompter->Messages().empty());

    // A new select keeps the record (and the text shown for it); editing the
    // text changes nothing.
    const QByteArray record = Record();
    Select(File("second.txt"));
    EXPECT_EQ(Record(), record);
    // If resolve parsed the text, these two bytes would replace the record and the lookup of
    // renamed.txt would fail.
    TextArea()->setPlainText(QStringLiteral("00 11"));
    // The next resolve finds the same file, so the icon may look alike. The check relies on each
    // resolve making a new picture that compares unequal to this one.
    const Picture before = ResolvedIcon();
    Resolve();
    EXPECT_NE(ResolvedIcon(), before); // resolved again: renamed.txt
    EXPECT_TRUE(prompter->Messages().empty());

    // Deleted: the message, and the resolved icon kept.
    FolderItem(renamed).Delete();
    const Picture kept = ResolvedIcon();
    Resolve();
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages().front().message, QStringLiteral("fail to resolve alias."));
    EXPECT_EQ(ResolvedIcon(), kept);
}

TEST_P(AliasBenchTest, CancelChangesNothingAndAMissingFileMakesNoRecord) {
    const QString path = File("photo.jpg");
    Select(path);
    const Picture icon = ChosenIcon();
    {
        // An empty FolderItem is the answer of a cancelled chooser.
        OpenDialog::ScopedRunner cancel([](const OpenDialog&) { return FolderItem(); });
        PressSelect();
    }
    EXPECT_EQ(ChosenIcon(), icon);
    // The file goes after it was selected, so create has a choice but nothing on disk. It leaves
    // record and text empty, and resolve then stays silent, unlike the case above where a record
    // exists and its file is gone.
    FolderItem(path).Delete();
    Create();
    EXPECT_TRUE(Record().isEmpty());
    EXPECT_TRUE(Text().isEmpty());
    Resolve();
    EXPECT_TRUE(prompter->Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(BothSides, AliasBenchTest, ::testing::ValuesIn(kAliasSides),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kavio
