// Real folder windows (WinTabFolderView) on real controllers, recording the
// order of their refresh steps and the flags the member placement hands on;
// a step can be told to raise, and the main panel can be replaced by a
// recording panel whose columns, rows and range the test chooses. The key
// throttle reads the fixture's clock.
#pragma once

#include "WindowFixture.h"

#include "folderview/panels/KavioFileView.h"
#include "folderview/panels/KavioPanelBaseIF.h"
#include "folderview/window/FileInfoTarget.h"
#include "folderview/window/KeyThrottle.h"
#include "folderview/window/WinTabFolderView.h"
#include "runtime/RuntimeException.h"

#include <array>

namespace kavio::window_test {

// What the windows' steps saw; outlives the windows.
struct StepLog {
    QStringList steps;
    std::array<bool, 4> flags{}; // toolbar, tab bar, side bar, panel of the last pass
    QString throwAt;             // the step that raises
};

// A panel that records what the window asks of it.
class FakePanel : public QWidget, public KavioPanelBaseIF {
public:
    explicit FakePanel(QWidget* parent) : QWidget(parent) {}

    int64_t columns = 4, rows = 2, imgSize = 100, first = 0;
    Coordinates::sRange range{1, 8};
    KavioFolderRef folder;
    int redraws = 0, setFolders = 0, sizeChanges = 0;
    QStringList keys;

    void ChangeSize(int64_t size) override {
        imgSize = size;
        ++sizeChanges;
    }
    void ClosePanel() override {}
    int64_t Count() override { return folder ? folder->Count() : 0; }
    KavioFolderRef CrFolder() override { return folder ? folder : KavioFolder::New(); }
    int64_t GetImgSize() override { return imgSize; }
    int64_t GetXCount() override { return columns; }
    int64_t GetYCount() override { return rows; }
    bool PostKeyEvent(const QString& key) override {
        keys << key;
        return true;
    }
    void Redraw() override { ++redraws; }
    void SetFolder(const KavioFolderRef& f) override {
        folder = f;
        ++setFolders;
    }
    Coordinates::sRange ViewRange() override { return range; }
    ViewerRef ViewerSelfInterface() override { return nullptr; }
    void SetViewerSelfInterface(const ViewerRef&) override {}
    int64_t FirstNum() override { return first; }
    void SetFirstNum(int64_t num) override { first = num; }
    QWidget* ViewObject() override { return this; }
    Picture GetPreview() override { return nullptr; }
};

class StatusWindow : public WinTabFolderView {
public:
    explicit StatusWindow(std::shared_ptr<StepLog> log) : log_(std::move(log)) {}

    // When set, the main panel of every status.
    FakePanel* fake = nullptr;
    FakePanel* UseFakePanel() {
        fake = new FakePanel(this);
        return fake;
    }

    KavioPanelBaseIF* GetMainPanel(const ViewerStatusRef& status = nullptr) override {
        if (fake) return fake;
        return WinTabFolderView::GetMainPanel(status);
    }

    void MBeforeUpdateWindow(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h,
                             const ViewerStatusRef& e) override {
        Step("window");
        WinTabFolderView::MBeforeUpdateWindow(s, h, e);
    }
    void MBeforeUpdateMemberPos(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h, const ViewerStatusRef& e,
                                bool& toolbar, bool& tabbar, bool& sidebar, bool& panel) override {
        Step("members");
        WinTabFolderView::MBeforeUpdateMemberPos(s, h, e, toolbar, tabbar, sidebar, panel);
        log_->flags = {toolbar, tabbar, sidebar, panel};
    }
    void MUpdateToolbar(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h, const ViewerStatusRef& e,
                        bool changed) override {
        Step("toolbar");
        WinTabFolderView::MUpdateToolbar(s, h, e, changed);
    }
    void MUpdateTab(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h, const ViewerStatusRef& e,
                    bool changed) override {
        Step("tab");
        WinTabFolderView::MUpdateTab(s, h, e, changed);
    }
    void MUpdateSidebar(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h, const ViewerStatusRef& e,
                        bool changed, const KavioFileRef& file) override {
        Step("sidebar");
        WinTabFolderView::MUpdateSidebar(s, h, e, changed, file);
    }
    void MUpdatePanel(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h, const ViewerStatusRef& e,
                      bool changed) override {
        Step("panel");
        WinTabFolderView::MUpdatePanel(s, h, e, changed);
    }
    void MUpdateFInfo(const ViewerWindowStatusRef& s, const ItemStatusStackRef& h, const ViewerStatusRef& e,
                      const KavioFileRef& file) override {
        Step("finfo");
        WinTabFolderView::MUpdateFInfo(s, h, e, file);
    }

protected:
    std::unique_ptr<TickTimer> NewTickTimer() override { return std::make_unique<ManualTickTimer>(); }

private:
    void Step(const char* name) {
        log_->steps << QString::fromLatin1(name);
        if (log_->throwAt == QLatin1String(name)) throw RuntimeException(QStringLiteral("step fails"));
    }
    std::shared_ptr<StepLog> log_;
};

class StatusFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ViewerWindowFactory::SetMaker([this]() -> ViewerBaseWindowIF* {
            auto* window = new StatusWindow(log);
            statusWindows.push_back(window);
            return window;
        });
        KeyThrottle::Shared().SetClock([this] { return now; });
        FileInfoTarget::Clear();
        KavioFileView::RegisterFactory(); // the grid's cells, as at start-up
    }
    void TearDown() override {
        KeyThrottle::Shared().SetClock(nullptr);
        FileInfoTarget::Clear();
        WindowFixture::TearDown();
        KavioFileViewBase::SetFactory(nullptr);
    }

    static StatusWindow* Win(const ViewerInterfaceRef& viewer) {
        return dynamic_cast<StatusWindow*>(viewer->ViewerWindow());
    }
    // A controller whose window shows the folder.
    ViewerInterfaceRef Showing(const KavioFolderRef& folder) {
        const ViewerInterfaceRef viewer = NewViewer();
        EXPECT_TRUE(viewer->Open(folder));
        return viewer;
    }
    // One pass of the status application, the step log emptied first.
    void Apply(const ViewerInterfaceRef& viewer) {
        log->steps.clear();
        viewer->Redraw(false);
    }
    static ViewerStatusRef Entry(const ViewerInterfaceRef& viewer) { return viewer->Status()->GetStatus(); }

    std::shared_ptr<StepLog> log = std::make_shared<StepLog>();
    std::vector<QPointer<StatusWindow>> statusWindows;
    double now = 1e9;
};

} // namespace kavio::window_test
