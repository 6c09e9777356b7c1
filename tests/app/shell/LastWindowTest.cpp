// The last window, in the program's own application object where the quit
// rule runs: File > Close on the last folder window quits and saves that
// window first; the only tab torn off the only window opens its new window
// and the program runs on; tool and progress windows do not keep a program
// without folder or picture windows running; Window > Show All shows hidden
// windows too, never closed ones.
#include "ShellFixture.h"

#include "folderview/tabs/MivoTabBar.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "viewers/FolderViewerMng.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

namespace kavio {
namespace {

class LastWindowTest : public test::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppPref::InitAppPref();
        folder = home.Root() + QStringLiteral("/pictures");
        QDir().mkpath(folder);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(folder + QStringLiteral("/a.png"));
        App()->PrIsInited = true;
        // What the folder windows' save would find.
        Record(QStringLiteral("SaveFolderViewerMng"), [this] {
            savedFolders.clear();
            for (int64_t i = 0; i < FolderViewerMng::ViewerMng_CountViewer(); ++i)
                if (const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i))
                    savedFolders << viewer->Folder()->GetFolderItem().NativePath();
        });
    }
    void TearDown() override {
        for (int64_t i = FolderViewerMng::ViewerMng_CountViewer() - 1; i >= 0; --i)
            if (const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i)) viewer->Close();
        FolderViewerMng::ResetForTesting();
        AppManagers::SetPictureWindowFile(nullptr);
        ShellTest::TearDown();
    }
    ViewerBaseWindow* Open(const QString& path) {
        const ViewerRef viewer = FolderViewerMng::OpenNewFolderViewer(FolderItem(path));
        if (!viewer) return nullptr;
        viewer->Show();
        auto* window = qobject_cast<ViewerBaseWindow*>(viewer->ViewerWindow());
        test::WaitUntil([window] { return window && window->isVisible(); });
        return window;
    }
    static void Settle() { test::WaitUntil([] { return false; }, 50); }

    QString folder;
    QStringList savedFolders;
};

TEST_F(LastWindowTest, FileCloseOnTheLastFolderWindowSavesItBeforeQuitting) {
    ViewerBaseWindow* first = Open(folder);
    ViewerBaseWindow* second = Open(home.Root());
    ASSERT_TRUE(first && second);

    // Not the last one: it closes, nothing quits.
    second->_FileClose_Action();
    Settle();
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);

    // The last one: the quit saves it while it still counts.
    first->_FileClose_Action();
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(savedFolders, QStringList{folder});
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);
}

TEST_F(LastWindowTest, TheOnlyTabTornOffTheOnlyWindowLivesOnInItsNewWindow) {
    ViewerBaseWindow* window = Open(folder);
    ASSERT_TRUE(window);
    auto* bar = window->findChild<MivoTabBar*>();
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->TabCount(), 1);

    bar->TabTearoff(0, nullptr, 0);
    Settle();

    EXPECT_TRUE(exitCodes.isEmpty()) << "the program quit";
    ASSERT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 1);
    const ViewerRef moved = FolderViewerMng::ViewerMng_GetViewerAtIndex(0);
    EXPECT_NE(moved->ViewerWindow(), window);
    EXPECT_EQ(moved->Folder()->GetFolderItem().NativePath(), folder);
}

TEST_F(LastWindowTest, OnlyFolderAndPictureWindowsKeepTheProgramRunning) {
    ViewerBaseWindow* window = Open(folder);
    ASSERT_TRUE(window);
    QWidget tool(nullptr, Qt::Tool);
    QWidget progress;  // a plain window, as the progress window is
    QWidget picture;
    for (QWidget* w : {&tool, &progress, &picture}) w->show();
    AppManagers::SetPictureWindowFile([&picture](QWidget* w, FolderItem&) { return w == &picture; });
    Settle();

    // A picture window is still open: the folder window just closes.
    window->close();
    Settle();
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_EQ(FolderViewerMng::ViewerMng_CountViewer(), 0);

    // The last picture window: the tool and progress windows do not count.
    picture.close();
    EXPECT_EQ(exitCodes, QList<int>{0});
}

TEST_F(LastWindowTest, ShowAllShowsHiddenWindowsButNotClosedOnes) {
    QWidget back, hidden, closed, front;
    for (QWidget* w : {&back, &hidden, &closed, &front}) {
        w->show();
        WindowList::BringToFront(w);
    }
    // The window system's activations of the four arrive late here.
    Settle();
    hidden.hide();
    closed.close();
    Settle();
    EXPECT_FALSE(WindowList::FrontToBack().contains(&hidden));
    EXPECT_TRUE(WindowList::Open().contains(&hidden));
    EXPECT_FALSE(WindowList::Open().contains(&closed));

    App()->_WindowShowAll_Action();

    EXPECT_TRUE(hidden.isVisible());
    EXPECT_FALSE(closed.isVisible());
    // The stacking order as it was.
    const QList<QWidget*> order = WindowList::FrontToBack();
    EXPECT_LT(order.indexOf(&front), order.indexOf(&hidden));
    EXPECT_LT(order.indexOf(&hidden), order.indexOf(&back));
}

} // namespace
} // namespace kavio
