// The edit dialogs' settings table and its file "PictureEditPrefs.pref", and
// the editing engine's shut-down save.
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SafeSave.h"
#include "core/prefs/SpFolders.h"
#include "picture/edit/PicEditMng.h"
#include "picture/edit/PicEditOutLink.h"
#include "picture/edit/PicEditPrefCenter.h"
#include "runtime/RuntimeException.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utime.h>

namespace kavio {
namespace {

// {"ChangeColorHSV": {"EditFunctionName": "ChangeColorHSV", "H": 10}}: one
// dictionary record (900) holding a String key and a dictionary record.
const char* const kOneDialogTable =
    "5f 00 00 00 84 03  14 00 00 00 08 00 43 68 61 6e 67 65 43 6f 6c 6f 72 48 53 56"
    "  45 00 00 00 84 03  16 00 00 00 08 00 45 64 69 74 46 75 6e 63 74 69 6f 6e 4e 61 6d 65"
    "  14 00 00 00 08 00 43 68 61 6e 67 65 43 6f 6c 6f 72 48 53 56"
    "  07 00 00 00 08 00 48  0e 00 00 00 02 00 0a 00 00 00 00 00 00 00";

// Gives each test its own settings folder and an unloaded settings table. The table lives in
// PicEditPrefCenter and outlasts a single test, so it is reset both before and after. A test then
// plays a program run: it writes or omits the file, works through GetDict and SetDict, saves, and
// uses ReadAgain to see what reached the disk.
class PicEditPrefs : public ::testing::Test {
protected:
    PicEditPrefs() {
        PicEditPrefCenter::ResetForTesting();
        // The path can be asked for here because the home member is constructed before this body
        // runs, so the folder already lies in the temporary home.
        file = QDir(SpFolders::AppPrefFolder()).filePath(QStringLiteral("PictureEditPrefs.pref"));
    }
    ~PicEditPrefs() override { PicEditPrefCenter::ResetForTesting(); }

    // What a new start of the program would read.
    DictionaryRef ReadAgain(const QString& name) {
        // Dropping the table in memory forces the next GetDict to read the file. Without this it
        // would answer the object that was stored earlier and prove nothing about the save.
        PicEditPrefCenter::ResetForTesting();
        return PicEditPrefCenter::GetDict(name);
    }
    // The files kept aside beside the settings file.
    QStringList KeptAside() const {
        return QFileInfo(file).dir().entryList({QStringLiteral("PictureEditPrefs.pref.damaged-*")}, QDir::Files);
    }

    test::ScopedXdgHome home;
    QString file;
};

TEST_F(PicEditPrefs, AStoredDictionaryIsSavedWithItsLaterChangesAsOneArchive) {
    DictionaryRef hsv = PicEditPrefCenter::CreateDict(QStringLiteral("ChangeColorHSV"));
    // A new dictionary already holds one entry, its own name under "EditFunctionName".
    EXPECT_EQ(hsv->Count(), 1);
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("ChangeColorHSV")), nullptr); // no file yet
    PicEditPrefCenter::SetDict(QStringLiteral("ChangeColorHSV"), hsv);
    // The lookup ignores case and answers the stored object itself, not a copy. That is why the
    // change made on the next line still gets into the file.
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("changecolorhsv")), hsv); // the object itself
    hsv->SetValue(QStringLiteral("H"), 10); // the dialog changes it after storing
    PicEditPrefCenter::Save();

    EXPECT_EQ(test::Hex(test::ReadAll(file)), test::Hex(test::FromHex(QString::fromLatin1(kOneDialogTable))));
    const DictionaryRef read = ReadAgain(QStringLiteral("ChangeColorHSV"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Value(QStringLiteral("H")).IntegerValue(), 10);
    EXPECT_EQ(read->Value(QStringLiteral("EditFunctionName")).StringValue(), "ChangeColorHSV");
}

TEST_F(PicEditPrefs, NothingIsReadOrWrittenForNamesOrFilesThatAreNotThere) {
    // No file: nothing, and the table stays unloaded, so nothing is saved.
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("PictureResizer")), nullptr);
    // The failed lookup above must not leave an empty table behind, as this save would then create
    // a file.
    PicEditPrefCenter::Save();
    EXPECT_FALSE(QFileInfo::exists(file));

    // A file with a table: a name it does not hold, or holds as no dictionary.
    DictionaryRef table = Dictionary::Create();
    table->SetValue(QStringLiteral("FilterCustom"), PicEditPrefCenter::CreateDict(QStringLiteral("FilterCustom")));
    table->SetValue(QStringLiteral("PictureResizer"), QStringLiteral("not a dictionary"));
    ASSERT_TRUE(test::WriteAll(file, PicEditOutLink::ArchiveDict(table)));
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("TurnPictureWithRadian")), nullptr);
    EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("PictureResizer")), nullptr);
    // The same table answers a proper entry, so the two Nil answers above come from the entries
    // and not from a file that failed to load.
    EXPECT_NE(PicEditPrefCenter::GetDict(QStringLiteral("FilterCustom")), nullptr);
}

TEST_F(PicEditPrefs, ARunThatUsedNoDialogLeavesTheFileUntouched) {
    ASSERT_TRUE(test::WriteAll(file, test::FromHex(QString::fromLatin1(kOneDialogTable))));
    // The file is dated far back because a rewrite with the same content would not show in the
    // bytes. It does show in the modification time.
    const struct utimbuf past = {1000000000, 1000000000};
    ASSERT_EQ(::utime(QFile::encodeName(file).constData(), &past), 0);
    PicEditMng::SavePicEditMng();
    EXPECT_EQ(QFileInfo(file).lastModified().toSecsSinceEpoch(), 1000000000);
    EXPECT_EQ(test::Hex(test::ReadAll(file)), test::Hex(test::FromHex(QString::fromLatin1(kOneDialogTable))));
}

TEST_F(PicEditPrefs, SetDictOfNilStoresNothingButStartsAnEmptyTable) {
    ASSERT_TRUE(test::WriteAll(file, test::FromHex(QString::fromLatin1(kOneDialogTable))));
    // SetDict does not load the file first. Even with Nil it starts an empty table, and the save
    // then replaces the stored dialog settings with that.
    PicEditPrefCenter::SetDict(QStringLiteral("ChangeColorHSV"), nullptr); // never loaded: a new table
    PicEditPrefCenter::Save();
    EXPECT_EQ(test::Hex(test::ReadAll(file)), "06 00 00 00 84 03");
    EXPECT_EQ(ReadAgain(QStringLiteral("ChangeColorHSV")), nullptr);
}

TEST_F(PicEditPrefs, AFileThatDoesNotParseIsKeptAsideBeforeTheNextSave) {
    const QByteArray table = test::FromHex(QString::fromLatin1(kOneDialogTable));
    struct Case {
        const char* label;
        QByteArray bytes;
    };
    // Three ways to be unreadable: no archive at all, a table of which only the first 40 bytes are
    // there, and a sound record of the wrong kind.
    const Case cases[] = {
        {"not an archive", "not an archive at all"},
        {"cut short", table.left(40)},
        {"a text record, no dictionary", test::FromHex(QStringLiteral("07 00 00 00 08 00 48"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the folder so that a file kept aside by the previous case does not count in this
        // one.
        QDir(QFileInfo(file).path()).removeRecursively();
        PicEditPrefCenter::ResetForTesting();
        ASSERT_TRUE(test::WriteAll(file, c.bytes));
        test::SyslogCapture log;

        EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("ChangeColorHSV")), nullptr);
        EXPECT_EQ(PicEditPrefCenter::GetDict(QStringLiteral("ChangeColorHSV")), nullptr); // tried again
        // Both lookups try the file, but the failure is logged once, so a dialog that asks
        // repeatedly does not fill the log.
        EXPECT_EQ(log.CountOf(QStringLiteral("sender=PicEditPrefCenter,msg=GetDict:")), 1);
        // Reading alone leaves the damaged file where it is. It is moved aside at the save further
        // down.
        EXPECT_EQ(test::ReadAll(file), c.bytes);

        PicEditPrefCenter::SetDict(QStringLiteral("FilterCustom"), PicEditPrefCenter::CreateDict("FilterCustom"));
        PicEditPrefCenter::Save();
        const QStringList aside = KeptAside();
        ASSERT_EQ(aside.size(), 1);
        // The file kept aside holds the old bytes unchanged, so nothing of the damaged settings is
        // lost when the new file takes the name.
        EXPECT_EQ(test::ReadAll(QFileInfo(file).dir().filePath(aside[0])), c.bytes);
        EXPECT_TRUE(log.Contains(QStringLiteral("could not be read and was kept as")));
        EXPECT_NE(ReadAgain(QStringLiteral("FilterCustom")), nullptr);
    }
}

TEST_F(PicEditPrefs, AFailedSaveIsLoggedAndTheShutDownGoesOn) {
    const QByteArray old = test::FromHex(QString::fromLatin1(kOneDialogTable));
    struct Case {
        const char* label;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    };
    // Declared before the cases because their lambdas capture it by reference. It keeps the write
    // fault in force from breakIt until mendIt releases it.
    std::unique_ptr<SafeSave::ScopedWriteFault> fault;
    const QString folder = QFileInfo(file).path();
    const Case cases[] = {
        {"the disk fills", [&] { fault = std::make_unique<SafeSave::ScopedWriteFault>(5); }, [&] { fault.reset(); }},
        {"the settings folder is read-only",
         [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
         [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The case is recognised by the text of its label, so a new label has to keep the word
        // "read-only" or the skip for the superuser is lost.
        if (std::string(c.label).find("read-only") != std::string::npos && ::geteuid() == 0) {
            continue; // permissions do not bind the superuser: the disk-full case stands for it
        }
        PicEditPrefCenter::ResetForTesting();
        ASSERT_TRUE(test::WriteAll(file, old));
        // Loads the readable file first, so the save that follows works on a loaded table and has
        // no reason to keep the old file aside.
        ASSERT_NE(PicEditPrefCenter::GetDict(QStringLiteral("ChangeColorHSV")), nullptr);
        PicEditPrefCenter::SetDict(QStringLiteral("FilterCustom"), PicEditPrefCenter::CreateDict("FilterCustom"));
        test::SyslogCapture log;
        const auto prompter = std::make_shared<ScriptedPrompter>();
        const ModMessage::ScopedPrompter scope(prompter);
        c.breakIt();
        // Called directly, Save passes the failure on to its caller. SavePicEditMng below meets
        // the same failure but logs it and returns, so the steps after it in a shut-down still
        // run.
        EXPECT_THROW(PicEditPrefCenter::Save(), IOException);
        bool nextStepRan = false;
        EXPECT_NO_THROW({
            PicEditMng::SavePicEditMng();
            nextStepRan = true;
        });
        // Mended before the checks, so that the file can be read, the next case can write again
        // and the temporary home can be removed.
        c.mendIt();
        EXPECT_TRUE(nextStepRan);
        // One message comes from the direct Save and one from the save inside SavePicEditMng. The
        // log line below counts 1 because only the second went through that function.
        EXPECT_EQ(prompter->MessageTexts().size(), 2) << "each failed save told once";
        EXPECT_EQ(log.CountOf(QStringLiteral("sender=PicEditMng.SavePicEditMng,msg=Exception:IOException;")), 1);
        EXPECT_EQ(test::ReadAll(file), old); // the old file stays whole
        EXPECT_TRUE(KeptAside().isEmpty());
    }
}

// A filter file is present, so there would be something to list. With no item makers set, the
// start must log one line and carry on without throwing.
TEST(PicEditMngTest, WithoutItemMakersNoListIsBuiltAndThatIsLogged) {
    test::ScopedXdgHome home;
    test::WriteAll(QDir(SpFolders::AppDataFolder()).filePath(QStringLiteral("Filter/a.txt")), "1,1,1,0,0.000,");
    PicEditMng::SetListItemMakers({});
    test::SyslogCapture log;
    EXPECT_NO_THROW(PicEditMng::InitPicEditMng());
    EXPECT_EQ(log.CountOf(QStringLiteral("sender=PicEditMng,msg=no menu items")), 1);
}

} // namespace
} // namespace kavio
