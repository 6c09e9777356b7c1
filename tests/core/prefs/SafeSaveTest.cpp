/*
 * Checks two file helpers directly: one replaces a file whole or leaves it as it was, the other
 * moves a file aside under a new name. Faults cut a write short, and the tests then compare the
 * bytes, the folder contents and the number of messages shown.
 */
#include "core/errors/ModMessage.h"
#include "core/errors/ScriptedPrompter.h"
#include "core/prefs/SafeSave.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {
using test::ReadAll;
} // namespace

TEST(SafeSave, WritesWholeOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kavio5.pref");
    ASSERT_TRUE(SafeSave::WriteFileAtomically(path, "old contents"));
    EXPECT_EQ(ReadAll(path), "old contents");

    const auto prompter = std::make_shared<ScriptedPrompter>();
    const ModMessage::ScopedPrompter scope(prompter);
    QString why;
    {
        // Lets 3 of the 12 bytes through, so the write fails halfway.
        SafeSave::ScopedWriteFault fault(3);
        EXPECT_FALSE(SafeSave::WriteFileAtomically(path, "new contents", &why));
    }
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(ReadAll(path), "old contents");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kavio5.pref"});

    EXPECT_FALSE(SafeSave::WriteFileAtomically(dir.filePath("missing/folder/x"), "y", &why));
    EXPECT_FALSE(SafeSave::WriteFileAtomically(QString(), "y"));
    EXPECT_EQ(prompter->MessageTexts().size(), 2) << "each file not written told once; no file, nothing to tell";
}

TEST(SafeSave, KeepAsideNeverReplacesAnotherFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("kavio5.pref");
    QStringList kept;
    // The second round writes to the same path again while the first kept file is still there, so
    // both need names of their own.
    for (const char* contents : {"first", "second"}) {
        ASSERT_TRUE(SafeSave::WriteFileAtomically(path, contents));
        const QString aside = SafeSave::KeepAside(path);
        ASSERT_FALSE(aside.isEmpty());
        EXPECT_TRUE(QFileInfo(aside).fileName().startsWith("kavio5.pref.damaged-")) << aside.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(ReadAll(aside), contents);
        kept << aside;
    }
    EXPECT_NE(kept[0], kept[1]);
    EXPECT_EQ(ReadAll(kept[0]), "first");
    // With no file to move, the returned path is empty.
    EXPECT_EQ(SafeSave::KeepAside(dir.filePath("absent")), "");
}
