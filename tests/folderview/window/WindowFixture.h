// A folder window on ViewerBaseWindow that records what reaches its hooks,
// with a loader whose ticks the test drives by hand (ManualTickTimer), and a
// fixture that makes real controllers on such windows over a temporary home.
#pragma once

#include "folderview/commands/ControllerFixture.h"
#include "folderview/panels/single/MivoImgEditor.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/previews/PreviewService.h"

#include <QtCore/QThread>
#include <QtGui/QImage>
#include <stdexcept>

namespace kavio::window_test {

// A timer that never fires by itself: the test calls the tick.
class ManualTickTimer : public TickTimer {
public:
    void Start(int ms) override {
        interval_ = ms;
        active_ = true;
    }
    void Stop() override { active_ = false; }
    void SetInterval(int ms) override { interval_ = ms; }
    bool IsActive() const override { return active_; }
    int Interval() const override { return interval_; }

private:
    bool active_ = false;
    int interval_ = 0;
};

// What a window's hooks saw; outlives the window.
struct Seen {
    int opens = 0;
    int statusChanges = 0;
    int fullRedraws = 0;
    std::vector<int64_t> cells;
    bool cellsOffMainThread = false;
};

class TestWindow : public ViewerBaseWindow {
public:
    explicit TestWindow(std::shared_ptr<Seen> seen) : seen_(std::move(seen)) {}

    Coordinates::sRange range{1, 12};
    Coordinates::sSize count{4, 3};
    bool throwOnStatus = false;
    MivoImgEditor* editor = nullptr; // what RequestViewEditor answers

protected:
    MivoImgEditor* Event_RequestViewEditor() override { return editor; }
    std::unique_ptr<TickTimer> NewTickTimer() override { return std::make_unique<ManualTickTimer>(); }
    void Event_ViewerOpen(const std::shared_ptr<ViewerInterface>&) override { ++seen_->opens; }
    void Event_ViewerStatusChanged(const ViewerWindowStatusRef&) override {
        ++seen_->statusChanges;
        if (throwOnStatus) throw std::runtime_error("boom");
    }
    void Event_ViewerRedrawReqired(const ViewerWindowStatusRef&) override { ++seen_->fullRedraws; }
    Coordinates::sRange Event_RequestViewRange() override { return range; }
    Coordinates::sSize Event_RequestViewCount() override { return count; }
    void Event_RequestPanelRedraw(int64_t index) override {
        if (QThread::currentThread() != thread()) seen_->cellsOffMainThread = true;
        seen_->cells.push_back(index);
    }

private:
    std::shared_ptr<Seen> seen_;
};

class WindowFixture : public commands_test::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        ViewerWindowFactory::SetMaker([this]() -> ViewerBaseWindowIF* {
            auto* window = new TestWindow(seen);
            testWindows.push_back(window);
            return window;
        });
    }
    void TearDown() override {
        WaitForLoaders();
        ControllerFixture::TearDown();
    }

    static TestWindow* Window(const ViewerInterfaceRef& viewer) {
        return dynamic_cast<TestWindow*>(viewer->ViewerWindow());
    }
    static ViewerContentsUpdater* Updater(const ViewerInterfaceRef& viewer) { return Window(viewer)->Updater(); }

    // Until the preview workers are idle and what they handed over has run.
    static bool WaitForLoaders() {
        const bool idle = test::WaitUntil([] { return PreviewService::Shared().IsIdle(); });
        MainThreadCallbackExecutor::ProcessPending();
        return idle;
    }

    // A small JPEG below the home folder.
    void WriteJpeg(const QString& path, int w = 64, int h = 48) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(QColor(40, 120, 200));
        ASSERT_TRUE(image.save(path, "JPEG")) << path.toStdString();
    }
    // A folder of n small JPEGs "p01.jpg" ... in name order.
    KavioFolderRef JpegFolder(const QString& rel, int n) {
        const FolderItem dir = MakeDir(rel);
        for (int i = 1; i <= n; ++i)
            WriteJpeg(dir.NativePath() + QStringLiteral("/p%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        return KavioFolderMng::NewKavioFolderForMainView(dir);
    }

    std::shared_ptr<Seen> seen = std::make_shared<Seen>();
    std::vector<QPointer<TestWindow>> testWindows;
};

} // namespace kavio::window_test
