// View commands: grid and single view, the default look, Quick Look, the
// slideshow and the hooks of the information window and the folder question.
#include "OfiFixture.h"

#include "core/archive/DictionaryServices.h"
#include "folderview/commands/quicklook/QuickLookWindow.h"
#include "support/DecodeLog.h"
#include "support/FileTreeSupport.h"
#include "support/SlowMount.h"
#include "support/StatWatch.h"
#include "support/SyslogCapture.h"
#include "support/TestSupport.h"

#include <QtWidgets/QApplication>

#include <QtTest/QTest>
#include <sys/stat.h>

namespace kavio::commands_test {
namespace {

// Calls the view commands on a viewer and checks what they leave behind: the view status, the
// folder's selection, the stored default look, the preview and the calls that reach the hooks. The
// preview is tested through its manager, which shows one preview at a time, and through a window
// built directly. An item is given on the main thread but read on a worker, so a test that needs
// the picture turns the event loop until loading ends. Tests with a stuck disk open the preview
// first, end it while the read hangs, and only then let the disk answer.
class ViewCommandsTest : public OfiFixture {};

TEST_F(ViewCommandsTest, SetViewTypeSwitchesBetweenGridAndSinglePicture) {
    struct Case {
        const char* label;
        bool singleBefore;
        // FirstIndex counts from 0, while the focused and selected items count from 1. Focus on 3
        // therefore gives FirstIndex 2 in single view, and leaving single view at FirstIndex 2
        // selects item 3.
        int64_t firstIndexBefore;
        int focused;      // 0: none
        QString request;
        // The expected return value: true only when the view really switched, not merely when the
        // request was understood.
        bool changed;
        bool singleAfter;
        int64_t firstIndexAfter;
        QList<int> selectedAfter;
    };
    // In the third row item 1 is selected beforehand and FirstIndex 2 adds item 2 + 1 = 3, which
    // gives {1, 3}. In the fourth nothing is selected, so FirstIndex 4 leaves just item 5, the
    // last of the five.
    const Case cases[] = {
        {"no focus: FirstIndex -1, nothing selected", false, 0, 0, QStringLiteral("single"), true, true, -1, {}},
        {"focus on 3", false, 0, 3, QStringLiteral("SINGLE"), true, true, 2, {3}},
        {"back to the grid selects FirstIndex + 1, keeps item 1", true, 2, 1, QStringLiteral("grid"), true, false, 2, {1, 3}},
        {"empty text means the grid", true, 4, 0, QString(), true, false, 4, {5}},
        {"the same type changes nothing", false, 0, 2, QStringLiteral("list"), false, false, 0, {2}},
        {"single while single changes nothing", true, 1, 0, QStringLiteral("single"), false, true, 1, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every row gets a folder of its own, vt0 to vt5, so no selection or status carries over
        // from the row before.
        const KavioFolderRef folder = NumberedFolder(QStringLiteral("vt%1").arg(n++), 5);
        const ViewerInterfaceRef viewer = ViewerOn(folder);
        const ViewerStatusRef status = viewer->Status()->GetStatus();
        status->SingleView = c.singleBefore;
        status->FirstIndex = c.firstIndexBefore;
        if (c.focused) folder->SetSelect(c.focused, true);

        EXPECT_EQ(OFI::ViewerOFI_SetViewType(viewer, c.request), c.changed);

        EXPECT_EQ(status->SingleView, c.singleAfter);
        EXPECT_EQ(status->FirstIndex, c.firstIndexAfter);
        EXPECT_EQ(folder->SelectionIndex(), c.selectedAfter);
    }
    // Without a controller the command reports no change instead of failing.
    EXPECT_FALSE(OFI::ViewerOFI_SetViewType(nullptr, QStringLiteral("single")));
}

TEST_F(ViewCommandsTest, TheDefaultLookIsStoredOnlyOnOK) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("look"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // Gives this viewer a look that differs from the stored default. Without a difference, the
    // comparison after the OK could not tell a stored look from an untouched one.
    viewer->Status()->GetStatus()->IconSize = 177;
    const QByteArray before = DictionaryServices::Description(FolderViewerMng::DefaultViewerStates());

    Answer(MessageButton::Cancel);
    OFI::ViewerOFI_SetViewerAsDefault(viewer);
    // Has to hold before the first message is read by index below.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].message,
              MC::FillMsg(MC::Msg_ViewerOFI_SetDefault_q(), QStringLiteral("look")));
    EXPECT_EQ(Messages()[0].kind, 1);
    EXPECT_EQ(DictionaryServices::Description(FolderViewerMng::DefaultViewerStates()), before);

    // Action is the confirming answer; the same call on the same viewer now changes the stored
    // states.
    Answer(MessageButton::Action);
    OFI::ViewerOFI_SetViewerAsDefault(viewer);
    EXPECT_NE(DictionaryServices::Description(FolderViewerMng::DefaultViewerStates()), before);

    // A folder gone from disk, once a look (the folder's change watch) saw
    // it gone: no question.
    QDir(Home() + QStringLiteral("/look")).removeRecursively();
    folder->Update();
    OFI::ViewerOFI_SetViewerAsDefault(viewer);
    // Still two: one question for the cancelled call, one for the confirmed call, none for the
    // folder that is gone.
    EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(ViewCommandsTest, QuickLookTogglesAndShowsTheFirstSelectedItem) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("ql"), {QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                                                    QStringLiteral("c.txt")});
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    Select(folder, {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});

    OFI::ViewerOFI_QuickLook(viewer);
    EXPECT_TRUE(KavioQuickLookMng::IsShown());
    // All three files are selected, and the preview takes the first of them.
    EXPECT_EQ(KavioQuickLookMng::ShownItem().Name(), QStringLiteral("a.txt"));

    OFI::ViewerOFI_QuickLook(viewer);
    EXPECT_FALSE(KavioQuickLookMng::IsShown());

    // A shown preview goes even without controller.
    OFI::ViewerOFI_QuickLook(viewer);
    // The call before this one opened the preview again, so there is something for the call
    // without a controller to close.
    OFI::ViewerOFI_QuickLook(nullptr);
    EXPECT_FALSE(KavioQuickLookMng::IsShown());

    folder->SelectNone();
    // The preview is already hidden here, so a plain toggle would open it; with nothing selected
    // there is no item to show and it stays hidden.
    OFI::ViewerOFI_QuickLook(viewer);
    EXPECT_FALSE(KavioQuickLookMng::IsShown());
}

TEST_F(ViewCommandsTest, TheSlideshowStartsOnAnExistingFolderOnly) {
    std::vector<KavioFolderRef> started;
    ViewerOFIHooks::SetSlideshowHook([&](const KavioFolderRef& f) { started.push_back(f); });
    const KavioFolderRef folder = MakeFolder(QStringLiteral("show"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);

    OFI::ViewerOFI_SlideShow(viewer);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], folder);

    test::SyslogCapture log;
    // Gone once the folder's change watch has seen it so (the command asks
    // the disk nothing).
    QDir(Home() + QStringLiteral("/show")).removeRecursively();
    folder->Update();
    // The command goes by this remembered state, so the test first makes sure that Update has
    // refreshed it.
    ASSERT_FALSE(folder->LastKnownExists());
    OFI::ViewerOFI_SlideShow(viewer);
    // The count from the first start is unchanged: the hook was not called for the missing folder.
    EXPECT_EQ(started.size(), 1u);
    EXPECT_TRUE(log.Contains(QStringLiteral("sender=ViewerOFI,msg=スライドショーを開始できませんでした。対象フォルダが不明です")));
}

TEST_F(ViewCommandsTest, InformationWindowAndFolderQuestionGoThroughTheirHooks) {
    const KavioFolderRef folder = MakeFolder(QStringLiteral("go"));
    const ViewerInterfaceRef viewer = ViewerOn(folder);
    // Without hooks: logged, nothing done.
    EXPECT_TRUE(OFI::ViewerOFI_GoFolder(viewer).IsNull());

    std::vector<bool> visible;
    ViewerOFIHooks::SetInfoWindowHook([&](bool v) { visible.push_back(v); });
    OFI::ViewerOFI_Info_Open();
    OFI::ViewerOFI_Info_Close();
    EXPECT_EQ(visible, (std::vector<bool>{true, false}));

    // Starts out non-empty, so the later check for an empty text proves that the hook ran and was
    // handed one.
    QString askedText = QStringLiteral("unset");
    FolderItem askedBase;
    QWidget* askedWindow = nullptr;
    // The hook captures this by reference, so assigning to it later changes the next reply without
    // setting a new hook.
    FolderItem answer(Home());
    ViewerOFIHooks::SetGoFolderHook([&](const QString& text, QWidget* window, const FolderItem& base) {
        askedText = text;
        askedWindow = window;
        askedBase = base;
        return answer;
    });
    EXPECT_EQ(OFI::ViewerOFI_GoFolder(viewer), answer);
    EXPECT_TRUE(askedText.isEmpty());
    EXPECT_EQ(askedWindow, viewer->ViewerWindow());
    EXPECT_EQ(askedBase, folder->GetFolderItem());
    answer = FolderItem(); // cancelled
    EXPECT_TRUE(OFI::ViewerOFI_GoFolder(viewer).IsNull());
}

// The preview window itself.
class QuickLookTest : public OfiFixture {
protected:
    // Finds the preview by its object name among the top-level windows. Visibility is checked as
    // well, because a hidden window stays in that list until it is destroyed. Returns null when
    // none is shown, so callers check before using it.
    static QWidget* ShownPreview() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("KavioQuickLook") && w->isVisible()) return w;
        return nullptr;
    }
    // Counts the matches instead of stopping at the first, so a second preview left open would be
    // noticed. In the sum, && binds tighter than ?:, so a window adds 1 only if both the name and
    // the visibility match.
    static int ShownPreviews() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == QStringLiteral("KavioQuickLook") && w->isVisible() ? 1 : 0;
        return n;
    }
    // Turns the event loop until the window's read has answered.
    static bool Loaded(const QuickLookWindow& window) {
        // Waiting with qWaitFor keeps events running, which a blocking wait would not; the
        // worker's answer has to be taken up on this thread. Gives false if loading has not ended
        // after 5 seconds.
        return QTest::qWaitFor([&window] { return !window.IsLoading(); }, 5000);
    }
};

// A disk that does not answer: the preview is up at once, loading, asks
// nothing of the disk on the main thread, and Escape closes it while the
// read still hangs; its answer, when it comes, is dropped. Ending the
// preview (as the quit does) never waits for the read.
TEST_F(QuickLookTest, OpensAtOnceLoadingAndClosesWhileTheDiskHangs) {
    MakeDir(QStringLiteral("qlh"));
    const QString picture = Home() + QStringLiteral("/qlh/big.png");
    WritePicture(picture, 400, 300);
    const QByteArray bytes = QFile::encodeName(picture);
    // The whole scenario runs once for each way of ending. The second round also leads into a
    // further Show below, so the manager has to work again after it was terminated.
    for (const char* end : {"Escape", "the quit"}) {
        SCOPED_TRACE(end);
        test::DecodeLog decodes;
        // Must be in place before Show, so that the very first access below this folder is counted
        // and held.
        test::StatWatch disk(QFile::encodeName(Home() + QStringLiteral("/qlh")), /*hold=*/true);
        KavioQuickLookMng::Show(FolderItem(picture));
        EXPECT_EQ(disk.OnMainThread(), 0) << "the main thread asked the disk";
        EXPECT_EQ(decodes.OnMainThread(bytes), 0) << "the main thread decoded the picture";
        EXPECT_TRUE(KavioQuickLookMng::IsShown());
        QWidget* shown = ShownPreview();
        ASSERT_NE(shown, nullptr);
        // The cast is unchecked: it relies on the object name belonging to QuickLookWindow alone.
        auto* window = static_cast<QuickLookWindow*>(shown);
        EXPECT_TRUE(window->IsLoading());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("big.png"));
        // Makes sure the read has really reached the disk. Closing earlier might end the preview
        // before there was any hanging read to wait for.
        ASSERT_TRUE(disk.WaitHeld()) << "the read is a worker's";
        // The loading state is drawn: the name and the state on the ground.
        const QImage shot = window->grab().toImage();
        // Counts the pixels brighter than grey 120. The dark ground alone stays below that, so
        // more than 20 of them mean that something was drawn on it.
        int light = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) light += qGray(shot.pixel(x, y)) > 120 ? 1 : 0;
        EXPECT_GT(light, 20) << "nothing drawn but the ground";

        if (QString::fromLatin1(end) == QLatin1String("Escape"))
            QTest::keyClick(window, Qt::Key_Escape);
        else
            KavioQuickLookMng::TerminateKavioQuickLookMng();
        EXPECT_FALSE(KavioQuickLookMng::IsShown());
        // The read is still held after the preview has gone, which shows that closing did not
        // depend on its end.
        EXPECT_TRUE(disk.Held()) << "closing waited for the read";
        disk.Release();
        // Turns the event loop for a while after the release, so a late answer gets its chance to
        // arrive before the previews are counted.
        QTest::qWait(200);
        EXPECT_EQ(ShownPreviews(), 0) << "a late answer came back";
    }
    // The disk answers: the picture comes from the worker.
    test::DecodeLog decodes;
    KavioQuickLookMng::Show(FolderItem(picture));
    auto* window = static_cast<QuickLookWindow*>(ShownPreview());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Loaded(*window));
    EXPECT_TRUE(window->ShowsPicture());
    // A picture of this size is shown unscaled, so the window takes exactly its 400 x 300.
    EXPECT_EQ(window->size(), QSize(400, 300));
    // One decode in all and, by the next check, none on the main thread: the worker did it, and
    // the result was not decoded again for drawing.
    EXPECT_EQ(decodes.Count(bytes), 1);
    EXPECT_EQ(decodes.OnMainThread(bytes), 0);
    KavioQuickLookMng::Hide();
}

// A real mount whose every call hangs: opening the preview, drawing it
// loading and ending it (Escape, the quit) make no call of any kind there;
// the picture comes once the disk answers.
TEST_F(QuickLookTest, AMountThatDoesNotAnswerHoldsNeitherThePreviewNorItsEnd) {
    test::SlowMount disk(test::SlowMount::Hang::All);
    // Where such a mount cannot be set up, the test is skipped with the reason instead of failing.
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    // Written through the source folder behind the mount, while the preview reads the same file
    // through the mount's own path.
    WritePicture(disk.Source() + QStringLiteral("/p.png"), 400, 300);
    const FolderItem picture(disk.FilePath(QStringLiteral("p.png")));
    for (const char* end : {"Escape", "the quit"}) {
        SCOPED_TRACE(end);
        // Set anew in each round, because the release at the end of the round lets the disk answer
        // again.
        disk.Hang();
        {
            // Lives only in this inner block, around the steps that must not wait. Returned is
            // asked last, so it covers the opening, the drawing and the end together.
            test::SlowMountWatchdog watchdog(disk, std::chrono::seconds(5));
            KavioQuickLookMng::Show(picture);
            auto* window = static_cast<QuickLookWindow*>(ShownPreview());
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->IsLoading());
            (void)window->grab();
            if (QString::fromLatin1(end) == QLatin1String("Escape"))
                QTest::keyClick(window, Qt::Key_Escape);
            else
                KavioQuickLookMng::TerminateKavioQuickLookMng();
            EXPECT_FALSE(KavioQuickLookMng::IsShown());
            EXPECT_TRUE(watchdog.Returned()) << "the main thread waited for the disk";
        }
        disk.Release();
    }
    // The disk was released at the end of the last round, so this read can finish.
    KavioQuickLookMng::Show(picture);
    auto* window = static_cast<QuickLookWindow*>(ShownPreview());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Loaded(*window));
    EXPECT_TRUE(window->ShowsPicture());
    KavioQuickLookMng::Hide();
}

TEST_F(QuickLookTest, ASecondItemReplacesTheFirstAndEscapeEndsThePreview) {
    MakeDir(QStringLiteral("qlw"), {QStringLiteral("note.txt")});
    WritePicture(Home() + QStringLiteral("/qlw/pic.png"), 60, 40);
    KavioQuickLookMng::Hide(); // before any show: nothing
    EXPECT_FALSE(KavioQuickLookMng::IsShown());

    KavioQuickLookMng::Show(FolderItem(Home() + QStringLiteral("/qlw/pic.png")));
    EXPECT_TRUE(KavioQuickLookMng::IsShown());
    // Shows the second item without waiting for the first, this time by path instead of by item.
    KavioQuickLookMng::Show(Home() + QStringLiteral("/qlw/note.txt"));
    EXPECT_EQ(KavioQuickLookMng::ShownItem().Name(), QStringLiteral("note.txt"));
    int previews = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("KavioQuickLook") && w->isVisible()) ++previews;
    // Two calls to Show still leave a single visible window.
    EXPECT_EQ(previews, 1);

    QWidget* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("KavioQuickLook") && w->isVisible()) window = w;
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(KavioQuickLookMng::IsShown());

    // A missing item closes the preview once its read finds it gone; an
    // empty path hides.
    KavioQuickLookMng::Show(FolderItem(Home() + QStringLiteral("/qlw/none.png")));
    // Show returns before the read has found out that the file is missing, so the preview may be
    // up briefly; the test waits for it to go instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([] { return !KavioQuickLookMng::IsShown(); }, 5000));
    KavioQuickLookMng::Show(Home() + QStringLiteral("/qlw/pic.png"));
    KavioQuickLookMng::Show(QString());
    EXPECT_FALSE(KavioQuickLookMng::IsShown());
    KavioQuickLookMng::Show(Home() + QStringLiteral("/qlw/pic.png"));
    KavioQuickLookMng::TerminateKavioQuickLookMng();
    EXPECT_FALSE(KavioQuickLookMng::IsShown());
}

TEST_F(QuickLookTest, APictureIsFittedAndOtherItemsShowTheirIconAndName) {
    MakeDir(QStringLiteral("qlp"), {QStringLiteral("note.txt")});
    WritePicture(Home() + QStringLiteral("/qlp/wide.png"), 4000, 1000);
    // Built directly, without the manager, so the window's own state can be checked while its item
    // changes.
    QuickLookWindow window;
    window.SetItem(FolderItem(Home() + QStringLiteral("/qlp/wide.png")));
    ASSERT_TRUE(Loaded(window));
    EXPECT_TRUE(window.ShowsPicture());
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose)) << "a preview never keeps the program running";
    EXPECT_LE(window.width(), 4000);
    const QImage shot = window.grab().toImage();
    // The red picture fills the window's width, centred on the dark ground.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(Qt::red));

    window.SetItem(FolderItem(Home() + QStringLiteral("/qlp/note.txt")));
    // Each SetItem starts a read of its own, so the wait is needed again before the state is
    // checked.
    ASSERT_TRUE(Loaded(window));
    // The same window showed a picture just before, so this also proves that the earlier picture
    // is let go.
    EXPECT_FALSE(window.ShowsPicture());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("note.txt"));
}

// A picture whose name is not UTF-8 (a lone 0xFF, a Latin-1 "é"), as another
// program left it, is shown, read by the bytes of its name.
TEST_F(QuickLookTest, APictureWhoseNameIsNotUtf8IsShown) {
    // The path is kept as bytes throughout, because the names below would not survive a conversion
    // to text and back.
    const QByteArray folder = QFile::encodeName(Home()) + "/qlb";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const test::ScopedTreeRemoval removal(folder);
    const QByteArray jpeg = test::SolidImageFile(40, 20, 0xff0000);
    // Neither name is valid UTF-8: 0xFF never occurs in it, and 0xE9 opens a three-byte sequence
    // but is followed by a plain dot. The dot also ends the hex escape in the literal.
    for (const QByteArray& name : {QByteArray("p\xff.jpg"), QByteArray("l\xe9.jpg")}) {
        // The trace shows the name in hex, since the raw bytes are not printable text.
        SCOPED_TRACE(name.toHex().toStdString());
        const FolderItem file = FolderItem::FromNativeBytes(folder + '/' + name);
        // Writes to the path the item itself reports, so the file lies exactly where the preview
        // will look for it.
        ASSERT_TRUE(test::WriteBytes(file.PathBytes(), jpeg));
        QuickLookWindow window;
        window.SetItem(file);
        ASSERT_TRUE(Loaded(window));
        EXPECT_TRUE(window.ShowsPicture());
    }
}

} // namespace
} // namespace kavio::commands_test
