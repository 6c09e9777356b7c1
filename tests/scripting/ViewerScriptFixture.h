// The fixture of the scripts that work windows: the scripting fixture's
// scripted boxes, real folder-window controllers on fake windows (the
// commands' test windows) over a temporary home, fixed screens, and a run of
// a source against a named context that also gives the boxes' texts.
#pragma once

#include "ScriptingFixture.h"

#include "folderview/commands/ControllerFixture.h"
#include "folderview/commands/ofi/ViewerOFIOperations.h"
#include "support/ScopedScreens.h"
#include "support/TestSupport.h"
#include "support/ViewerTestState.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

namespace kavio::test {

class ViewerScriptTest : public ScriptingTest {
protected:
    void SetUp() override {
        ScriptingTest::SetUp();
        ResetViewerState();
        ViewerOFIOperations::Reset();
        ViewerWindowFactory::SetMaker([this]() -> ViewerBaseWindowIF* {
            auto* window = new commands_test::FakeViewerWindow(calls);
            window->resize(400, 300);
            windows.push_back(window);
            return window;
        });
        ViewerInterface::RegisterMaker();
    }
    void TearDown() override {
        for (int64_t i = FolderViewerMng::ViewerMng_CountViewer() - 1; i >= 0; --i)
            FolderViewerMng::ViewerMng_GetViewerAtIndex(i)->Close();
        FlushDeletes();
        ViewerFactory::SetMaker(nullptr);
        ViewerWindowFactory::SetMaker(nullptr);
        ViewerOFIOperations::Reset();
        ClearViewerState();
        ScriptingTest::TearDown();
    }
    static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A folder below the temporary home, with empty files of those names.
    FolderItem MakeDir(const QString& rel, const QStringList& files = {}) {
        const QString path = xdg_.Root() + QStringLiteral("/home/") + rel;
        QDir().mkpath(path);
        for (const QString& f : files) WriteAll(path + QLatin1Char('/') + f);
        return FolderItem(path);
    }
    // A controller showing the folder, its window shown (so in front).
    ViewerInterfaceRef ShownViewer(const FolderItem& folder) {
        const ViewerInterfaceRef viewer = ViewerInterface::New();
        viewer->Open(KavioFolderMng::NewKavioFolderForMainView(folder));
        viewer->Show();
        WindowList::BringToFront(viewer->ViewerWindow());
        return viewer;
    }
    static QString FolderOf(const ViewerInterfaceRef& viewer) {
        return viewer->Folder()->GetFolderItem().NativePath();
    }
    ScriptRunResult Run(const QString& source, const QString& context) { return RunScript(source, context); }

    ScopedXdgHome xdg_;
    ScopedScreens screens_;
    std::shared_ptr<commands_test::WindowCalls> calls = std::make_shared<commands_test::WindowCalls>();
    std::vector<QPointer<commands_test::FakeViewerWindow>> windows;
};

} // namespace kavio::test
