// The settings and list files on a real full disk (a small file system
// filled up, so that the writes fail with ENOSPC): each writer leaves the old
// file whole, leaves no file of its own behind and says why; in a save round
// (the quit) the user is told of all of them once.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/DictionaryFile.h"
#include "core/prefs/ItemFile.h"
#include "core/prefs/PlanePrefs.h"
#include "core/prefs/PrefMng.h"
#include "core/prefs/SafeSave.h"
#include "core/prefs/SettingsSaveRound.h"
#include "messages/MC.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kavio;

namespace {

using test::ReadAll;

// The names in the folder by their bytes, hidden ones included, but the
// disk's filler.
QByteArrayList NamesIn(const QString& folder) {
    // Reads the folder with readdir, because one test uses a name that is not UTF-8 and has to be
    // compared byte for byte. The result is sorted, since readdir promises no order. A folder that
    // cannot be opened gives an empty list.
    QByteArrayList names;
    if (DIR* dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != ".." && name != ".filler") names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The bytes of the file of that name in the folder.
QByteArray BytesOf(const QString& folder, const QByteArray& name) {
    // Builds the path from raw bytes, so that a name which is not UTF-8 reaches the same file. The
    // result of Read is not looked at; a file that cannot be read shows up as differing bytes in
    // the comparison.
    QByteArray bytes;
    ItemFile::Read(FolderItem::FromNativeBytes(QFile::encodeName(folder) + '/' + name), &bytes);
    return bytes;
}

} // namespace

TEST(SafeSave, ARealFullDiskLeavesTheOldFileWholeAndSaysSo) {
    const test::SmallDisk disk(64);
    // Not every machine lets a test mount a file system, so the test is skipped there and gives
    // the reason.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString path = disk.FilePath(QStringLiteral("kavio5.pref"));
    ASSERT_TRUE(SafeSave::WriteFileAtomically(path, "old contents"));
    // Comes after the first write, so that there is an old file to protect.
    disk.FillUp();

    // Small enough to sit in a write buffer: the disk refuses it only when
    // it is flushed.
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    prompter->AnswerMessage(MessageButton::Action);
    QString why;
    int err = 0;
    EXPECT_FALSE(SafeSave::WriteFileAtomically(path, QByteArray(1000, 'n'), &why, &err));
    // The error number has to survive the clean-up after the failed write, because the choice of
    // the message depends on it.
    EXPECT_EQ(err, ENOSPC);
    EXPECT_EQ(why, QString::fromLocal8Bit(std::strerror(ENOSPC)));
    ASSERT_EQ(prompter->Messages().size(), 1u);
    // Two sentences joined by a CR: the first names the full disk by the last part of its path,
    // the second names the file that was not saved.
    EXPECT_EQ(prompter->Messages()[0].explanation,
              MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QDir(disk.Path()).dirName()) + QChar(13) +
                  MC::FillMsg(MC::Msg_Settings_NotSavedDet(), QStringLiteral("kavio5.pref")));
    EXPECT_EQ(ReadAll(path), "old contents");
    EXPECT_EQ(NamesIn(disk.Path()), QByteArrayList{"kavio5.pref"}) << "no temporary file left behind";
}

TEST(SafeSave, KeepsThePermissionBitsOfTheFileItReplaces) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kavio5.pref"));
    ASSERT_TRUE(SafeSave::WriteFileAtomically(path, "old"));
    // Owner-only bits differ from what a new file usually gets, so bits that were not carried over
    // would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
    ASSERT_TRUE(SafeSave::WriteFileAtomically(path, "new"));
    EXPECT_EQ(ReadAll(path), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask cuts off the file type, which st_mode holds along with the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Every writer of a settings or list file, on a full disk: the file keeps
// its old bytes, the save says it failed, and the user is told of it once,
// at once, naming the file (no save round is open).
TEST(SettingsFullDisk, EveryWriterLeavesItsFileAsItWas) {
    const test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    const QString folder = disk.Path();
    // The byte FF cannot occur in UTF-8, so this name would not survive a trip through text and is
    // handed over as bytes.
    const QByteArray oddName = QFile::encodeName(folder) + "/Pick\xff.pickup"; // not UTF-8

    PrefMng prefs;
    prefs.InitWithFolderItem(disk.FilePath(QStringLiteral("kavio5.pref")));
    prefs.SetPref(QStringLiteral("AppPref:LastOpenVer"), QStringLiteral("506"));
    ASSERT_TRUE(prefs.SavePref());
    PrefMng history;
    history.InitWithFolderItem(disk.FilePath(QStringLiteral("ViewerHistory.pref")));
    history.SetPref(QStringLiteral("ViewerHistory"), QStringLiteral("/home/me/Pictures"));
    ASSERT_TRUE(history.SavePref());
    DictionaryFile favourites{FolderItem(disk.FilePath(QStringLiteral("Favorites.pickup")))};
    favourites.Set(QStringLiteral("1"), QStringLiteral("/home/me/Pictures/a.jpg"));
    // DictionaryFile::Save returns true when it failed, the reverse of PrefMng::SavePref and
    // PlanePrefs::Save.
    ASSERT_FALSE(favourites.Save());
    DictionaryFile odd{FolderItem::FromNativeBytes(oddName)};
    odd.Set(QStringLiteral("1"), QStringLiteral("/home/me/b.jpg"));
    ASSERT_FALSE(odd.Save());
    PlanePrefs plugin{FolderItem(disk.FilePath(QStringLiteral("pluginsetting.ppref")))};
    plugin.SetPrefWithKey(QStringLiteral("Mine"), QStringLiteral("PluginInfo"));
    ASSERT_TRUE(plugin.Save());

    const QByteArrayList names = NamesIn(folder);
    // All five files must exist before the disk is filled; a missing one could not show that its
    // old bytes were kept.
    ASSERT_EQ(names.size(), 5) << names.join(" / ").toStdString();
    QByteArrayList before;
    // Follows the order of the names, so before[i] holds the bytes of names[i] in the last check.
    for (const QByteArray& name : names) before << BytesOf(folder, name);
    disk.FillUp();

    struct Case {
        const char* what;
        QString file; // as the message names it
        // Changes one object, saves it and returns true if the save failed, which hides that the
        // writers report failure in opposite ways.
        std::function<bool()> failed;
    };
    const QString big(2000, QLatin1Char('x')); // more than the disk has left
    const Case cases[] = {
        {"the preference file", QStringLiteral("kavio5.pref"), [&] {
             prefs.SetPref(QStringLiteral("More"), big);
             return !prefs.SavePref();
         }},
        {"the visited-folder history", QStringLiteral("ViewerHistory.pref"), [&] {
             history.SetPref(QStringLiteral("More"), big);
             return !history.SavePref();
         }},
        {"a pick-up list", QStringLiteral("Favorites.pickup"), [&] {
             favourites.Set(QStringLiteral("2"), big);
             // No negation here, since true already means not saved.
             return favourites.Save();
         }},
        {"a pick-up list whose name is not UTF-8", FolderItem::FromNativeBytes(oddName).Name(), [&] {
             odd.Set(QStringLiteral("2"), big);
             return odd.Save();
         }},
        {"a plug-in's settings document", QStringLiteral("pluginsetting.ppref"), [&] {
             // The value comes first and the key second, so the long text is the value.
             plugin.SetPrefWithKey(big, QStringLiteral("More"));
             return !plugin.Save();
         }},
    };
    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each failed save asks once, so each case needs an answer of its own.
        prompter->AnswerMessage(MessageButton::Action);
        // Messages pile up in the prompter over the cases, so the check is for one more than
        // before.
        const size_t told = prompter->Messages().size();
        EXPECT_TRUE(c.failed());
        ASSERT_EQ(prompter->Messages().size(), told + 1) << "told once, by the failed save itself";
        EXPECT_EQ(prompter->Messages().back().message, MC::Msg_Settings_NotSaved());
        EXPECT_EQ(prompter->Messages().back().explanation,
                  MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QDir(folder).dirName()) + QChar(13) +
                      MC::FillMsg(MC::Msg_Settings_NotSavedDet(), c.file));
    }
    EXPECT_EQ(NamesIn(folder), names) << "no temporary file left behind";
    // The objects in memory hold the long values by now, but the files must still have the bytes
    // from before the disk was full.
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(BytesOf(folder, names[i]), before[i]) << names[i].toStdString();
}

TEST(SettingsFullDisk, ASaveRoundTellsOnceOfEveryFileLeftAsItWas) {
    const test::SmallDisk disk(64);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    PrefMng prefs;
    prefs.InitWithFolderItem(disk.FilePath(QStringLiteral("kavio5.pref")));
    PrefMng history;
    history.InitWithFolderItem(disk.FilePath(QStringLiteral("ViewerHistory.pref")));
    DictionaryFile favourites{FolderItem(disk.FilePath(QStringLiteral("Favorites.pickup")))};
    // False means saved. This puts the list file on the disk while there is still room.
    ASSERT_FALSE(favourites.Save());
    disk.FillUp();

    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    // One answer is enough for four failed saves, because the round asks only once, at its end.
    prompter->AnswerMessage(MessageButton::Action);
    const QString big(2000, QLatin1Char('x'));
    {
        // The round lasts as long as this object. Failed saves in the block are collected, and the
        // message appears when the block is left.
        const SettingsSaveRound round;
        EXPECT_TRUE(SettingsSaveRound::IsOpen());
        // Fails twice for the same file, which must still be listed once.
        for (int twice = 0; twice < 2; ++twice) {
            history.SetPref(QStringLiteral("More"), big);
            EXPECT_FALSE(history.SavePref());
        }
        favourites.Set(QStringLiteral("2"), big);
        EXPECT_TRUE(favourites.Save());
        prefs.SetPref(QStringLiteral("More"), big);
        EXPECT_FALSE(prefs.SavePref());
        EXPECT_TRUE(prompter->Messages().empty()) << "nothing told before the round ends";
        // Four saves failed, but the history file counts once, which leaves three.
        EXPECT_EQ(SettingsSaveRound::Failures().size(), 3u) << "each file once";
    }
    EXPECT_FALSE(SettingsSaveRound::IsOpen());
    ASSERT_EQ(prompter->Messages().size(), 1u);
    const MessageRequest told = prompter->Messages().front();
    EXPECT_EQ(told.message, MC::Msg_Settings_NotSaved());
    // The files are named in the order in which they first failed: history, pick-up list,
    // preference file.
    EXPECT_EQ(told.explanation,
              MC::FillMsg(MC::Msg_FileAction_VolumeFull(), QDir(disk.Path()).dirName()) + QChar(13) +
                  MC::FillMsg(MC::Msg_Settings_NotSavedDet(),
                              QStringLiteral("ViewerHistory.pref, Favorites.pickup, kavio5.pref")));
    // The list is emptied when the round ends, so the next round does not name these files again.
    EXPECT_TRUE(SettingsSaveRound::Failures().empty());

    // A round without failures says nothing.
    { const SettingsSaveRound quiet; }
    // Still the one message of the first round, so the empty round added none.
    EXPECT_EQ(prompter->Messages().size(), 1u);
}
