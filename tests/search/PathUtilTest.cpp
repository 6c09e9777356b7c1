#include "search/PathUtil.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class PathUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = FolderItem(dir.path());
        for (const char* name : {"Alpha/sub", "alpine", "beta", "My Photos", ".hidden", "~", "\xc3\x89" "coles"})
            ASSERT_TRUE(QDir().mkpath(dir.path() + "/" + QString::fromUtf8(name)));
        ASSERT_TRUE(test::WriteAll(dir.path() + "/file.txt"));
        ASSERT_TRUE(test::WriteAll(dir.path() + "/album.txt"));
    }
    // The shell form of a path below the folder.
    QString S(const QString& relative = {}) const {
        return relative.isEmpty() ? root.ShellPath() : FolderItem(dir.path() + "/" + relative).ShellPath();
    }

    QTemporaryDir dir;
    FolderItem root;
};

TEST_F(PathUtilTest, CompletesTheLastNameOfARelativeText) {
    struct Case {
        const char* label;
        QString text;
        QStringList expected;
    } cases[] = {
        {"partial name", "al", {S("Alpha"), S("alpine")}},
        {"partial name in another case", "AL", {S("Alpha"), S("alpine")}},
        {"trailing slash lists the folder first", "Alpha/", {S("Alpha"), S("Alpha/sub")}},
        {"space escaped", "My", {S("My Photos")}},
        {"escaped partial name", "My\\ P", {S("My Photos")}},
        {"dot never offered", ".", {}},
        {"hidden never offered", ".hi", {}},
        {"files never offered", "fi", {}},
        {"a file is no folder to list", "file.txt/", {}},
        {"missing folder", "Nope/", {}},
        {"tilde is a plain name", "~", {S("~")}},
        {"tilde folder listed", "~/", {S("~")}},
        {"dot parts", "./Alpha/../be", {S("beta")}},
        {"decomposed partial", "e\u0301c", {S("\u00c9coles")}},
        {"composed partial", "\u00c9C", {S("\u00c9coles")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathUtil::SearchRelativePath(root, c.text), c.expected) << c.label;
}

TEST_F(PathUtilTest, AnEmptyTextListsTheBaseAndEveryVisibleSubfolder) {
    QStringList found = PathUtil::SearchRelativePath(root, "");
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.takeFirst(), S());
    found.sort();
    QStringList expected{S("Alpha"), S("alpine"), S("beta"), S("\u00c9coles"), S("My Photos"), S("~")};
    expected.sort();
    EXPECT_EQ(found, expected);
}

TEST_F(PathUtilTest, AbsoluteTextsNeedNoBase) {
    const QStringList all = PathUtil::SearchRelativePath(FolderItem(), "/");
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first(), "/");
    for (const QString& path : all.mid(1)) {
        EXPECT_FALSE(path.startsWith("/.")) << path.toStdString();
        EXPECT_TRUE(FolderItem(path).Stat(StatLinks::Follow).isFolder) << path.toStdString();
    }
    EXPECT_TRUE(all.contains("/tmp"));
    EXPECT_EQ(PathUtil::SearchRelativePath(FolderItem(), "/TM"), QStringList{"/tmp"});
    EXPECT_EQ(PathUtil::SearchRelativePath(FolderItem(), S() + "/be"), QStringList{S("beta")});
    // A relative text needs a base.
    EXPECT_TRUE(PathUtil::SearchRelativePath(FolderItem(), "al").isEmpty());
}

TEST_F(PathUtilTest, AFileAsBaseCompletesFromItsFolder) {
    EXPECT_EQ(PathUtil::SearchRelativePath(root.Child("file.txt"), "be"), QStringList{S("beta")});
}

TEST_F(PathUtilTest, NormalizeDecomposes) {
    EXPECT_EQ(PathUtil::Normalize("\u00e9"), "e\u0301");
    EXPECT_EQ(PathUtil::Normalize(""), "");
}

} // namespace
