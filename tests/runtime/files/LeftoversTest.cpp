// The start's clean-up of what dead runs left: for the record of a run that
// is gone, the items of the folders it names whose names carry its tag and
// that are the user's own go (a folder with all in it); another user's, a
// name without the tag, and anything named by a record whose name is no tag
// stay.
#include "runtime/files/Leftovers.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kavio {
namespace {

QByteArray LeftoversTestRecord(const QByteArray& folder) {
    return QByteArray("kavio-run") + '\0' + "another-boot" + '\0' + "4242" + '\0' + "1234" + '\0' + folder + '\0';
}

TEST(Leftovers, ADeadRunsRecordRemovesOnlyItsOwnTaggedItemsOfTheUser) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(QDir(dir.path()).canonicalPath());
    const QByteArray folder = root + "/pics", records = root + "/state";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder + "/kavio-deadrun00001-Xq1z")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(records)));
    const struct {
        const char* name;
        bool goes;
    } items[] = {
        {".kavio-new-deadrun00001-k3x9", true},
        {".a.png.convert-deadrun00001-7b2c", true},
        {"kavio-deadrun00001-Xq1z/inside.png", true},  // the whole folder goes
        {".kavio-new-deadrun00002-k3x9", false},       // another run's, which left no record
        {".kavio-new-k3x9", false},                    // no tag at all
        {"photo-a-1.jpg", false},                      // "a.run" below is no record of ours
        {"photo.png", false},
    };
    for (const auto& item : items) ASSERT_TRUE(test::WriteBytes(folder + '/' + item.name, "x")) << item.name;
    // Another user's file under the tag stays (only root can make one).
    const QByteArray theirs = folder + "/.kavio-new-deadrun00001-them";
    ASSERT_TRUE(test::WriteBytes(theirs, "theirs"));
    const bool otherUser = ::geteuid() == 0 && ::chown(theirs.constData(), 4343, 4343) == 0;
    ASSERT_TRUE(test::WriteBytes(records + "/deadrun00001.run", LeftoversTestRecord(folder)));
    ASSERT_TRUE(test::WriteBytes(records + "/a.run", LeftoversTestRecord(folder)));

    EXPECT_EQ(files::Leftovers::RemoveLeftovers(records), otherUser ? 3 : 4);
    for (const auto& item : items)
        EXPECT_EQ(QFile::exists(QFile::decodeName(folder + '/' + item.name)), !item.goes) << item.name;
    EXPECT_FALSE(QFile::exists(QFile::decodeName(folder + "/kavio-deadrun00001-Xq1z")));
    EXPECT_EQ(QFile::exists(QFile::decodeName(theirs)), otherUser);
    EXPECT_EQ(test::NamesUnder(records), QList<QByteArray>{"a.run"}) << "the dead run's record goes, once cleaned";
}

} // namespace
} // namespace kavio
