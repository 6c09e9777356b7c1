// The export, gallery and print commands: what they hand on, and that a
// cancelled dialog queues nothing.
#include "OfiFixture.h"

#include "export/convert/WinExchangeFormat.h"
#include "export/print/kavioPrintingMng.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "model/ModelBackground.h"
#include "runtime/SaveAsDialog.h"
#include "support/FileTreeSupport.h"
#include "support/MainThreadFsCalls.h"
#include "support/SaveAsAnswers.h"
#include "support/WhenModal.h"
#include "viewers/ViewerCommandHooks.h"
#include "tasks/TaskMng.h"

#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtPrintSupport/QPrinter>
#include <sys/stat.h>

namespace kavio::commands_test {
namespace {

// Stands in for the print dialogs: each method counts its call and answers false, as a cancelled
// dialog would, so a test can see how far a print command got without a window or a printer.
class CountingDialogs : public PrintDialogs {
public:
    // The comma operator counts first and then yields false, so a cancelled dialog is still
    // counted.
    bool PageSetup(QPrinter&) override { return ++setups, false; }
    bool Print(QPrinter&) override { return ++prints, false; }
    int setups = 0, prints = 0;
};

class ExportCommandsTest : public OfiFixture {
protected:
    // The background manager and the dialogs are installed through static setters, which outlast a
    // single test, so whatever is set here has to be undone in TearDown.
    void SetUp() override {
        OfiFixture::SetUp();
        ModelBackground::SetBackGround(background);
        kavioPrintingMng::SetDialogs(dialogs);
    }
    // Undone in reverse order, before the base fixture goes; otherwise the next test would meet
    // this one's dialogs and task manager.
    void TearDown() override {
        kavioPrintingMng::ResetForTesting();
        ModelBackground::SetBackGround(nullptr);
        OfiFixture::TearDown();
    }
    std::shared_ptr<TaskMng> background = TaskMng::Create(1, 5);
    // GoogleTest builds a new fixture object for each test, so both counts start at 0 every time.
    std::shared_ptr<CountingDialogs> dialogs = std::make_shared<CountingDialogs>();
};

TEST_F(ExportCommandsTest, GalleryProposesTheFolderNameAndQueuesNothingOnCancel) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("Trip"), {QStringLiteral("a.png")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    QStringList proposed;
    // The runner answers in the dialog's place: it notes the suggested name and returns an empty
    // FolderItem, which the command takes as a cancel.
    SaveAsDialog::ScopedRunner runner([&](const SaveAsDialog& d) {
        proposed << d.SuggestedFileName;
        return FolderItem();
    });
    OFI::ViewerOFI_CreateHTML(viewer);
    // A null viewer has to be turned away before the dialog: a second proposal would make the list
    // two entries long and fail the comparison below.
    OFI::ViewerOFI_CreateHTML(nullptr);
    EXPECT_EQ(proposed, QStringList{QStringLiteral("website_Trip")});
    EXPECT_EQ(background->TaskCount(), 0);
    EXPECT_TRUE(ViewerOFIOperations::IsThere(ViewerOFIOperations::Defaults().CreateHTML));
}

// The gallery's name is made from the folder's: a folder name that is not
// UTF-8 (a lone 0xFF, a Latin-1 "é"), accepted as shown, keeps its bytes.
TEST_F(ExportCommandsTest, GalleryNameAcceptedAsShownKeepsTheFolderNameBytes) {
    // Neither name is valid UTF-8: 0xFF never occurs in it, and 0xE9 opens a three-byte sequence
    // that the name ends without completing.
    for (const QByteArray& name : {QByteArray("T\xff"), QByteArray("L\xe9")}) {
        SCOPED_TRACE(name.toHex().toStdString());
        // The path is put together as bytes and handed to mkdir directly, since a trip through
        // QString could change the odd byte.
        const QByteArray path = QFile::encodeName(Home()) + '/' + name;
        ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
        const test::ScopedTreeRemoval removal(path);
        const KavioFolderRef folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem::FromNativeBytes(path));
        FolderItem answered;
        SaveAsDialog::ScopedRunner runner([&](const SaveAsDialog& d) {
            // Keeps what accepting the dialog would have given, then cancels all the same, so only
            // the name is tested and no gallery is made.
            answered = test::AcceptAsShown(d, Home());
            return FolderItem();
        });
        OFI::ViewerOFI_CreateHTML(ViewerOn(folder));
        EXPECT_EQ(answered.PathBytes(), QFile::encodeName(Home()) + "/website_" + name);
    }
}

TEST_F(ExportCommandsTest, ExportShowsTheWindowEvenWithoutFiles) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("pics"));
    WritePicture(folder->GetFolderItem().Child(QStringLiteral("a.png")).NativePath());
    const ViewerInterfaceRef viewer = ViewerOn(KavioFolderMng::NewKavioFolderForMainView(folder->GetFolderItem()));
    Select(viewer->Folder(), {QStringLiteral("a.png")});
    // Removed only after it was selected, so the command starts with a selection whose one file is
    // gone: the window must still open, with 0 rows.
    QFile::remove(folder->GetFolderItem().Child(QStringLiteral("a.png")).NativePath());
    int shown = 0;
    // Set up before the command runs, because a modal window holds the command until it is closed.
    // The count proves that the checks in here ran at all.
    test::WhenModal<WinExchangeFormat>([&](WinExchangeFormat* w) {
        ++shown;
        EXPECT_EQ(w->LBFiles()->topLevelItemCount(), 0);
        w->PushButton4()->click();
    });
    OFI::ViewerOFI_ExportPicture(viewer);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(background->TaskCount(), 0) << "cancelled: nothing queued";
}

// Starting an export or a gallery asks the files' disk nothing on the main
// thread: the export's checks and its window's looks are a worker's, the
// gallery's destination is found taken, or not, on its task's.
TEST_F(ExportCommandsTest, StartingAnExportOrAGalleryAsksTheDiskNothingHere) {
    // Without the guard no calls would be recorded, and the check on them would pass without
    // proving anything.
    if (!test::FsGuardWatching()) GTEST_SKIP() << "a build without the main thread's file-system guard";
    const KavioFolderRef folder = MakeFolder(QStringLiteral("far"), {QStringLiteral("a.png"), QStringLiteral("b.png")});
    for (const QString& name : {QStringLiteral("a.png"), QStringLiteral("b.png")})
        WritePicture(folder->GetFolderItem().Child(name).NativePath());
    const ViewerInterfaceRef viewer = ViewerOn(KavioFolderMng::NewKavioFolderForMainView(folder->GetFolderItem()));
    Select(viewer->Folder(), {QStringLiteral("a.png"), QStringLiteral("b.png")});
    // Taken: the gallery's task finds it so and says so.
    const FolderItem site = folder->GetFolderItem().Child(QStringLiteral("site"));
    ASSERT_EQ(site.CreateAsFolder(), 0);
    // Starts at -1 so that a window that never opened can't be mistaken for one with an empty
    // list.
    int rows = -1;
    bool enabled = false;
    SaveAsDialog::ScopedRunner runner([&](const SaveAsDialog&) { return site; });
    // Only what runs inside this lambda is recorded; the folder, pictures and site were made
    // before it, so the test's own disk access doesn't count.
    const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
        test::WhenModal<WinExchangeFormat>([&](WinExchangeFormat* w) {
            rows = w->LBFiles()->topLevelItemCount();
            enabled = w->PushButton3()->isEnabled();
            w->PushButton4()->click();
        });
        OFI::ViewerOFI_ExportPicture(viewer);
        OFI::ViewerOFI_CreateHTML(viewer);
    });
    const std::string far = folder->GetFolderItem().NativePath().toStdString();
    // rfind with position 0 can match only at the start: with far as "/h/far", "/h/far/a.png"
    // gives 0 and fails, while "/h/x" gives npos and passes.
    for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(far, 0), 0u) << test::Describe({call});
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(enabled) << "the pictures' folder takes the copies";
    // The message comes from the gallery's task, so it may arrive after the command has returned.
    // The assertion stops the test here if it never does, as the next line reads the first
    // element.
    ASSERT_TRUE(test::WaitUntil([&] { return !Messages().empty(); }));
    EXPECT_EQ(Messages()[0].explanation, MC::FillMsg(MC::Msg_CreateHTML_SiteTaken(), {QStringLiteral("site")}));
}

TEST_F(ExportCommandsTest, PrintingNothingSelectedDoesNothing) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("p"), {QStringLiteral("a.png")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // With nothing selected the command must stop before the page setup, so the count stays 0.
    OFI::ViewerOFI_PrintSelection(viewer);
    EXPECT_EQ(dialogs->setups, 0);
    Select(folder, {QStringLiteral("a.png")});
    OFI::ViewerOFI_PrintSelection(viewer);
    EXPECT_EQ(dialogs->setups, 1) << "the first print asks for a page setup; cancelled: no window";
    // The setup cancelled above doesn't hold up this print: it reaches the print dialog, which is
    // counted and cancelled in turn.
    OFI::ViewerOFI_PrintKavioFolder(viewer);
    EXPECT_EQ(dialogs->prints, 1);
    OFI::RegisterHooks();
    // Runs the same command through its registered hook, which takes the print count from 1 to 2.
    EXPECT_TRUE(ViewerCommandHooks::RunCommand(ViewerCommandHooks::ViewerCommand::PrintKavioFolder, viewer));
    EXPECT_EQ(dialogs->prints, 2);
    // Hooks are static and would outlive this test, so both print hooks are cleared. The checks
    // above are EXPECTs, which don't leave the test early, so a failed one still gets here.
    ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::PrintKavioFolder, nullptr);
    ViewerCommandHooks::SetViewerHook(ViewerCommandHooks::ViewerCommand::PrintSelection, nullptr);
}

} // namespace
} // namespace kavio::commands_test
