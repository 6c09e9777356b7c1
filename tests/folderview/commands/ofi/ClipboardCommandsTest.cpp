// The clipboard commands of the item menu (the first picture; names, paths
// and other fields as text), the renewal of stored previews, and their
// registration with the viewer side's hooks.
#include "OfiFixture.h"

#include "support/DevLogCapture.h"
#include "support/MainThreadFsCalls.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace kavio::commands_test {
namespace {

using ClipTestKey = KavioFolderMng::KavioFolderSortKey;

// Runs the clipboard and preview commands on a real folder, both directly through OFI and through
// the ViewerCommandHooks that the item menu uses. Setup makes the folder, its model and a viewer
// with a selection, and the other helpers work on what it stored. The tests put a known text on
// the clipboard before a command, so that "left alone", "replaced" and "emptied" can be told
// apart. Where files are read, the main thread's file-system calls are recorded to show that the
// reading happens on a worker.
class ClipboardCommandsTest : public OfiFixture {
protected:
    // The hooks outlive a test, so each one is set back to null before the base fixture is torn
    // down. A hook added to RegisterHooks has to be added here as well.
    void TearDown() override {
        // Every hook RegisterHooks sets: later tests expect none.
        using ViewerCommandHooks::ViewerCommand;
        for (ViewerCommand c : {ViewerCommand::QuickLook, ViewerCommand::TrashAll, ViewerCommand::DelFromPickup,
                                ViewerCommand::Duplicate, ViewerCommand::CopyFirstImgToClipboard,
                                ViewerCommand::ShowInFinder, ViewerCommand::ShowRoot,
                                ViewerCommand::PrintKavioFolder, ViewerCommand::PrintSelection})
            ViewerCommandHooks::SetViewerHook(c, nullptr);
        ViewerCommandHooks::SetSetViewTypeHook(nullptr);
        ViewerCommandHooks::SetCreateImgFileHook(nullptr);
        ViewerCommandHooks::SetCreateFolderHook(nullptr);
        ViewerCommandHooks::SetPasteImgHook(nullptr);
        ViewerCommandHooks::SetExchangeToHook(nullptr);
        ViewerCommandHooks::SetOpenHook(nullptr);
        ViewerCommandHooks::SetEditNameHook(nullptr);
        ViewerCommandHooks::SetCopyInfoHook(nullptr);
        OfiFixture::TearDown();
    }
    // Must run before Path() or `folder` is used, since it fills `dir` and `folder`. The files are
    // made before the folder model, which then lists them. The space in the folder's name makes
    // the shell path differ from the native one.
    ViewerInterfaceRef Setup(const QStringList& files, const QStringList& selected) {
        dir = MakeDir(QStringLiteral("my folder"), files);
        folder = KavioFolderMng::NewKavioFolderForMainView(dir);
        ViewerInterfaceRef viewer = ViewerOn(folder);
        Select(folder, selected);
        return viewer;
    }
    QString Path(const QString& name) const { return dir.NativePath() + QLatin1Char('/') + name; }
    static QClipboard* Clip() { return QGuiApplication::clipboard(); }
    // Date and time are formatted separately in the system's locale and joined by one space; the
    // expected text follows the locale of the machine.
    static QString LongForm(const QDateTime& moment) {
        return QLocale::system().toString(moment.date(), QLocale::LongFormat) + QLatin1Char(' ') +
               QLocale::system().toString(moment.time(), QLocale::LongFormat);
    }

    FolderItem dir;
    KavioFolderRef folder;
};

TEST_F(ClipboardCommandsTest, TheTextHoldsOneFieldPerExistingItemJoinedByTabs) {
    const ViewerInterfaceRef viewer =
        Setup({QStringLiteral("a b.txt"), QStringLiteral("c$.jpeg"), QStringLiteral("noext")}, {});
    // Five bytes give this file a size unlike the 1 expected for "noext", so the sizes case shows
    // the order of the fields too. The write comes before the dates are read, because it changes
    // the modification date.
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("a b.txt")), QByteArray("12345")));
    const FolderItem ab(Path(QStringLiteral("a b.txt")));
    const QString abShell = dir.ShellPath() + QStringLiteral("/a\\ b.txt");
    struct Case {
        const char* label;
        QStringList selected;
        ClipTestKey key;
        QString text;
    };
    // A field without a value still keeps its place: the extensions of "a b.txt" and "noext" give
    // "txt", a tab and nothing after it. With nothing selected, the folder itself supplies the
    // field.
    const Case cases[] = {
        {"paths of two files", {"a b.txt", "c$.jpeg"}, ClipTestKey::Dir,
         abShell + QLatin1Char('\t') + dir.ShellPath() + QStringLiteral("/c\\$.jpeg")},
        {"names of two files", {"a b.txt", "c$.jpeg"}, ClipTestKey::Name, QStringLiteral("a b.txt\tc$.jpeg")},
        {"any other key gives the name", {"noext"}, ClipTestKey::Label, QStringLiteral("noext")},
        {"extensions", {"a b.txt", "noext"}, ClipTestKey::Ext, QStringLiteral("txt\t")},
        {"sizes", {"a b.txt", "noext"}, ClipTestKey::Size, QStringLiteral("5\t1")},
        {"creation", {"a b.txt"}, ClipTestKey::CDate, LongForm(ab.CreationDate())},
        {"modification", {"a b.txt"}, ClipTestKey::ModfDate, LongForm(ab.ModificationDate())},
        {"nothing selected: the folder's name", {}, ClipTestKey::Name, QStringLiteral("my folder")},
        {"nothing selected: the folder's path", {}, ClipTestKey::Dir, dir.ShellPath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Select(folder, c.selected);
        Clip()->setText(QStringLiteral("before"));
        // The fields are read on a worker: the main thread asks the disk
        // nothing.
        const std::vector<test::FsCall> calls =
            test::MainThreadFsCalls([&] { OFI::ViewerOFI_CopyInfoToClipboard(viewer, c.key); });
        // rfind with position 0 returns 0 only when the path begins with the folder's path, so
        // each recorded call must lie outside the folder.
        for (const test::FsCall& call : calls)
            EXPECT_NE(call.path.rfind(dir.NativePath().toStdString(), 0), 0u) << test::Describe({call});
        EXPECT_EQ(Clip()->text(), c.text);
    }
    // The expected texts above are built from ShellPath(), so its escaping is checked once against
    // a fixed ending.
    EXPECT_TRUE(dir.ShellPath().endsWith(QStringLiteral("/my\\ folder")));

    // Every selected item gone: the text is emptied.
    Select(folder, {QStringLiteral("a b.txt"), QStringLiteral("noext")});
    // Removed after being selected, so the selection still names files that are gone. The result
    // is an empty text and not the folder's name, which is given only when nothing is selected.
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("a b.txt"))));
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("noext"))));
    Clip()->setText(QStringLiteral("before"));
    OFI::ViewerOFI_CopyInfoToClipboard(viewer, ClipTestKey::Name);
    EXPECT_EQ(Clip()->text(), QString());
}

// The selection is tried in order: a.txt is no picture, b.jpg has a picture's name but can't be
// decoded, and c.png is the first that opens. A bad file is passed over and does not end the
// search.
TEST_F(ClipboardCommandsTest, TheFirstPictureThatOpensIsCopied) {
    const ViewerInterfaceRef viewer = Setup(
        {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral("c.png"), QStringLiteral("d.txt")}, {});
    ASSERT_TRUE(test::WriteAll(Path(QStringLiteral("b.jpg")), QByteArray("not a picture")));
    // The unusual size of 7 x 5 and the plain colour identify the picture on the clipboard. PNG
    // loses nothing, so the colour can be compared exactly.
    QImage png(7, 5, QImage::Format_RGB32);
    png.fill(QColor(10, 200, 30));
    ASSERT_TRUE(png.save(Path(QStringLiteral("c.png")), "PNG"));

    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.jpg"), QStringLiteral("c.png")});
    Clip()->setText(QStringLiteral("before"));
    // The pictures are read on a worker: the main thread asks their disk nothing.
    bool copiedOne = false;
    const std::vector<test::FsCall> calls =
        test::MainThreadFsCalls([&] { copiedOne = OFI::ViewerOFI_CopyFirstImgToClipboard(viewer); });
    EXPECT_TRUE(copiedOne);
    // Only the two picture files are looked for, by their full paths; other calls on the main
    // thread are allowed.
    for (const test::FsCall& call : calls)
        for (const char* name : {"b.jpg", "c.png"})
            EXPECT_NE(QString::fromStdString(call.path), Path(QString::fromLatin1(name))) << test::Describe({call});
    const QImage copied = Clip()->image();
    ASSERT_EQ(copied.size(), QSize(7, 5));
    EXPECT_EQ(QColor(copied.pixel(3, 2)), QColor(10, 200, 30));

    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("d.txt")});
    Clip()->setText(QStringLiteral("kept"));
    EXPECT_FALSE(OFI::ViewerOFI_CopyFirstImgToClipboard(viewer));
    // When no picture is found the clipboard keeps its content, unlike the text command, which
    // empties it when the selected files are gone.
    EXPECT_EQ(Clip()->text(), QStringLiteral("kept"));
    Select(folder, {});
    EXPECT_FALSE(OFI::ViewerOFI_CopyFirstImgToClipboard(viewer));
    EXPECT_FALSE(OFI::ViewerOFI_CopyFirstImgToClipboard(nullptr));
}

// The same call is made before and after RegisterHooks: without a hook it returns false and leaves
// the clipboard alone, afterwards it copies the name.
TEST_F(ClipboardCommandsTest, TheItemMenuReachesTheCommandsOnceRegistered) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("a.txt")}, {QStringLiteral("a.txt")});
    using ViewerCommandHooks::ViewerCommand;
    Clip()->setText(QStringLiteral("before"));
    EXPECT_FALSE(ViewerCommandHooks::ViewerOFI_CopyInfoToClipboard(viewer, ClipTestKey::Name)) << "not registered";
    EXPECT_EQ(Clip()->text(), QStringLiteral("before"));
    OFI::RegisterHooks();
    EXPECT_TRUE(ViewerCommandHooks::ViewerOFI_CopyInfoToClipboard(viewer, ClipTestKey::Name));
    EXPECT_EQ(Clip()->text(), QStringLiteral("a.txt"));
    EXPECT_FALSE(ViewerCommandHooks::RunCommand(ViewerCommand::CopyFirstImgToClipboard, viewer))
        << "the command's own answer: no picture";
    EXPECT_EQ(Clip()->text(), QStringLiteral("a.txt"));
}

TEST_F(ClipboardCommandsTest, RenewingPreviewsAsksEachSelectedFile) {
    const ViewerInterfaceRef viewer = Setup({QStringLiteral("a.txt"), QStringLiteral("b.txt")}, {});
    test::DevLogCapture log;
    // Nothing is selected yet, so there is nothing to ask; a null viewer gets the same answer.
    EXPECT_FALSE(OFI::ViewerOFI_CreatePreview(viewer));
    EXPECT_FALSE(OFI::ViewerOFI_CreatePreview(nullptr));
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    EXPECT_TRUE(OFI::ViewerOFI_CreatePreview(viewer));
    const QString row =
        QStringLiteral("KavioFile|UpdatePICTResources:このメソッドは未実装です。廃止または実装を提供してください");
    // The wait gives both rows time to arrive, and the exact count after it rules out more than
    // one row for each selected file.
    EXPECT_TRUE(log.WaitFor(row, 2));
    EXPECT_EQ(log.CountOf(row), 2);
}

} // namespace
} // namespace kavio::commands_test
