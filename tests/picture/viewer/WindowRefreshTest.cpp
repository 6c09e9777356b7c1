// The picture window applying its status: the switch events' order, the
// geometry (placing, no write-back while applying, a resize sizing the next
// window), and the refresh of the tab bar, the view, the scroll bars and the
// zoom slider.
#include "ViewerFixture.h"

#include "folderview/panels/single/MivoImgViewEdit.h"
#include "messages/MC.h"
#include "picture/viewer/AdjustableSlider.h"
#include "picture/viewer/PictureViewerTabBar.h"
#include "support/MainThreadFsCalls.h"
#include "support/ScopedScreens.h"
#include "widgets/windows/EventProvideWindow.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QLabel>

namespace kavio::viewer_test {
namespace {

// Records the switch events and the refresh, in order.
class SwitchRecordingWindow : public WinPictureViewer {
public:
    // Filled in call order by the overrides below. A test clears it just before the step it
    // checks, so that what opening the window recorded does not count.
    QStringList events;

protected:
    // Records before calling the base, so whatever the base handler raises in turn is listed after
    // this entry. The name is that of the status left, not of the one switched to.
    void Event_CurrentStatusSwitched(const PictureViewerStatusRef& old) override {
        events << QStringLiteral("status:") + old->GetDisplayName();
        WinPictureViewer::Event_CurrentStatusSwitched(old);
    }
    // A stack has no name of its own here, so the entry carries that of its current status. On a
    // tab switch this is the same name as in the "status:" entry.
    void Event_CurrentStackSwitched(const ItemStatusStackRef& old) override {
        events << QStringLiteral("stack:") + old->CrStatus()->GetDisplayName();
        WinPictureViewer::Event_CurrentStackSwitched(old);
    }
    void Event_ViewerStatusChanged(const PictureWindowStatusRef& status) override {
        events << QStringLiteral("refresh");
        WinPictureViewer::Event_ViewerStatusChanged(status);
    }
};

// Counts the control events a refresh raises.
struct ControlEvents {
    int count = 0;
    // The lambda holds `this`, so a counter must stay at one address once connected: no copying,
    // no moving. It takes no arguments, which lets one functor serve signals of different
    // signatures.
    explicit ControlEvents(WinPictureViewer* w) {
        auto bump = [this] { ++count; };
        QObject::connect(w->MView(), &MivoImgView::SelChanged, bump);
        QObject::connect(w->MView(), &MivoImgView::ScaleChanged, bump);
        QObject::connect(w->MView(), &MivoImgView::ScrollChanged, bump);
        QObject::connect(w->SBX(), &QScrollBar::valueChanged, bump);
        QObject::connect(w->SBY(), &QScrollBar::valueChanged, bump);
        QObject::connect(w->MScale(), &QSlider::valueChanged, bump);
        QObject::connect(w->MTab(), &MivoTabBar::TabAdded, bump);
        QObject::connect(w->MTab(), &MivoTabBar::TabRemoved, bump);
        QObject::connect(w->MTab(), &MivoTabBar::TabChanged, bump);
    }
};

class WindowRefreshTest : public ViewerFixture {
protected:
    // Waits for the reading to end before returning, so a test starts from a window that has its
    // picture and not from one still loading.
    VifRef Open(const KavioFileRef& file) {
        VifRef vif = PictureViewerInterface::New(file);
        UntilRead(vif);
        return vif;
    }
    // The index is a tab's present position, so it names another tab once an earlier one is
    // removed. The cast gives null for a status that is no PictureViewerStatus.
    static PictureViewerStatusRef Tab(const VifRef& vif, int i) {
        return std::dynamic_pointer_cast<PictureViewerStatus>(vif->Status()->StatusTable()->GetAt(i)->CrStatus());
    }
};

TEST_F(WindowRefreshTest, SwitchingTabsRaisesStatusThenStackBeforeTheRefresh) {
    // Must come before Open, which makes the window: the static_cast below is valid only for a
    // window from this maker.
    PictureViewerInterface::SetWindowMaker([] { return new SwitchRecordingWindow(); });
    const VifRef vif = Open(PictureFile(QStringLiteral("a.png"), 20, 20, Qt::red));
    vif->OpenTab(PictureFile(QStringLiteral("b.png"), 20, 20, Qt::blue));
    UntilRead(vif);
    auto* w = static_cast<SwitchRecordingWindow*>(vif->View());
    w->events.clear();

    vif->Status()->StatusTable()->ChangeStack(0);
    vif->Redraw();
    // The tab opened last, b.png, was the current one, and index 0 is a.png. Both switch events
    // therefore name b.png, the tab left.
    EXPECT_EQ(w->events, (QStringList{"status:b.png", "stack:b.png", "refresh"}));

    // A new status in the same tab: only the status switch.
    w->events.clear();
    // The stack stays the same and only its current status is replaced, so no "stack:" entry may
    // appear. The status left is now a.png, reached by the switch above.
    vif->Status()->StatusTable()->CrStack()->NewStatus();
    vif->Redraw();
    EXPECT_EQ(w->events, (QStringList{"status:a.png", "refresh"}));
}

TEST_F(WindowRefreshTest, TheStatusPlacesTheWindowZeroIsAPositionAndAResizeSizesTheNextWindow) {
    const VifRef vif = Open(PictureFile(QStringLiteral("a.png"), 20, 20, Qt::red));
    WinPictureViewer* w = Window(vif);
    EXPECT_EQ(w->windowTitle(), MC::Kavio() + QStringLiteral(" a.png"));

    const PictureWindowStatusRef status = vif->Status();
    // Moves the window off the corner first. Had it already stood there, the checks for position 0
    // below would pass even if 0 were taken as unset.
    w->move(200, 150);
    Settle();
    status->ContainerLeft = 0;
    status->ContainerTop = 0;
    status->SetContainerWidth(700);
    status->SetContainerHeight(520);
    vif->Redraw();
    Settle();
    // 0 is the screen's edge, not unset (the platform may keep a frame's
    // width from it).
    EXPECT_LT(w->geometry().left(), 20);
    EXPECT_LT(w->geometry().top(), 20);
    // The stored size is that of the contents, without the menu bar. This is why the resize
    // further down adds MenuBarHeight() to 480 and still expects 480 to be stored.
    EXPECT_EQ(w->Contents()->size(), QSize(700, 520));
    EXPECT_EQ(status->ContainerWidth(), 700) << "applying wrote nothing else back";

    // The user resizes: stored, and the size of the next new window.
    w->resize(640, 480 + w->MenuBarHeight());
    Settle();
    // The new size is checked only after this call, which ends the resize: 640 x 480 must then be
    // both in this window's status and in the default for new ones.
    w->FinishResize();
    EXPECT_EQ(status->ContainerWidth(), 640);
    EXPECT_EQ(status->ContainerHeight(), 480);
    // A status built from nothing starts with the default size, so it stands for the next new
    // window without one being opened.
    EXPECT_EQ(PictureWindowStatus().ContainerWidth(), 640);
    EXPECT_EQ(PictureWindowStatus().ContainerHeight(), 480);

    // An unset position leaves the window where it is.
    const QPoint before = w->geometry().topLeft();
    // -1 is the unset value for either coordinate. A refresh that took it as a position would move
    // the window to the edge, away from the point remembered above.
    status->ContainerLeft = -1;
    status->ContainerTop = -1;
    vif->Redraw();
    EXPECT_EQ(w->geometry().topLeft(), before);
}

// A new window has the size the last one had, which may have been on a
// larger screen: on the 800 x 600 screen it shows on it comes wholly on the
// screen, made smaller, and the next window takes that size.
TEST_F(WindowRefreshTest, ANewWindowOfALargerScreensSizeIsMadeSmallerOnASmallScreen) {
    // The defaults stand for a last window on a larger screen. 1400 x 1000 exceeds 800 x 600 both
    // ways, so width and height must each be reduced.
    PictureViewerSettings::SetDefaultWindowWidth(1400);
    PictureViewerSettings::SetDefaultWindowHeight(1000);
    // Has to exist before the window opens and stay in scope to the end, as the window is placed
    // by the screens known at that time.
    const test::ScopedScreens small({Screens::Screen{{0, 0, 800, 600}, {0, 0, 800, 600}}});
    const VifRef vif = Open(PictureFile(QStringLiteral("a.png"), 20, 20, Qt::red));
    WinPictureViewer* w = Window(vif);
    ASSERT_TRUE(test::WaitUntil([w] { return w->isVisible(); }));
    Settle();
    const QRect placed = w->geometry();
    // The rectangle must lie wholly inside, which checks the position as well as the size: a
    // window small enough but hanging over an edge fails.
    EXPECT_TRUE(QRect(0, 0, 800, 600).contains(placed))
        << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
    // Without the reduced size being stored here, the next window would start from 1400 x 1000
    // again.
    w->FinishResize();
    EXPECT_LE(PictureWindowStatus().ContainerWidth(), 800);
    EXPECT_LE(PictureWindowStatus().ContainerHeight(), 600);
}

TEST_F(WindowRefreshTest, AnUnchangedStatusRaisesNoControlEvent) {
    const VifRef vif = Open(PictureFile(QStringLiteral("big.png"), 1600, 1200, Qt::green));
    vif->OpenTab(PictureFile(QStringLiteral("b.png"), 30, 30, Qt::blue));
    UntilRead(vif);
    vif->Status()->StatusTable()->ChangeStack(0);
    // Zoom, scroll position and selection all get values other than the defaults. A refresh that
    // reset one of them and then set it again would raise events even though the end result is the
    // same.
    Tab(vif, 0)->Scale = 1.0;
    Tab(vif, 0)->ScrollPosition = {40, 30};
    Tab(vif, 0)->Selection = {10, 10, 50, 40};
    vif->Redraw();
    // Connected only after the first Redraw, which applies the new values and may rightly raise
    // events. From here on the status is unchanged, so both forms of Redraw must stay silent.
    ControlEvents events(Window(vif));
    vif->Redraw();
    vif->Redraw(true);
    EXPECT_EQ(events.count, 0);
}

TEST_F(WindowRefreshTest, TabsAreTrimmedAtTheEndAndShowTheRemainingStacksInOrder) {
    const VifRef vif = Open(PictureFile(QStringLiteral("a.png"), 10, 10, Qt::red));
    for (const char* name : {"b.png", "c.png", "d.png"}) vif->OpenTab(PictureFile(QString::fromLatin1(name), 10, 10, Qt::red));
    UntilRead(vif);
    WinPictureViewer* w = Window(vif);
    ASSERT_EQ(w->MTab()->TabCount(), 4);

    const ItemStatusTableRef table = vif->Status()->StatusTable();
    // After the first removal b.png moves to index 0, so the two calls remove a.png and b.png. The
    // bar goes from four tabs to two, and the remaining two must be retitled c.png and d.png.
    table->RemoveStack(0);
    table->RemoveStack(0);
    vif->Redraw();
    ASSERT_EQ(w->MTab()->TabCount(), 2);
    EXPECT_EQ(w->MTab()->GetTabArr()[0]->Title, QStringLiteral("c.png"));
    EXPECT_EQ(w->MTab()->GetTabArr()[1]->Title, QStringLiteral("d.png"));
    // Compares the pointers, not the pixels. Since a thumbnail is drawn into in place, a bar
    // holding the same object has the new pixels without being given another icon.
    EXPECT_EQ(w->MTab()->GetTabArr()[0]->Icon, Tab(vif, 0)->GetThumbnail()) << "the thumbnail object itself";
    // Which stack becomes current after a removal is left to the table; the bar only has to agree
    // with it.
    EXPECT_EQ(w->MTab()->CrIndex(), table->CrIndex());
}

TEST_F(WindowRefreshTest, AZoomNotSetYetFitsThePictureAtMost100PercentAndIsStored) {
    const VifRef big = Open(PictureFile(QStringLiteral("wide.png"), 2400, 300, Qt::red));
    MivoImgViewEdit* view = Window(big)->MView();
    // The smaller ratio decides, so that the whole picture fits. In a view of 600 x 400, for
    // example, the width gives 0.25 and the height 1.33, and the zoom is 0.25.
    const double fit = std::min(double(view->width()) / 2400, double(view->height()) / 300);
    // The zoom found must reach the tab's status as well as the view, or the next refresh would
    // again start from a zoom not set.
    EXPECT_NEAR(Tab(big, 0)->Scale, fit, 1e-9);
    EXPECT_NEAR(view->ResizeScale(), fit, 1e-9);

    const VifRef small = Open(PictureFile(QStringLiteral("small.png"), 40, 30, Qt::red));
    // For 40 x 30 both ratios lie above 1 in a window of usual size, so the limit of 1.0 applies.
    EXPECT_EQ(Tab(small, 0)->Scale, 1.0) << "never enlarged";
}

TEST_F(WindowRefreshTest, TheInfoLineTellsTheMessageTheSelectionOrThePictureSizeAndZoom) {
    const VifRef vif = Open(PictureFile(QStringLiteral("q.png"), 64, 48, Qt::red));
    WinPictureViewer* w = Window(vif);
    // A tab never shown.
    const auto tab = std::make_shared<PictureViewerStatus>();
    tab->File = PictureFile(QStringLiteral("p.png"), 640, 480, Qt::red);
    struct Row {
        const char* label;
        QString info;
        Coordinates::sRect selection;
        double scale;
        QString expected;
    };
    // The rows follow the precedence. The first also has a selection and a zoom, yet only the
    // message shows; the second has a zoom, yet the selection wins. A selection of width 0 counts
    // as none, and a zoom of 0.0 drops the "@" part.
    const Row rows[] = {
        {"the tab's message", QStringLiteral("note"), {0, 0, 120, 80}, 0.5, QStringLiteral("note")},
        {"a selection", QString(), {0, 0, 120, 80}, 0.5, MC::mSelect() + QStringLiteral(":120*80")},
        {"a selection without width", QString(), {0, 0, 0, 80}, 0.5, QStringLiteral("640*480@50%")},
        {"zoom not set", QString(), {}, 0.0, QStringLiteral("640*480")},
    };
    // The size is learnt from the file's header on a worker, not here.
    EXPECT_EQ(w->MakeStatusInfoText(tab), QString());
    // The rows need the size to be known: until the header is read the text is empty, and the last
    // two rows would fail.
    ASSERT_TRUE(test::WaitUntil([&] { return tab->HeaderSize() == QSize(640, 480); }));
    for (const Row& r : rows) {
        tab->InfoText = r.info;
        tab->Selection = r.selection;
        tab->Scale = r.scale;
        EXPECT_EQ(w->MakeStatusInfoText(tab), r.expected) << r.label;
    }
    EXPECT_FALSE(tab->Img()) << "the size came from the file's header: the picture was not read";
    EXPECT_EQ(w->MakeStatusInfoText(nullptr), QString());
    // The header of a file whose name is no UTF-8 is read as well.
    const FolderItem plain = tab->File->GetFolderItem();
    // In UTF-8 the byte 0xE9 opens a sequence of three bytes, but a dot follows, so the name
    // cannot be decoded. The raw bytes are passed on instead of a QString, which could not hold
    // them unchanged.
    const FolderItem odd = plain.Parent().ChildBytes("p\xe9.png");
    ASSERT_EQ(plain.Rename(odd.NameBytes()), 0);
    tab->File = KavioFile::New(odd);
    // The last row left no message, no selection and a zoom of 0.0, so the bare size is expected.
    // It has to be waited for, as the new file's header is read on a worker too.
    EXPECT_TRUE(test::WaitUntil([&] { return w->MakeStatusInfoText(tab) == QStringLiteral("640*480"); }));
}

TEST_F(WindowRefreshTest, TheLineStepIsAboutFiveViewPixels) {
    const VifRef vif = Open(PictureFile(QStringLiteral("p.png"), 3000, 3000, Qt::red));
    WinPictureViewer* w = Window(vif);
    // The step counts picture pixels: 5 divided by the zoom, rounded to a whole number. 5 / 0.5
    // gives 10, 5 / 2 = 2.5 gives 3, and 5 / 10 = 0.5 gives 1, so the step does not fall to 0
    // here.
    const std::pair<double, int> rows[] = {{1.0, 5}, {0.5, 10}, {2.0, 3}, {10.0, 1}};
    for (const auto& [scale, step] : rows) {
        Tab(vif, 0)->Scale = scale;
        vif->Redraw();
        EXPECT_EQ(w->SBX()->singleStep(), step) << scale;
        EXPECT_EQ(w->SBY()->singleStep(), step) << scale;
    }
}

TEST_F(WindowRefreshTest, TheTabLeftGetsTheViewDrawnIntoItsThumbnailBeforeThePictureIsReleased) {
    const VifRef vif = Open(PictureFile(QStringLiteral("red.png"), 100, 100, Qt::red));
    vif->OpenTab(PictureFile(QStringLiteral("blue.png"), 100, 100, Qt::blue));
    UntilRead(vif);
    const PictureViewerStatusRef red = Tab(vif, 0), blue = Tab(vif, 1);
    vif->Status()->StatusTable()->ChangeStack(0);
    vif->Redraw();
    UntilRead(vif); // red's picture, released when blue was opened, comes back from the worker
    // Red's picture must be back in memory before the tab is left again. Otherwise the view would
    // have nothing to draw into the thumbnail and the test would prove nothing.
    ASSERT_TRUE(red->Img() && red->Img()->Picture(false));
    const Picture thumbnail = red->GetThumbnail();
    // Wipes what earlier switches drew. Red in the middle can then come only from the switch that
    // follows.
    thumbnail->Image().fill(Qt::white);

    vif->Status()->StatusTable()->ChangeStack(1);
    vif->Redraw();
    const QImage& t = thumbnail->Image();
    // The thumbnail must be drawn before the view takes blue and before red's picture is released;
    // in the wrong order the middle would be blue or still white.
    EXPECT_EQ(QColor(t.pixel(t.width() / 2, t.height() / 2)), QColor(Qt::red)) << "drawn while the view showed red";
    EXPECT_EQ(red->GetThumbnail(), thumbnail) << "drawn into, not replaced";
    UntilRead(vif); // blue's, released when red was switched back to
    EXPECT_EQ(Window(vif)->MView()->Image(), blue->Img()->Picture(false));
    EXPECT_EQ(Window(vif)->LbScale()->text(), QStringLiteral("100%"));
}

// A tab switched back to, its picture released when it was left, gets it
// back from the loading worker: the window says "Loading..." meanwhile and
// asks the file's disk nothing. A file changed since the release is refused
// there, once: the tab shows nothing, and later refreshes read nothing again.
TEST_F(WindowRefreshTest, ATabSwitchedBackToGetsItsPictureBackFromTheWorker) {
    struct Case {
        const char* label;
        bool changedMeanwhile;
    };
    // Both cases run the same steps up to the release. They differ in whether the file is replaced
    // before the tab is switched back to.
    for (const Case c : {Case{"the file as it was", false}, Case{"the file replaced meanwhile", true}}) {
        SCOPED_TRACE(c.label);
        const KavioFileRef red = PictureFile(QStringLiteral("red.png"), 100, 100, Qt::red);
        const VifRef vif = Open(red);
        vif->OpenTab(PictureFile(QStringLiteral("blue.png"), 100, 100, Qt::blue));
        UntilRead(vif);
        const PictureViewerStatusRef tab = Tab(vif, 0);
        ASSERT_FALSE(tab->Img()->PictureInMemory()) << "released when it was left";
        if (c.changedMeanwhile) {
            // The new file differs in size and colour, so showing it by mistake could not be taken
            // for the red picture.
            ASSERT_TRUE(test::Filled(60, 40, Qt::green).save(red->GetFolderItem().NativePath(), "PNG"));
        }

        // The canonical path has its symbolic links resolved, so a temporary directory reached
        // through a link is compared by its real path.
        const std::string root = QFileInfo(dir.path()).canonicalFilePath().toStdString();
        const std::vector<test::FsCall> calls = test::MainThreadFsCalls([&] {
            vif->Status()->StatusTable()->ChangeStack(0);
            vif->Redraw();
        });
        // rfind with position 0 looks at the start of the string only: it returns 0 when the path
        // begins with the root, and npos otherwise. A result of 0 would mean the main thread
        // touched the test's directory.
        for (const test::FsCall& call : calls) EXPECT_NE(call.path.rfind(root, 0), 0u) << test::Describe({call});
        // Checked before any further waiting, while the worker's result cannot yet have been
        // applied. The view must be empty at this point, not still showing blue.
        EXPECT_TRUE(tab->IsReading());
        EXPECT_EQ(Window(vif)->Notice(), MC::Loading_r());
        EXPECT_FALSE(Window(vif)->MView()->Image());

        UntilRead(vif);
        const Picture shown = Window(vif)->MView()->Image();
        if (c.changedMeanwhile) {
            EXPECT_FALSE(shown) << "another picture never passes for the one left";
            // A lost picture leaves the tab in the same state as one not yet read, an empty view.
            // The refresh must tell them apart, or each Redraw would start another read.
            vif->Redraw();
            EXPECT_FALSE(tab->IsReading()) << "a step lost is not read again at every refresh";
        } else {
            ASSERT_TRUE(shown);
            // View and tab share one picture object, so the picture is held in memory once.
            EXPECT_EQ(shown, tab->Img()->Picture(false));
            EXPECT_EQ(shown->Image().pixelColor(50, 50), QColor(Qt::red));
            EXPECT_TRUE(Window(vif)->Notice().isEmpty());
            // Left and come back to again: released and brought back again.
            vif->Status()->StatusTable()->ChangeStack(1);
            vif->Redraw();
            UntilRead(vif);
            vif->Status()->StatusTable()->ChangeStack(0);
            vif->Redraw();
            UntilRead(vif);
            ASSERT_TRUE(Window(vif)->MView()->Image()) << "shown again";
            EXPECT_EQ(Window(vif)->MView()->Image()->Image().pixelColor(50, 50), QColor(Qt::red));
        }
        // Closes the window before the next case opens files of the same names.
        vif->Close(false);
        Settle();
    }
}

// Whether a pixel of the colour shows inside the rectangle.
bool Shows(const QImage& image, const QRect& r, const QColor& colour) {
    for (int y = std::max(r.top(), 0); y <= std::min(r.bottom(), image.height() - 1); ++y)
        for (int x = std::max(r.left(), 0); x <= std::min(r.right(), image.width() - 1); ++x)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}

TEST_F(WindowRefreshTest, APictureTooLargeToShowSaysSoInTheViewAndAThinOneStaysInSight) {
    // Read in the background, as its header declares 65000 x 65000.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    ASSERT_TRUE(test::WriteAll(huge, test::CraftedPng(65000, 65000)));
    const VifRef vif = Open(KavioFile::New(FolderItem(huge)));
    WinPictureViewer* w = Window(vif);
    // Both conditions are needed: the notice is also filled while reading, with the loading text,
    // so a notice alone would end the wait too early.
    ASSERT_TRUE(test::WaitUntil([&] {
        Settle();
        return !Tab(vif, 0)->IsReading() && !w->Notice().isEmpty();
    }, 20000));
    EXPECT_EQ(w->Notice(), QStringLiteral("“huge.png” cannot be shown: too large to be shown (65000 × 65000)."));
    // Only the start is compared, as the zoom may follow the size.
    EXPECT_TRUE(w->MakeStatusInfoText(Tab(vif, 0)).startsWith(QStringLiteral("65000*65000"))) << "the header's size";
    MivoImgViewEdit* view = w->MView();
    EXPECT_FALSE(view->Image());
    const QImage shot = view->grab().toImage();
    // A band 40 pixels high around the middle, across the whole width: for a view 400 high it
    // covers rows 180 to 219, where the words are expected.
    const QRect middle(0, view->height() / 2 - 20, view->width(), 40);
    EXPECT_TRUE(Shows(shot, middle, Qt::white)) << "the words, in white over the grey";

    // One pixel wide: a column of it at the zoom that fits, and nothing said.
    const VifRef thin = Open(PictureFile(QStringLiteral("thin.png"), 1, 5000, Qt::red));
    WinPictureViewer* t = Window(thin);
    // The height decides the zoom: a view less than 1000 pixels high gives less than 1000 / 5000 =
    // 0.2. The picture's single column is then under a fifth of a view pixel wide and must still
    // be painted.
    EXPECT_LT(Tab(thin, 0)->Scale, 0.2);
    EXPECT_TRUE(t->Notice().isEmpty());
    EXPECT_TRUE(Shows(t->MView()->grab().toImage(), t->MView()->rect(), Qt::red));
}

TEST_F(WindowRefreshTest, TheToolBarAndTheTabBarFollowTheSettings) {
    // With a single tab open, this setting would otherwise hide the tab bar and the first check
    // would fail.
    PictureViewerSettings::SetShouldHidePanelWhenTabCountIs1(false);
    PictureViewerSettings::SetShouldUseTab(true);
    PictureViewerSettings::SetShouldUseToolbar(true);
    const VifRef vif = Open(PictureFile(QStringLiteral("a.png"), 10, 10, Qt::red));
    WinPictureViewer* w = Window(vif);
    EXPECT_TRUE(w->MTab()->isVisible());
    EXPECT_EQ(w->MView()->y(), w->MTab()->y() + w->MTab()->height());

    PictureViewerSettings::SetShouldUseToolbar(false);
    PictureViewerSettings::SetShouldUseTab(false);
    // The settings were changed with the window open; the refresh has to pick them up. With both
    // bars gone the view moves up to y = 0.
    vif->Redraw();
    EXPECT_FALSE(w->MToolBar()->isVisible());
    EXPECT_FALSE(w->MTab()->isVisible());
    EXPECT_EQ(w->MView()->y(), 0);
}

} // namespace
} // namespace kavio::viewer_test
