/*
 * Checks a list of files against real files in a temporary folder: which items it lets in, how it
 * answers indexes outside its range, and how it drops items whose files are gone.
 */
#include "core/lists/FList.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

// Makes an empty file, because the list refuses an item that does not exist on disk.
FolderItem Touch(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    return FolderItem(dir.filePath(name));
}

} // namespace

TEST(FList, RefusesNilAndMissingItemsAndReadsNilOutsideItsRange) {
    QTemporaryDir dir;
    const FolderItem a = Touch(dir, "a");
    FList list;
    list.AddFile(FolderItem());
    list.AddFile(FolderItem(dir.filePath("never-there")));
    EXPECT_EQ(list.Count(), 0);
    list.AddFile(a);
    list.AddFile(a); // duplicates are kept
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.GetFileAtIndex(-1).IsNull());
    EXPECT_TRUE(list.GetFileAtIndex(2).IsNull());
    EXPECT_EQ(list.GetFileAtIndex(1), a);
    // Removing outside the range does nothing, with -1 and Count() as the nearest wrong indexes.
    list.RemoveFileAtIndex(-1);
    list.RemoveFileAtIndex(2);
    EXPECT_EQ(list.Count(), 2);

    EXPECT_EQ(FList(FolderItem()).Count(), 0);
    EXPECT_EQ(FList(a).Count(), 1);
}

TEST(FList, UpdateDropsVanishedItemsAndKeepsTheOrderOfTheRest) {
    QTemporaryDir dir;
    const FolderItem a = Touch(dir, "a"), b = Touch(dir, "b"), c = Touch(dir, "c");
    FList list;
    list.AddFile(a);
    list.AddFile(b);
    list.AddFile(c);
    list.Update();
    EXPECT_EQ(list.GetFiles(), (QList<FolderItem>{a, b, c}));

    // The first and the last file go, so an index that slips while items are being removed would
    // lose b or keep c.
    ASSERT_EQ(a.Delete(), 0);
    ASSERT_EQ(c.Delete(), 0);
    list.Update();
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetFileAtIndex(0), b);

    // GetFiles hands out a copy.
    QList<FolderItem> copy = list.GetFiles();
    copy.clear();
    EXPECT_EQ(list.Count(), 1);
    list.RemoveFileAtIndex(0);
    EXPECT_EQ(list.Count(), 0);
    // Updating an empty list is allowed.
    list.Update();
    EXPECT_EQ(list.Count(), 0);
}
