// Real controllers on real folder windows (WinTabFolderView) over a temporary
// home: the window's loader ticks only by hand, its main panel can be
// replaced by a grid of fixed counts, and the view-type command, the
// copy-and-move service and the picture viewers are recording fakes.
#pragma once

#include "folderview/commands/ControllerFixture.h"
#include "folderview/panels/KavioPanelBaseIF.h"
#include "folderview/window/WinTabFolderView.h"
#include "folderview/window/WindowFixture.h"
#include "support/FakeCopyMove.h"
#include "support/SyslogCapture.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/ViewerCommandHooks.h"

#include <QtCore/QStringList>
#include <memory>

namespace kavio::window_test {

// A grid of fixed counts.
class FixedGrid : public KavioPanelBaseIF {
public:
    // Read at each call, so a test may change it at any time, even to 0. With 5 rows the default
    // makes a page of 20.
    int64_t columns = 4;
    int64_t rows = 5;
    void ChangeSize(int64_t) override {}
    void ClosePanel() override {}
    // The grid knows no items and no folder. Only its counts and image size carry information, so
    // a test must take the items from the folder itself.
    int64_t Count() override { return 0; }
    KavioFolderRef CrFolder() override { return nullptr; }
    int64_t GetImgSize() override { return 100; }
    int64_t GetXCount() override { return columns; }
    int64_t GetYCount() override { return rows; }
    bool PostKeyEvent(const QString&) override { return false; }
    void Redraw() override {}
    void SetFolder(const KavioFolderRef&) override {}
    Coordinates::sRange ViewRange() override { return {}; }
    ViewerRef ViewerSelfInterface() override { return nullptr; }
    void SetViewerSelfInterface(const ViewerRef&) override {}
    int64_t FirstNum() override { return 0; }
    void SetFirstNum(int64_t) override {}
    // There is no widget behind this panel, so it suits handlers that only ask for counts, not
    // tests of layout or focus.
    QWidget* ViewObject() override { return nullptr; }
    Picture GetPreview() override { return nullptr; }
};

// A real folder window whose main panel can be swapped for the fixed grid while it runs;
// everything else is inherited.
class TestWinTab : public WinTabFolderView {
public:
    FixedGrid grid;
    bool fixedGrid = false;

    // Looks at the switch on every call, so a test can open a folder with the real panels and turn
    // the grid on later. The grid is a member, so the pointer is good only while the window lives.
    // With the switch on, status is ignored.
    KavioPanelBaseIF* GetMainPanel(const ViewerStatusRef& status = nullptr) override {
        return fixedGrid ? &grid : WinTabFolderView::GetMainPanel(status);
    }

protected:
    std::unique_ptr<TickTimer> NewTickTimer() override { return std::make_unique<ManualTickTimer>(); }
};

// Records the pictures handed to the picture viewers.
class RecordingPictures : public PictureViewerRegistryIF {
public:
    // Native paths in the order they were handed over. Nothing clears the list, so counts add up
    // over a test.
    QStringList opened;
    // Reports no open viewer, no status table and no activation, so a picture cannot end up in an
    // existing viewer and has to come through OpenBackground.
    int64_t CountViewer() override { return 0; }
    ItemStatusTableRef StatusTableAt(int64_t) override { return nullptr; }
    bool ActivateViewerForStatus(const ItemStatusRef&) override { return false; }
    void OpenBackground(const QList<KavioFileRef>& pictures) override {
        for (const KavioFileRef& file : pictures) opened << file->LastKnownItem().NativePath();
    }
};

class WinTabFixture : public commands_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        ViewerWindowFactory::SetMaker([this]() -> ViewerBaseWindowIF* {
            auto* window = new TestWinTab();
            // A QPointer does not own the window and turns null once the window is deleted.
            made.push_back(window);
            return window;
        });
        // Stands in for the view-type command: it notes the type, sets SingleView and claims
        // success. It does not redraw, so a test that needs the panels switched must call Redraw
        // itself.
        ViewerCommandHooks::SetSetViewTypeHook([this](const ViewerRef& viewer, const QString& type) {
            viewTypes << type;
            viewer->Status()->GetStatus()->SingleView = type == QLatin1String("single");
            return true;
        });
        CopyMoveServices::SetService(copyMove);
        // Reads ctrl when asked, so a test can change the flag between two actions.
        CopyMoveServices::SetCopyModifierProbe([this] { return ctrl; });
        PictureViewerAccess::SetRegistry(pictures);
    }
    void TearDown() override {
        // The hook and the probe capture this and are held outside the fixture, so they are taken
        // away while it still exists, before the base class tears down its own part.
        PictureViewerAccess::SetRegistry(nullptr);
        CopyMoveServices::SetService(nullptr);
        CopyMoveServices::SetCopyModifierProbe(nullptr);
        ViewerCommandHooks::SetSetViewTypeHook(nullptr);
        ControllerFixture::TearDown();
    }

    // Null if the viewer's window is of another class.
    static TestWinTab* Win(const ViewerInterfaceRef& viewer) {
        return dynamic_cast<TestWinTab*>(viewer->ViewerWindow());
    }
    // A controller on a window, showing the folder.
    ViewerInterfaceRef ViewerOn(const KavioFolderRef& folder) {
        ViewerInterfaceRef viewer = NewViewer();
        // A null folder leaves the viewer with nothing opened. The result of Open is not checked
        // here, so tests compare the path where it matters.
        if (folder) viewer->Open(folder);
        return viewer;
    }
    // Gives the live entry, not a copy: what a test writes through it is what the window's
    // handlers read next.
    static ViewerStatusRef Current(const ViewerInterfaceRef& viewer) { return viewer->Status()->GetStatus(); }

    std::vector<QPointer<TestWinTab>> made;
    QStringList viewTypes;
    std::shared_ptr<test::FakeCopyMove> copyMove = std::make_shared<test::FakeCopyMove>();
    std::shared_ptr<RecordingPictures> pictures = std::make_shared<RecordingPictures>();
    bool ctrl = false;
};

} // namespace kavio::window_test
