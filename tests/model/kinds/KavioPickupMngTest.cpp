/*
 * Exercises the clean-up of old pick-up files at program start: how its settings are stored and
 * reloaded, which files count as expired, and whether they are asked about, deleted or trashed.
 * KavioPickupMng is used through static calls, so settings, clock and folder opener are shared
 * state that the fixture sets up and clears around each test. The usual path is to make files,
 * store settings, queue an answer in the ScriptedPrompter and call StartAfter, which moves the
 * clock and runs the start. The answer must be queued before the start, because the question comes
 * up during it.
 */
#include "model/kinds/KavioPickupMng.h"

#include "core/errors/LogMng.h"
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "messages/MC.h"
#include "platform/desktop/Trash.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <cmath>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace kavio;

namespace {

class KavioPickupMngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests compare button texts and the item list with Japanese literals, so the language
        // has to be fixed.
        MC::SetLanguage("ja");
        SpFolders::ResetForTesting();
        AppPref::InitAppPref();
        pickups = SpFolders::Pickups();
        ASSERT_FALSE(pickups.isEmpty());
        QDir().mkpath(pickups);
    }
    void TearDown() override {
        // The hooks outlive the test object. An opener set by a test may capture that test's local
        // variables by reference, so it must not stay installed.
        KavioPickupMng::SetWallClock(nullptr);
        KavioPickupMng::SetFolderOpener(nullptr);
        SpFolders::ResetForTesting();
    }
    // Writes just the header line, with no entries; the clean-up picks files by name and age.
    QString Make(const QString& name) {
        const QString path = pickups + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("!Format=[Dic]\n");
        return path;
    }
    double CreatedSeconds(const QString& path) {
        return FolderItem(path).Stat().Created().toMSecsSinceEpoch() / 1000.0;
    }
    // Runs the start with the clock `days` days (plus `extra` seconds) after
    // the creation of `reference`.
    void StartAfter(const QString& reference, int days, double extra) {
        // The tests leave a file's creation time alone and move the clock instead. With 7 days and
        // 1 extra second, now is 604801 seconds after the creation.
        const double now = CreatedSeconds(reference) + days * 86400.0 + extra;
        // The clock hook returns microseconds, hence the factor 1e6. The value is captured by copy
        // because the hook is still in use after this method returns.
        KavioPickupMng::SetWallClock([now] { return now * 1e6; });
        KavioPickupMng::InitKavioPickupMng();
    }
    // The start reads the settings back from the preferences, so setting them without saving would
    // not last through StartAfter. Methods 0 and 1 ask first, then delete or trash; 2 removes and
    // 3 trashes without a question.
    void StoreSettings(int64_t terms, int64_t method, bool dragging) {
        KavioPickupMng::SetAutoSavingTerms(terms);
        KavioPickupMng::SetOldPickupRemovingMethod(method);
        KavioPickupMng::SetIsEnablePickupItemDragging(dragging);
        KavioPickupMng::SaveKavioPickupMng();
    }

    // As a member it is built before SetUp and destroyed after TearDown, so it covers both resets
    // of SpFolders.
    test::ScopedXdgHome xdg;
    QString pickups;
};

TEST_F(KavioPickupMngTest, SettingsSurviveASaveAndARestart) {
    StoreSettings(3, 1, true);
    ASSERT_TRUE(AppPref::SaveAppPref());
    // Overwrites the value in memory, so the 3 expected below can only come from the stored
    // preferences.
    KavioPickupMng::SetAutoSavingTerms(0);
    AppPref::InitAppPref();
    KavioPickupMng::InitKavioPickupMng();
    EXPECT_EQ(KavioPickupMng::AutoSavingTerms(), 3);
    EXPECT_EQ(KavioPickupMng::OldPickupRemovingMethod(), 1);
    EXPECT_TRUE(KavioPickupMng::IsEnablePickupItemDragging());
}

TEST_F(KavioPickupMngTest, StoredDictionariesThatAreNotReadGiveTheStartValues) {
    // Builds a dictionary that would be accepted and lets the caller spoil one thing in it. Its 30
    // and 3 differ from the start values 7 and 0, so a dictionary read by mistake shows up.
    const auto store = [](std::function<void(const DictionaryRef&)> fill) {
        const DictionaryRef d = Dictionary::Create();
        d->SetValue("Class:KavioPickupMng", true);
        d->SetValue("Info:LeastVer", 100);
        d->SetValue("AutoSavingTerms", 30);
        d->SetValue("OldPickupRemovingMethod", 3);
        d->SetValue("IsEnablePickupItemDragging", false);
        fill(d);
        AppPref::AppPref_SetDict("Class:KavioPickupMng", d);
    };
    const std::pair<const char*, std::function<void(const DictionaryRef&)>> cases[] = {
        {"no marker", [](const DictionaryRef& d) { d->Remove("Class:KavioPickupMng"); }},
        {"no version", [](const DictionaryRef& d) { d->Remove("Info:LeastVer"); }},
        {"newer version", [](const DictionaryRef& d) { d->SetValue("Info:LeastVer", 101); }},
    };
    for (const auto& [what, fill] : cases) {
        store(fill);
        KavioPickupMng::InitKavioPickupMng();
        EXPECT_EQ(KavioPickupMng::AutoSavingTerms(), 7) << what;
        EXPECT_EQ(KavioPickupMng::OldPickupRemovingMethod(), 0) << what;
    }
    // A dictionary missing a setting stops the start with a logged error.
    store([](const DictionaryRef& d) { d->Remove("OldPickupRemovingMethod"); });
    KavioPickupMng::InitKavioPickupMng();
    // The term had already been taken over when the missing method stopped the start, so 30 stays
    // and is not put back to 7.
    EXPECT_EQ(KavioPickupMng::AutoSavingTerms(), 30);
    EXPECT_EQ(LogMng::LastErrLog(), "KavioPickupMng,ERROR@Init");
}

TEST_F(KavioPickupMngTest, TheTermIsStrictToTheSecond) {
    const QString a = Make("a.pickup");
    FolderItem folder(pickups);
    KavioPickupMng::SetAutoSavingTerms(7);
    const double created = CreatedSeconds(a);
    // Exactly 604800 seconds is not yet expired; one second more is. For a file created at 1000.4
    // the term ends in second 605800: a clock of 605800.999 still keeps it, 605801.4 does not.
    EXPECT_TRUE(KavioPickupMng::CollectExpired(folder, created + 7 * 86400.0).isEmpty());
    EXPECT_EQ(KavioPickupMng::CollectExpired(folder, created + 7 * 86400.0 + 1).size(), 1);
    // The term is counted in whole seconds: late in the very second it ends,
    // the pick-up still stays.
    EXPECT_TRUE(KavioPickupMng::CollectExpired(folder, std::floor(created) + 7 * 86400.0 + 0.999).isEmpty());
}

TEST_F(KavioPickupMngTest, OnlyPickupsOfTheWorkingFolderAreTakenAndLinksAreNotFollowed) {
    // The upper-case ending shows that the extension is matched without regard to case.
    const QString upper = Make("Upper.PICKUP");
    Make("notes.txt");
    Make("a.pickup.bak");
    // A link named like a pick-up, pointing at a pick-up kept elsewhere.
    const QString kept = xdg.Root() + "/kept.pickup";
    QFile(kept).open(QIODevice::WriteOnly);
    ASSERT_EQ(::symlink(QFile::encodeName(kept).constData(),
                        QFile::encodeName(pickups + "/link.pickup").constData()), 0);
    StoreSettings(7, 2, false);
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    // Eight days against a term of seven leaves a day to spare, so the link, made slightly later
    // than the reference file, has expired too.
    StartAfter(upper, 8, 0);
    EXPECT_TRUE(prompter->Messages().empty());
    EXPECT_FALSE(QFile::exists(upper));
    EXPECT_FALSE(FolderItem(pickups + "/link.pickup").Exists()); // the link itself went
    EXPECT_TRUE(QFile::exists(kept));                           // its target stays
    EXPECT_TRUE(QFile::exists(pickups + "/notes.txt"));
    EXPECT_TRUE(QFile::exists(pickups + "/a.pickup.bak"));
}

TEST_F(KavioPickupMngTest, AskingReservingAndRemoving) {
    // Made out of name order: the question lists them by name, ignoring case.
    const QString c = Make("c.pickup");
    const QString a = Make("a.pickup");
    const QString b = Make("B.pickup");
    QList<FolderItem> opened;
    KavioPickupMng::SetFolderOpener([&](const FolderItem& f) { opened.append(f); });
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);

    // Ask, then delete: reserving keeps everything, and the next start asks again.
    StoreSettings(7, 0, false);
    prompter->AnswerMessage(MessageButton::Cancel);
    // The reference is the file made last. Counting from an older one could leave the newest short
    // of the term by a fraction of a second.
    StartAfter(b, 7, 1);
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest asked = prompter->Messages()[0];
    EXPECT_EQ(asked.message, MC::Msg_PickupMng_DelOld());
    // Five full-width spaces are as wide as the label "対象項目：", so the later names line up under
    // the first. Names appear without their extension.
    const QString pad(5, QChar(0x3000));
    EXPECT_EQ(asked.explanation,
              "対象項目：a\r" + pad + "B\r" + pad + "c\r" + MC::Msg_PickupMng_ReserveWarn());
    EXPECT_EQ(asked.action, "削除");
    EXPECT_EQ(asked.cancel, "保留");
    EXPECT_EQ(asked.kind, 2);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].NativePath(), pickups);
    EXPECT_TRUE(QFile::exists(a) && QFile::exists(b) && QFile::exists(c));

    // The message count runs on over both starts: the reserved files bring up a second question,
    // and this answer deletes all three.
    prompter->AnswerMessage(MessageButton::Action);
    StartAfter(b, 7, 1);
    EXPECT_EQ(prompter->Messages().size(), 2u);
    EXPECT_FALSE(QFile::exists(a) || QFile::exists(b) || QFile::exists(c));
}

TEST_F(KavioPickupMngTest, TrashingGoesToTheDesktopTrash) {
    const QString a = Make("a.pickup");
    auto prompter = std::make_shared<ScriptedPrompter>();
    ModMessage::ScopedPrompter scope(prompter);
    StoreSettings(7, 1, false);
    prompter->AnswerMessage(MessageButton::Action);
    StartAfter(a, 9, 0);
    ASSERT_EQ(prompter->Messages().size(), 1u);
    EXPECT_EQ(prompter->Messages()[0].message, MC::Msg_PickupMng_TrashOld());
    EXPECT_FALSE(QFile::exists(a));
    // The desktop trash keeps the trashed items themselves in its "files" subfolder.
    EXPECT_TRUE(desktop::HomeTrashFolder().Child("files").Child("a.pickup").Exists());

    // Without asking: 3 trashes at once, and nothing expired asks nothing.
    const QString b = Make("b.pickup");
    StoreSettings(7, 3, false);
    StartAfter(b, 8, 0);
    EXPECT_FALSE(QFile::exists(b));
    StartAfter(b, 8, 0);
    // The one message is still the question from the first start; the two starts with method 3
    // added none.
    EXPECT_EQ(prompter->Messages().size(), 1u);
}

} // namespace
