/*
 * Drives the process-wide workspace object with fakes behind it and checks both what it returns
 * and what reached the fakes. The fixture plugs in a file manager, a metadata store and an
 * application lookup before a test and unplugs them afterwards, since the workspace outlives them.
 * Files are made in a temporary folder, and custom icons land in a data folder of the test's own.
 * One test needs no fake: it blocks a worker on a hung disk to show that icon lookups on another
 * thread go on.
 */
#include "platform/files/NSWorkSpace.h"

#include "PlatformTestUtil.h"
#include "platform/desktop/FileIcons.h"
#include "support/FakeFileManager.h"
#include "support/FakeMetadataStore.h"
#include "support/SlowMount.h"
#include "support/TestSupport.h"

#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

using namespace kavio;
using kavio::CocoaLibMod::NSWorkSpace;

namespace {

// Gives the same desktop file for every path and notes the path's bytes, so a test can tell that
// it was asked and for what.
class FakeApps : public desktop::DefaultApplications {
public:
    QUrl DefaultApplicationFor(const QByteArray& path) override {
        asked << path;
        return QUrl(QStringLiteral("file:///usr/share/applications/viewer.desktop"));
    }
    QList<QByteArray> asked;
};

// Members are set up in the order they stand here: root takes its path from tmp and must stay
// below it.
class NSWorkSpaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws.SetFileManagerBridge(fm);
        ws.SetMetadataStore(meta);
        ws.SetDefaultApplications(apps);
    }
    // The workspace is shared by the tests of this process, so fakes left in it would reach the
    // next one. TearDown runs before the members are destroyed.
    void TearDown() override {
        ws.SetFileManagerBridge(nullptr);
        ws.SetMetadataStore(nullptr);
        ws.SetDefaultApplications(nullptr);
    }
    NSWorkSpace& ws = NSWorkSpace::sharedWorkspace();
    std::shared_ptr<test::FakeFileManager> fm = std::make_shared<test::FakeFileManager>();
    std::shared_ptr<test::FakeMetadataStore> meta = std::make_shared<test::FakeMetadataStore>();
    std::shared_ptr<FakeApps> apps = std::make_shared<FakeApps>();
    test::ScopedXdgHome xdg;
    QTemporaryDir tmp;
    FolderItem root{tmp.path()};
};

} // namespace

TEST_F(NSWorkSpaceTest, RevealGoesToTheFileManager) {
    // The blank in the name shows that the file manager is given an encoded URL: "a b.jpg" must
    // arrive as "a%20b.jpg".
    FolderItem pic = root.Child(QStringLiteral("a b.jpg"));
    test::WriteBytes(pic, "p");
    // With neither an item nor a folder there is nothing to show: the result is false and no call
    // goes out.
    EXPECT_FALSE(ws.selectFileInFileViewerRootedAtPath(FolderItem(), FolderItem()));
    EXPECT_TRUE(fm->calls.isEmpty());

    EXPECT_TRUE(ws.selectFileInFileViewerRootedAtPath(pic, FolderItem()));
    EXPECT_EQ(fm->calls, QStringList{QStringLiteral("ShowItems ") + pic.URLPath()});
    EXPECT_TRUE(pic.URLPath().endsWith(QStringLiteral("/a%20b.jpg")));

    // The fake's call list keeps growing, so it is cleared before each step that compares it as a
    // whole. A folder alone goes out as ShowFolders, an item as ShowItems.
    fm->calls.clear();
    EXPECT_TRUE(ws.selectFileInFileViewerRootedAtPath(FolderItem(), root));
    EXPECT_EQ(fm->calls, QStringList{QStringLiteral("ShowFolders ") + root.URLPath()});

    // No file manager answers on D-Bus: the item's folder is opened instead.
    fm->answer = false;
    fm->calls.clear();
    // The result stays true, as the fallback counts as success. The order is checked too:
    // ShowItems is tried first, and OpenFolder follows once it got no answer.
    EXPECT_TRUE(ws.selectFileInFileViewerRootedAtPath(pic, root));
    EXPECT_EQ(fm->calls, (QStringList{QStringLiteral("ShowItems ") + pic.URLPath(),
                                      QStringLiteral("OpenFolder ") + root.URLPath()}));
    fm->calls.clear();
    EXPECT_TRUE(ws.selectFileInFileViewerRootedAtPath(FolderItem(), root));
    EXPECT_EQ(fm->calls.last(), QStringLiteral("OpenFolder ") + root.URLPath());
}

TEST_F(NSWorkSpaceTest, CustomIconsThroughMetadata) {
    FolderItem pic = root.Child(QStringLiteral("p.jpg"));
    test::WriteBytes(pic, "p");
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);

    // Setting an icon has two parts: the picture is stored as a file in the custom icon folder,
    // and the item's metadata gets that file's URL. The checks below follow the URL back to the
    // file and read its pixels.
    EXPECT_TRUE(ws.setIconForFileOptions(image, pic));
    auto uri = meta->GetString(pic.PathBytes(), "metadata::custom-icon");
    ASSERT_TRUE(uri.has_value());
    FolderItem iconFile = FolderItem::FromURLPath(*uri);
    EXPECT_TRUE(iconFile.IsInside(NSWorkSpace::CustomIconFolder()));
    EXPECT_TRUE(iconFile.IsInside(FolderItem(xdg.Data())));
    QImage stored(iconFile.NativePath());
    EXPECT_EQ(stored.size(), QSize(64, 64));
    EXPECT_EQ(stored.pixelColor(10, 10), QColor(Qt::red));

    // The workspace's icon of the item is now the custom one.
    QImage shown = ws.iconImageForFile(pic, 32);
    // The stored picture is 64 pixels wide and is asked for at 32, so the middle is now at 16, 16.
    EXPECT_EQ(shown.pixelColor(16, 16), QColor(Qt::red));

    // A null image removes it again.
    EXPECT_TRUE(ws.setIconForFileOptions(QImage(), pic));
    EXPECT_FALSE(meta->GetString(pic.PathBytes(), "metadata::custom-icon").has_value());
    // Both parts must go. iconFile was taken from the metadata while it was still there, as the
    // URL can't be read any more.
    EXPECT_FALSE(iconFile.Exists());

    // Where the desktop keeps no metadata the failure is reported and nothing stays.
    meta->supported = false;
    EXPECT_FALSE(ws.setIconForFileOptions(image, pic));
    // The folder can be counted as empty only because the icon set earlier was removed above. A
    // picture written before the metadata failed would show up here as 1.
    EXPECT_EQ(NSWorkSpace::CustomIconFolder().Count(), 0);
    EXPECT_FALSE(ws.setIconForFileOptions(image, root.Child(QStringLiteral("missing"))));
}

TEST_F(NSWorkSpaceTest, ThemeIconsWithBundledFallbacks) {
    FolderItem pic = root.Child(QStringLiteral("p.png"));
    // The contents are no PNG, yet image-png is expected first: for this file the extension
    // decides. The generic name comes somewhere after it, for themes that lack the exact one.
    test::WriteBytes(pic, "not really a png");
    FolderItem folder = root.Child(QStringLiteral("sub"));
    folder.CreateAsFolder();
    QStringList picNames = desktop::IconNamesForFile(pic);
    EXPECT_EQ(picNames.value(0), QStringLiteral("image-png"));
    EXPECT_TRUE(picNames.contains(QStringLiteral("image-x-generic")));
    EXPECT_EQ(desktop::IconNamesForFile(folder).value(0), QStringLiteral("inode-directory"));
    EXPECT_TRUE(desktop::IconNamesForFile(folder).contains(QStringLiteral("folder")));
    // The last item was never created. A missing file must still get an icon that can be drawn.
    for (const FolderItem& f : {pic, folder, root.Child(QStringLiteral("missing.txt"))}) {
        QIcon icon = ws.iconForFile(f);
        EXPECT_FALSE(icon.isNull()) << f.PathBytes().constData();
        // A QIcon can be non-null and still yield no pixels, so a pixmap is asked for as well.
        EXPECT_FALSE(icon.pixmap(32, 32).isNull());
    }
}

// A worker reading the facts of a file whose disk does not answer holds no
// other thread's lookup: the main thread's icons from known facts go on.
TEST_F(NSWorkSpaceTest, AWorkerWaitingForAFilesContentsHoldsNoOtherIconLookup) {
    test::SlowMount disk(test::SlowMount::Hang::Reads);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // No extension: its type is told from its contents.
    ASSERT_TRUE(test::WriteAll(disk.Source() + QStringLiteral("/notes"), "plain words\n"));
    const FolderItem waiting(disk.FilePath("notes"));
    // The disk must hang before the worker starts, or its read could be over before the main
    // thread looks anything up.
    disk.Hang();
    // From here to the join only EXPECT is used: a failing ASSERT would return with the thread
    // still joinable, and its destructor would end the program.
    std::thread worker([&] { (void)desktop::IconFactsForFile(waiting); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the worker is in its read
    {
        test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
        // p.png does not exist in this test: the names come from the path and the two flags alone,
        // with no file to read.
        const desktop::IconFacts known = desktop::IconFactsOfKnown(root.Child(QStringLiteral("p.png")), false, false);
        EXPECT_TRUE(watchdog.Returned()) << "the lookup waited for the worker's disk";
        EXPECT_EQ(known.names.value(0), QStringLiteral("image-png"));
    }
    // Release comes before join, as the worker can't finish while its read hangs.
    disk.Release();
    worker.join();
    EXPECT_EQ(desktop::IconNamesForFile(waiting).value(0), QStringLiteral("text-plain")) << "told from its contents";
}

TEST_F(NSWorkSpaceTest, LabelsAndDefaultApplication) {
    QStringList labels = ws.fileLabels();
    QList<Color> colors = ws.fileLabelColors();
    // Stops here on a wrong size, since fixed positions are read below. Labels and colours belong
    // together by index, so their sizes must agree.
    ASSERT_EQ(labels.size(), 8);
    EXPECT_EQ(colors.size(), labels.size());
    EXPECT_EQ(labels[0], QStringLiteral("None"));
    EXPECT_EQ(labels[6], QStringLiteral("Red"));

    FolderItem pic = root.Child(QStringLiteral("p.jpg"));
    test::WriteBytes(pic, "p");
    EXPECT_EQ(ws.URLForApplicationToOpenURL(pic.URL()).toLocalFile(),
              QStringLiteral("/usr/share/applications/viewer.desktop"));
    // Exactly one question, with the plain path bytes and not the URL.
    EXPECT_EQ(apps->asked, QList<QByteArray>{pic.PathBytes()});
    // The fake has an answer for every path, so an empty result shows that none was used for a web
    // address.
    EXPECT_TRUE(ws.URLForApplicationToOpenURL(QUrl(QStringLiteral("https://example.invalid/"))).isEmpty());
}
