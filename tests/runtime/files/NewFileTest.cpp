// The new file a write makes: nothing under any name while it is written
// where the file system makes files without one (and a temporary name of
// this process's elsewhere), the old file whole until the new one takes its
// name, a name given without replacing only while it is free, and nothing
// left by a file dropped.
#include "runtime/files/Leftovers.h"
#include "runtime/files/NewFileBeside.h"
#include "support/FileTreeSupport.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace kavio {
namespace {

class NewFileTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        if (GetParam()) named_.emplace();
    }
    QByteArray Folder() const { return QFile::encodeName(dir_.path()); }
    QByteArray Read(const char* name) const { return test::ReadAll(QFile::decodeName(Folder() + '/' + name)); }
    // The names in the folder but for `kept`, each checked to be a
    // temporary name of this process's.
    std::vector<QByteArray> Others(const QList<QByteArray>& kept) const {
        std::vector<QByteArray> others;
        for (const QByteArray& name : test::NamesUnder(Folder())) {
            if (kept.contains(name)) continue;
            EXPECT_TRUE(name.startsWith(".kavio-") && name.contains('-' + files::Leftovers::Tag() + '-'))
                << name.constData() << " is no temporary name of ours";
            others.push_back(name);
        }
        return others;
    }
    static void Write(files::NewFile& file, const QByteArray& bytes) {
        ASSERT_EQ(::write(file.Fd(), bytes.constData(), size_t(bytes.size())), bytes.size());
    }

    QTemporaryDir dir_;
    std::optional<files::ScopedNamedNewFiles> named_;
};

TEST_P(NewFileTest, TheOldFileStaysWholeUntilTheNewOneTakesItsName) {
    ASSERT_TRUE(test::WriteBytes(Folder() + "/settings", "old"));
    files::NewFile file;
    ASSERT_EQ(file.OpenBeside(Folder() + "/settings", ".kavio-save-"), 0);
    EXPECT_EQ(file.Unnamed(), !GetParam());
    Write(file, "new");
    EXPECT_EQ(Read("settings"), "old");
    EXPECT_EQ(Others({"settings"}).size(), GetParam() ? 1u : 0u) << "a file without a name has none while written";
    ASSERT_EQ(file.Replace(), 0);
    EXPECT_EQ(Read("settings"), "new");
    EXPECT_TRUE(Others({"settings"}).empty());
    EXPECT_EQ(file.Fd(), -1);

    // Where nothing had the name, the same.
    files::NewFile fresh;
    ASSERT_EQ(fresh.OpenBeside(Folder() + "/fresh", ".kavio-save-"), 0);
    Write(fresh, "fresh");
    ASSERT_EQ(fresh.Replace(files::NewFile::Durable::No), 0);
    EXPECT_EQ(Read("fresh"), "fresh");
    EXPECT_TRUE(Others({"settings", "fresh"}).empty());
}

TEST_P(NewFileTest, ANameIsGivenWithoutReplacingOnlyWhileItIsFree) {
    ASSERT_TRUE(test::WriteBytes(Folder() + "/taken", "theirs"));
    files::NewFile file;
    ASSERT_EQ(file.OpenIn(Folder(), ".kavio-new-"), 0);
    Write(file, "ours");
    EXPECT_EQ(file.Place("taken"), EEXIST);
    EXPECT_EQ(Read("taken"), "theirs");
    ASSERT_EQ(file.Place("free"), 0) << "still ours after the refusal, for the next name";
    EXPECT_EQ(Read("free"), "ours");
    EXPECT_TRUE(Others({"taken", "free"}).empty());
}

TEST_P(NewFileTest, AFileDroppedLeavesNothing) {
    {
        files::NewFile file;
        ASSERT_EQ(file.OpenBeside(Folder() + "/never", ".kavio-save-"), 0);
        Write(file, "dropped");
    }
    files::NewFile discarded;
    ASSERT_EQ(discarded.OpenIn(Folder(), ".kavio-new-"), 0);
    Write(discarded, "discarded");
    discarded.Discard();
    EXPECT_TRUE(test::NamesUnder(Folder()).isEmpty());
    EXPECT_EQ(files::NewFile().OpenIn(Folder() + "/missing", ".kavio-new-"), ENOENT);
}

TEST_P(NewFileTest, OthersOpenItByItsPath) {
    files::NewFile file;
    ASSERT_EQ(file.OpenBeside(Folder() + "/out.pdf", ".kavio-print-", ".pdf"), 0);
    {
        QFile other(QFile::decodeName(file.Path()));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.Path().constData();
        other.write("%PDF written by another");
    }
    if (GetParam()) {
        EXPECT_TRUE(file.Path().endsWith(".pdf"));
    }
    ASSERT_EQ(file.Replace(), 0);
    EXPECT_EQ(Read("out.pdf"), "%PDF written by another");
}

INSTANTIATE_TEST_SUITE_P(Ways, NewFileTest, ::testing::Bool(), [](const auto& info) {
    return info.param ? std::string("UnderTemporaryNames") : std::string("WithoutNames");
});

} // namespace
} // namespace kavio
