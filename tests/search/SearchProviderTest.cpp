#include "search/HistorySearch.h"
#include "search/SearchProvider.h"
#include "support/TestSupport.h"

#include <QtCore/QDir>
#include <gtest/gtest.h>

using namespace kavio;

namespace {

class SearchProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = xdg.Root() + "/files";
        ASSERT_TRUE(QDir().mkpath(xdg.Root() + "/settings"));
        history = std::make_shared<FolderHistory>(xdg.Root() + "/settings");
        HistorySearch::SetShared(history);
    }
    void TearDown() override { HistorySearch::SetShared(nullptr); }

    FolderItem Dir(const QString& relative) {
        EXPECT_TRUE(QDir().mkpath(root + "/" + relative));
        return FolderItem(root + "/" + relative);
    }
    static QStringList Names(const KavioFileArray& files) {
        QStringList out;
        for (const KavioFileRef& f : files) out << f->DisplayName();
        return out;
    }

    test::ScopedXdgHome xdg;
    QString root;
    std::shared_ptr<FolderHistory> history;
};

TEST_F(SearchProviderTest, HistoryFindsExistingFoldersByNameOldestFirstWithinTheLimit) {
    // Visited oldest to newest; "Cats Old" is gone, "Archive" matches only by
    // its path (its parent is "cat-stuff").
    const FolderItem first = Dir("a/Cats2020");
    const FolderItem gone = Dir("b/Cats Old");
    const FolderItem pathOnly = Dir("cat-stuff/Archive");
    const FolderItem second = Dir("c/wildcat");
    const FolderItem third = Dir("d/CATALOG");
    for (const FolderItem& f : {first, gone, pathOnly, second, third}) history->Add(f);
    ASSERT_TRUE(QDir(gone.NativePath()).removeRecursively());

    const struct {
        int64_t limit;
        QStringList expected;
    } cases[] = {
        {0, {"Cats2020", "wildcat", "CATALOG"}},
        {-3, {"Cats2020", "wildcat", "CATALOG"}},
        {1, {"Cats2020"}},
        {2, {"Cats2020", "wildcat"}},
    };
    for (const auto& c : cases) {
        HisSearchProvider provider;
        provider.SetMaxResult(c.limit);
        provider.SetQuery("cat");
        EXPECT_EQ(Names(provider.DoSearch()), c.expected) << "limit " << c.limit;
    }

    HisSearchProvider provider;
    provider.SetQuery("stuff");
    EXPECT_TRUE(provider.DoSearch().empty()) << "a path-only match is no result";
    provider.SetQuery("");
    EXPECT_TRUE(provider.DoSearch().empty());

    // New objects on every call.
    provider.SetQuery("wildcat");
    const KavioFileArray once = provider.DoSearch();
    const KavioFileArray again = provider.DoSearch();
    ASSERT_EQ(once.size(), 1u);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_NE(once[0], again[0]);
    EXPECT_TRUE(once[0]->Equals(second));
}

TEST_F(SearchProviderTest, HistoryLimitCountsOnlyFoldersThatExist) {
    // The oldest two matches are gone: a limit of 2 still gives two folders.
    QList<FolderItem> folders;
    for (const char* name : {"pic1", "pic2", "pic3", "pic4", "pic5"}) folders << Dir(name);
    for (const FolderItem& f : folders) history->Add(f);
    ASSERT_TRUE(QDir(folders[0].NativePath()).removeRecursively());
    ASSERT_TRUE(QDir(folders[1].NativePath()).removeRecursively());
    HisSearchProvider provider;
    provider.SetMaxResult(2);
    provider.SetQuery("PIC");
    EXPECT_EQ(Names(provider.DoSearch()), QStringList({"pic3", "pic4"}));
}

TEST_F(SearchProviderTest, CurrentFolderGivesItsOwnExistingItemsInOrder) {
    const QString dir = root + "/shown";
    ASSERT_TRUE(QDir().mkpath(dir + "/Beach Folder"));
    for (const char* name : {"a_beach.jpg", "b.png", "c-BEACH.txt", "d_beach_gone.jpg", "e.beach"})
        ASSERT_TRUE(test::WriteAll(dir + "/" + name));
    const KavioFolderRef folder = KavioFolder::New(FolderItem(dir));
    ASSERT_EQ(folder->Count(), 6);
    ASSERT_TRUE(QFile::remove(dir + "/d_beach_gone.jpg"));

    // The folder's own order, whatever it is.
    QStringList inOrder;
    for (int i = 1; i <= folder->Count(); ++i) {
        const QString name = folder->GetContentsAtNum(i)->DisplayName();
        if (name.contains("beach", Qt::CaseInsensitive) && name != "d_beach_gone.jpg") inOrder << name;
    }
    ASSERT_EQ(inOrder.size(), 4);

    for (int64_t limit : {0, 1, 3}) {
        CrDirSearchProvider provider(folder);
        provider.SetMaxResult(limit);
        provider.SetQuery("Beach");
        const KavioFileArray found = provider.DoSearch();
        EXPECT_EQ(Names(found), limit > 0 ? inOrder.mid(0, int(limit)) : inOrder) << "limit " << limit;
        for (const KavioFileRef& f : found) EXPECT_GT(folder->GetItemNum(f), 0) << "the folder's own object";
    }

    // Kept decomposed; either Unicode form of a name is found.
    ASSERT_TRUE(test::WriteAll(dir + QString::fromUtf8("/cafe\xCC\x81.jpg")));
    const KavioFolderRef again = KavioFolder::New(FolderItem(dir));
    CrDirSearchProvider provider(again);
    provider.SetQuery(QString::fromUtf8("CAF\xC3\x89"));
    EXPECT_EQ(provider.Query, QString::fromUtf8("CAFE\xCC\x81"));
    EXPECT_EQ(provider.DoSearch().size(), 1u);

    CrDirSearchProvider none(nullptr);
    none.SetQuery("beach");
    EXPECT_TRUE(none.DoSearch().empty());
}

TEST_F(SearchProviderTest, CurrentFolderMatchesPlainAndAccentedNamesAlike) {
    // Plain ASCII names are compared without being folded into a copy; they
    // must find what the fold finds.
    const QString dir = root + "/mixed";
    ASSERT_TRUE(QDir().mkpath(dir));
    const QStringList names = {"Kelvin.jpg", QString::fromUtf8("\xC3\x89T\xC3\x89.png"), "summer-ETE.txt", "x"};
    for (const QString& name : names) ASSERT_TRUE(test::WriteAll(dir + "/" + name));
    const KavioFolderRef folder = KavioFolder::New(FolderItem(dir));
    const struct {
        const char* query; // UTF-8
        QStringList found;
    } cases[] = {
        {"kELVIN", {"Kelvin.jpg"}},
        {"\xE2\x84\xAA" "el", {"Kelvin.jpg"}}, // the Kelvin sign folds to k
        {"\xC3\xA9t\xC3\xA9", {QString::fromUtf8("\xC3\x89T\xC3\x89.png")}},
        {"ete", {"summer-ETE.txt"}},                // an accent is not dropped
        {"\xC3\xA9", {QString::fromUtf8("\xC3\x89T\xC3\x89.png")}}, // never in a plain name
        {".JPG", {"Kelvin.jpg"}},
        {"x", {"summer-ETE.txt", "x"}},
        {"xx", {}},
    };
    for (const auto& c : cases) {
        CrDirSearchProvider provider(folder);
        provider.SetQuery(QString::fromUtf8(c.query));
        QStringList found = Names(provider.DoSearch());
        found.sort();
        EXPECT_EQ(found, c.found) << c.query;
    }
}

TEST_F(SearchProviderTest, CurrentFolderSeesARenamedItemByItsNewName) {
    // The folded names are kept between searches; an item that moves to
    // another name in the same place is looked at afresh.
    const QString dir = root + "/renames";
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(test::WriteAll(dir + "/alpha.jpg"));
    const KavioFolderRef folder = KavioFolder::New(FolderItem(dir));
    CrDirSearchProvider provider(folder);
    provider.SetQuery("alpha");
    ASSERT_EQ(provider.DoSearch().size(), 1u);
    ASSERT_TRUE(QFile::rename(dir + "/alpha.jpg", dir + "/omega.jpg"));
    folder->SetContents({KavioFile::New(FolderItem(dir + "/omega.jpg"))}, false);
    EXPECT_TRUE(provider.DoSearch().empty());
    provider.SetQuery("omega");
    EXPECT_EQ(Names(provider.DoSearch()), QStringList({"omega.jpg"}));
}

} // namespace
