// New folder, Paste, Paste Special and a dropped picture, with the listener
// that selects the new item once the folder has reloaded.
#include "OfiFixture.h"

#include "core/prefs/AppPref.h"
#include "export/writer/KavioGraphicsExporter.h"
#include "support/MainThreadFsCalls.h"
#include "support/SyslogCapture.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace kavio::commands_test {
namespace {

// Runs the commands that make a folder, paste a clipboard picture or write a dropped one against
// real folders in a temporary home. Each command puts its item on disk by the time the tests look,
// while selecting and renaming are left to a listener on the folder. A test therefore calls the
// command, checks the disk, calls Reload so that the listener acts, and only then reads the
// selection and the rows in renamed. The rename hook set in SetUp fills renamed for the whole
// test, so later counts include earlier calls.
class NewItemCommandsTest : public OfiFixture {
protected:
    void SetUp() override {
        OfiFixture::SetUp();
        // The hook captures this, so it must not outlive the fixture; OfiFixture::TearDown removes
        // it through ViewerOFIHooks::ClearAll.
        ViewerOFIHooks::SetRenameSheetHook([this](QWidget* window, const KavioFileRef& file, const QString& text) {
            // A call without a file is still recorded, with an empty name, so the checks on the
            // number of renames see it.
            renamed.push_back({window, file ? file->GetFolderItem().Name() : QString(), text});
        });
    }
    void TearDown() override {
        // The clipboard belongs to the application, not to the fixture: a picture left on it would
        // still be there for a paste in a later test.
        QGuiApplication::clipboard()->clear();
        OfiFixture::TearDown();
    }

    // Runs `code` and checks that the main thread asked nothing below the
    // home folder meanwhile (the work went to a worker).
    void ExpectHomeAskedNothing(const std::function<void()>& code) {
        // rfind with position 0 can match only at the start, so it returns 0 exactly when the path
        // begins with the home path. With the home "/tmp/h", "/tmp/h/paste/NewImg.png" gives 0 and
        // fails, while "/usr/lib/x" gives npos and passes.
        for (const test::FsCall& call : test::MainThreadFsCalls(code))
            EXPECT_NE(call.path.rfind(Home().toStdString(), 0), 0u) << test::Describe({call});
    }

    // The folder reloads as after a change on disk: a fresh listing is
    // installed and "ContentsChanged" fires.
    static void Reload(const KavioFolderRef& folder) {
        const KavioFolderRef fresh = KavioFolderMng::NewKavioFolderForMainView(folder->GetFolderItem());
        // The number is not used; asking for it lets the fresh object read its listing before that
        // is copied.
        fresh->Count();
        // The contents go into the folder object the viewer already shows, so the listeners a
        // command added to it are the ones that fire.
        folder->SetContents(fresh->GetContentsCopy(), true);
    }
    // Gives the whole selection, so comparing it with a one-name list also shows that nothing else
    // stayed selected.
    static QStringList SelectedNames(const KavioFolderRef& folder) {
        QStringList names;
        const KFListRef selection = folder->Selection();
        for (int i = 0; i < selection->Count(); ++i) names << selection->GetFileAtIndex(i)->GetFolderItem().Name();
        return names;
    }
    static void PutPictureOnClipboard() {
        // Width and height differ, so the size check on the pasted file would also notice swapped
        // sides.
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QGuiApplication::clipboard()->setImage(image);
    }
    // Empty as long as no Paste Special settings have been stored, which is how the tests see that
    // a command left them alone.
    QString PrefSettings() const {
        return QString::fromLatin1(
            AppPref::PM()->GetPref(QString::fromLatin1(AppPref::Keys::PasteImgExporterSettings)).ToBytes());
    }
    // Looks at the disk and not at the folder object's listing, so it needs no Reload first.
    bool Has(const QString& rel) const { return QFileInfo::exists(Home() + QLatin1Char('/') + rel); }

    struct Rename {
        QWidget* window;
        QString name;
        QString text;
    };
    // One row for each hook call, in call order.
    std::vector<Rename> renamed;
};

TEST_F(NewItemCommandsTest, NewFolderTwiceGivesFreeNamesEachSelectedAndRenamedAfterTheReload) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("nf"), {QStringLiteral("a.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // SetSelect counts items from 1, while GetFileAtIndex in SelectedNames counts from 0.
    // Selecting a.txt first shows both that the old selection lasts until the reload and that it
    // is then replaced, not added to.
    folder->SetSelect(1, true);

    ASSERT_TRUE(OFI::ViewerOFI_CreateFolder(viewer));
    EXPECT_TRUE(QFileInfo(Home() + QStringLiteral("/nf/新規フォルダ")).isDir());
    EXPECT_EQ(SelectedNames(folder), QStringList{QStringLiteral("a.txt")}) << "nothing changes before the reload";
    EXPECT_TRUE(renamed.empty());
    Reload(folder);
    EXPECT_EQ(SelectedNames(folder), QStringList{QStringLiteral("新規フォルダ")});
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].name, QStringLiteral("新規フォルダ"));
    EXPECT_TRUE(renamed[0].text.isEmpty());
    EXPECT_EQ(renamed[0].window, viewer->ViewerWindow());

    // The plain name is now taken on disk, so numbering starts, and it starts at 2.
    ASSERT_TRUE(OFI::ViewerOFI_CreateFolder(viewer));
    Reload(folder);
    EXPECT_EQ(SelectedNames(folder), QStringList{QStringLiteral("新規フォルダ_2")});
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[1].name, QStringLiteral("新規フォルダ_2"));

    // The listener is one-shot.
    Reload(folder);
    // A listener still attached would have added a third row here.
    EXPECT_EQ(renamed.size(), 2u);
}

// The new folder is made on a worker: the main thread asks the folder's disk
// nothing, and the new folder is still selected and renamed after the reload.
TEST_F(NewItemCommandsTest, NewFolderAsksTheFoldersDiskNothingOnTheMainThread) {
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    // The default name exists already, so the command has to look for a free one; that search is
    // thereby watched too, not just the making of the folder.
    const KavioFolderRef folder = MakeFolder(QStringLiteral("quiet"), {QStringLiteral("新規フォルダ")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    bool made = false;
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] { made = OFI::ViewerOFI_CreateFolder(viewer); });
    std::vector<test::FsCall> mine;
    for (const test::FsCall& call : calls)
        if (QString::fromStdString(call.path).startsWith(Home())) mine.push_back(call);
    EXPECT_TRUE(mine.empty()) << test::Describe(mine);
    ASSERT_TRUE(made);
    EXPECT_TRUE(QFileInfo(Home() + QStringLiteral("/quiet/新規フォルダ_2")).isDir());
    Reload(folder);
    EXPECT_EQ(SelectedNames(folder), QStringList{QStringLiteral("新規フォルダ_2")});
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0].name, QStringLiteral("新規フォルダ_2"));
}

TEST_F(NewItemCommandsTest, FolderNamesThatAreNotOneNameAndMissingFoldersAreRefused) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("nn"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral("../x"), QStringLiteral("."),
                                QStringLiteral(".."), QString()}) {
        SCOPED_TRACE(name.toStdString());
        // An empty name passed on purpose is refused, whereas leaving the argument out gives the
        // default name.
        EXPECT_FALSE(OFI::ViewerOFI_CreateFolder(viewer, name));
    }
    EXPECT_EQ(QDir(Home() + QStringLiteral("/nn")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    // This is where "../x" would land when joined to the nn folder.
    EXPECT_FALSE(QFileInfo::exists(Home() + QStringLiteral("/x")));
    // A refused call must leave no listener behind, or the next reload would act for an item that
    // was never made.
    EXPECT_EQ(folder->ListenerCount(KavioFolder::kContentsChanged), 0);

    // A script's own name is taken as given.
    EXPECT_TRUE(OFI::ViewerOFI_CreateFolder(viewer, QStringLiteral("Holiday 2026")));
    EXPECT_TRUE(Has(QStringLiteral("nn/Holiday 2026")));

    // The viewer still shows the folder when it goes from the disk, so the refusal has to come
    // from the attempt to create.
    QDir(Home() + QStringLiteral("/nn")).removeRecursively();
    EXPECT_FALSE(OFI::ViewerOFI_CreateFolder(viewer));
    EXPECT_FALSE(OFI::ViewerOFI_CreateFolder(nullptr));
}

TEST_F(NewItemCommandsTest, PasteWritesPngUnderFreeNamesAndSelectsItAfterTheReload) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("paste"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);

    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    EXPECT_FALSE(OFI::ViewerOFI_PasteImg(viewer, false));
    EXPECT_FALSE(Has(QStringLiteral("paste/NewImg.png")));

    PutPictureOnClipboard();
    ASSERT_TRUE(OFI::ViewerOFI_PasteImg(viewer, false));
    // Written on a worker: the main thread asks the folder's disk nothing.
    bool pasted = false;
    ExpectHomeAskedNothing([&] { pasted = OFI::ViewerOFI_PasteImg(viewer, false); });
    ASSERT_TRUE(pasted);
    EXPECT_TRUE(Has(QStringLiteral("paste/NewImg.png")));
    EXPECT_TRUE(Has(QStringLiteral("paste/NewImg_2.png")));
    // Reading the file back shows that a complete picture was written, not just a name reserved.
    EXPECT_EQ(QImage(Home() + QStringLiteral("/paste/NewImg_2.png")).size(), QSize(20, 10));
    Reload(folder);
    // Both listeners ran in order: the later paste is the one selected.
    EXPECT_EQ(SelectedNames(folder), QStringList{QStringLiteral("NewImg_2.png")});
    EXPECT_TRUE(renamed.empty());
    EXPECT_TRUE(PrefSettings().isEmpty()) << "a plain paste leaves the setting alone";
}

TEST_F(NewItemCommandsTest, PasteSpecialStartsFromAndStoresTheConfirmedSettings) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("special"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    PutPictureOnClipboard();
    QStringList offered;
    bool confirm = true;
    ViewerOFIHooks::SetExportSettingsHook([&](KavioGraphicsExporter& exporter, const Picture& picture, QWidget* w) {
        // Noted before the type is changed below, so each row is the type the exporter started
        // with.
        offered << exporter.OutputFileType();
        EXPECT_TRUE(exporter.IsFormatChangableInSettingsDialog);
        EXPECT_TRUE(picture);
        EXPECT_EQ(w, viewer->ViewerWindow());
        exporter.SetOutputFileType(QStringLiteral("JPEG"));
        return confirm;
    });

    confirm = false;
    // Cancelling drops the JPEG choice the hook made: nothing is stored and no file is written.
    EXPECT_FALSE(OFI::ViewerOFI_PasteImg(viewer, true));
    EXPECT_TRUE(PrefSettings().isEmpty());
    EXPECT_TRUE(QDir(Home() + QStringLiteral("/special")).isEmpty());

    confirm = true;
    ASSERT_TRUE(OFI::ViewerOFI_PasteImg(viewer, true));
    EXPECT_TRUE(Has(QStringLiteral("special/NewImg.jpg")));
    EXPECT_TRUE(PrefSettings().startsWith(QStringLiteral("EXPORTER_SETTINGS")));
    ASSERT_TRUE(OFI::ViewerOFI_PasteImg(viewer, true));
    // The cancelled call starts at PNG, the first confirmed one does too because nothing was
    // stored, and the next starts from the stored JPEG.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("PNG"), QStringLiteral("PNG"), QStringLiteral("JPEG")}));
    // NewImg.jpg does not block NewImg.png: a name counts as taken together with its extension.
    ASSERT_TRUE(OFI::ViewerOFI_PasteImg(viewer, false));
    EXPECT_TRUE(Has(QStringLiteral("special/NewImg.png"))) << "a plain paste is still PNG";

    // Without a dialog the stored settings count as confirmed.
    ViewerOFIHooks::SetExportSettingsHook(nullptr);
    ASSERT_TRUE(OFI::ViewerOFI_PasteImg(viewer, true));
    // The two confirmed pastes took NewImg.jpg and NewImg_2.jpg, so the next free number is 3.
    EXPECT_TRUE(Has(QStringLiteral("special/NewImg_3.jpg")));
}

TEST_F(NewItemCommandsTest, AStoredSettingTheExporterRefusesIsLoggedAndPngUsed) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("refused"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    PutPictureOnClipboard();
    // Text the exporter cannot take as settings. With no settings hook set, the stored value is
    // used without a question, and its refusal must not make the paste fail.
    AppPref::AppPref_SetPref(QString::fromLatin1(AppPref::Keys::PasteImgExporterSettings), QStringLiteral("GIF"));
    test::SyslogCapture log;

    ASSERT_TRUE(OFI::ViewerOFI_PasteImg(viewer, true));

    EXPECT_TRUE(Has(QStringLiteral("refused/NewImg.png")));
    EXPECT_TRUE(log.Contains(QStringLiteral("ERR@PasteImg,stored settings refused, PNG used")));
}

TEST_F(NewItemCommandsTest, ADroppedPictureBecomesNewImgTiffAndIsNotSelected) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("drop"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::green);
    const Picture picture = PictureObject::FromImage(image);

    EXPECT_TRUE(OFI::ViewerOFI_CreateImgFile(viewer, picture));
    // Written on a worker too.
    bool made = false;
    ExpectHomeAskedNothing([&] { made = OFI::ViewerOFI_CreateImgFile(viewer, picture); });
    EXPECT_TRUE(made);

    EXPECT_TRUE(Has(QStringLiteral("drop/NewImg.TIFF")));
    EXPECT_TRUE(Has(QStringLiteral("drop/NewImg_2.TIFF")));
    EXPECT_EQ(QImage(Home() + QStringLiteral("/drop/NewImg.TIFF")).size(), QSize(8, 8));
    // Unlike a paste, a dropped picture adds no listener, so a reload would leave the selection as
    // it is.
    EXPECT_EQ(folder->ListenerCount(KavioFolder::kContentsChanged), 0);
    EXPECT_FALSE(OFI::ViewerOFI_CreateImgFile(viewer, nullptr));
    EXPECT_FALSE(OFI::ViewerOFI_CreateImgFile(nullptr, picture));
}

TEST_F(NewItemCommandsTest, AReloadBeforeTheItemArrivesUsesUpTheListener) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("early"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // The callback is made without the command, which would create the folder first; only so can a
    // reload come before the item.
    const auto callback = OFI::ViewerOFICallbacks::CreateCallback_CreateFolder(viewer, QStringLiteral("later"));
    folder->AddEventListener(callback, KavioFolder::kContentsChanged);
    Reload(folder); // "later" is not there yet
    MakeDir(QStringLiteral("early/later"));
    Reload(folder);
    // The first reload found nothing to select and removed the listener, so "later" stays
    // unselected although the second listing has it.
    EXPECT_TRUE(folder->Selection()->Count() == 0);
    EXPECT_TRUE(renamed.empty());
}

} // namespace
} // namespace kavio::commands_test
