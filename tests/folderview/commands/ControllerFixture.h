// A fake folder window that behaves as the real one does towards its
// controller (it holds the controller from Init until its close handler, and
// that handler closes the controller while it is still its window), and a
// fixture that makes real controllers on such windows over a temporary home.
#pragma once

#include "folderview/commands/ViewerInterface.h"
#include "model/KavioFolderMng.h"
#include "support/ScopedScreens.h"
#include "support/TestSupport.h"
#include "support/ViewerTestState.h"
#include "viewers/FolderViewerMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace kavio::commands_test {

// What the windows were asked; outlives them.
struct WindowCalls {
    int statusChanges = 0;
    int fullRedraws = 0;
    std::vector<int64_t> cellRedraws;
    int closedControllerFromHandler = 0;
};

class FakeViewerWindow : public QWidget, public ViewerBaseWindowIF {
public:
    explicit FakeViewerWindow(std::shared_ptr<WindowCalls> calls) : calls_(std::move(calls)) {}

    QWidget* Widget() override { return this; }
    void Init(const ViewerInterfaceRef& controller) override { vif = controller; }
    bool IsClosed() const override { return closed; }
    void ViewerStatusChanged(const ViewerWindowStatusRef&) override {
        ++calls_->statusChanges;
        if (onStatusChanged) onStatusChanged();
    }
    void ViewerRedrawRequired(const ViewerWindowStatusRef&) override {
        ++calls_->fullRedraws;
        if (onFullRedraw) onFullRedraw();
    }
    Coordinates::sRange RequestViewRange() override { return range; }
    Coordinates::sSize RequestViewCount() override { return count; }
    void RequestFileViewRedraw(int64_t index) override { calls_->cellRedraws.push_back(index); }

    ViewerInterfaceRef vif;
    bool closed = false;
    Coordinates::sRange range;
    Coordinates::sSize count;
    std::function<void()> onStatusChanged;
    std::function<void()> onFullRedraw;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (closed) return;
        if (vif && vif->ViewerWindow() == this) {
            ++calls_->closedControllerFromHandler;
            vif->Close();
        }
        closed = true;
        vif = nullptr;
        QWidget::closeEvent(event);
    }

private:
    std::shared_ptr<WindowCalls> calls_;
};

class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        test::ResetViewerState();
        ViewerWindowFactory::SetMaker([this]() -> ViewerBaseWindowIF* {
            auto* window = new FakeViewerWindow(calls);
            windows.push_back(window);
            return window;
        });
        ViewerInterface::RegisterMaker();
    }
    void TearDown() override {
        for (const ViewerRef& viewer : Registered()) viewer->Close();
        FlushDeletes();
        ViewerFactory::SetMaker(nullptr);
        ViewerWindowFactory::SetMaker(nullptr);
        test::ClearViewerState();
    }

    static std::vector<ViewerRef> Registered() {
        std::vector<ViewerRef> out;
        for (int64_t i = 0; i < FolderViewerMng::ViewerMng_CountViewer(); ++i)
            out.push_back(FolderViewerMng::ViewerMng_GetViewerAtIndex(i));
        return out;
    }
    // Runs the windows' pending deleteLater.
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A folder (made with the files) below the temporary home folder.
    FolderItem MakeDir(const QString& rel, const QStringList& files = {}) {
        const QString path = Home() + QLatin1Char('/') + rel;
        QDir().mkpath(path);
        for (const QString& f : files) test::WriteAll(path + QLatin1Char('/') + f);
        return FolderItem(path);
    }
    KavioFolderRef MakeFolder(const QString& rel, const QStringList& files = {}) {
        return KavioFolderMng::NewKavioFolderForMainView(MakeDir(rel, files));
    }
    // A folder of n files "f01" ... in name order.
    KavioFolderRef NumberedFolder(const QString& rel, int n) {
        QStringList files;
        for (int i = 1; i <= n; ++i) files << QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0'));
        return MakeFolder(rel, files);
    }
    QString Home() const { return xdg_.Root() + QStringLiteral("/home"); }

    // A new controller on a fake window, registered as controllers are.
    ViewerInterfaceRef NewViewer() { return ViewerInterface::New(); }
    FakeViewerWindow* WindowOf(const ViewerInterfaceRef& viewer) {
        return dynamic_cast<FakeViewerWindow*>(viewer->ViewerWindow());
    }
    static QString PathOf(const KavioFolderRef& folder) {
        return folder ? folder->TrueFolderItem().NativePath() : QString();
    }
    static QString CurrentPath(const ViewerInterfaceRef& viewer) {
        return PathOf(viewer->Status()->GetStatus()->Folder);
    }

    test::ScopedXdgHome xdg_;
    test::ScopedScreens screens_;
    std::shared_ptr<WindowCalls> calls = std::make_shared<WindowCalls>();
    std::vector<QPointer<FakeViewerWindow>> windows;
};

} // namespace kavio::commands_test
