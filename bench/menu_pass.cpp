// deps: kavio_app_menus kavio_folderview_commands kavio_widgets kavio_viewers kavio_model kavio_export kavio_platform kavio_messages kavio_core
// One enabling pass over every menu of the program's bar with a folder window
// in front whose folder holds 10,000 items, all selected (the application's
// step and the folder window's step, every command served), beside a bare
// loop that only reads the facts the two steps read. A third run changes the
// selection before every pass, so the selection is walked and the open-with
// submenu refilled each time: the pass asks a worker for the applications
// and fills the submenu when they come; the run waits for that after each
// pass, untimed, and gives the time until the submenu is filled as
// "submenu_ms". Goals: under 2 ms a pass, and under 5 ms for the pass after
// a changed selection. The picture test is the program's own (the file-type
// table's, by name).
#include "BenchSupport.h"
#include "BenchWait.h"
#include "app/menus/AppMenuEnabling.h"
#include "app/menus/Menu.h"
#include "core/input/KeyState.h"
#include "core/prefs/AppPref.h"
#include "core/prefs/SpFolders.h"
#include "export/types/FileTypeMng.h"
#include "folderview/commands/ViewerInterface.h"
#include "folderview/commands/ofi/ViewerOptionalFuncsInterface.h"
#include "messages/MC.h"
#include "model/KavioFolderMng.h"
#include "model/ModelClasses.h"
#include "platform/files/FileAction.h"
#include "runtime/menus/MenuWindow.h"
#include "runtime/DetachedThread.h"
#include "runtime/menus/Menus.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QTemporaryDir>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace kavio;

constexpr int kFiles = 10000;

// The window the controller makes: it answers nothing and draws nothing.
class BareWindow : public QWidget, public ViewerBaseWindowIF {
public:
    QWidget* Widget() override { return this; }
    void Init(const ViewerInterfaceRef& controller) override { controller_ = controller; }
    bool IsClosed() const override { return false; }
    void ViewerStatusChanged(const ViewerWindowStatusRef&) override {}
    void ViewerRedrawRequired(const ViewerWindowStatusRef&) override {}
    Coordinates::sRange RequestViewRange() override { return {}; }
    Coordinates::sSize RequestViewCount() override { return {}; }
    void RequestFileViewRedraw(int64_t) override {}

private:
    ViewerInterfaceRef controller_;
};

// The scene's folder, removed at exit (the scene itself is kept to the end).
QTemporaryDir& SceneFolder() {
    static QTemporaryDir dir;
    return dir;
}

struct Scene {
    QTemporaryDir& dir = SceneFolder();
    Menu menu;
    QWidget front;
    ViewerInterfaceRef viewer;
    KavioFolderRef folder;

    Scene() {
        const QByteArray root = QFile::encodeName(dir.path());
        for (int i = 0; i < kFiles; ++i) {
            // Text files: the image walk looks at every one of them.
            const QByteArray name = root + "/item" + QByteArray::number(i).rightJustified(5, '0') + ".txt";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        FileTypeMng::InstallImageFileTest();
        ModelClasses::RegisterArchiveClasses();
        ModelClasses::RegisterFolderObjectMaker();
        AppPref::InitAppPref();
        ViewerWindowFactory::SetMaker([]() -> ViewerBaseWindowIF* { return new BareWindow; });
        viewer = ViewerInterface::New();
        folder = KavioFolderMng::NewKavioFolderForMainView(FolderItem(dir.path()));
        viewer->Open(folder);
        folder->Count();
        folder->SelectAll();

        Menus::SetMenuBar(&menu);
        Menus::SetFrontWindowSource([this] { return &front; });
        MenuWindow* share = MenuWindow::For(&front);
        for (MenuItem* item : menu.AllItems()) {
            if (item->Name().isEmpty()) continue;
            share->Handlers.Add(item->Name(), [] { return true; });
            Menus::ApplicationHandlers().Add(item->Name(), [] { return true; });
        }
        share->Enabler = [this] { ViewerOptionalFuncsInterface::ViewerOFI_SetMenu(viewer); };
        AppMenuEnabling::Install();
    }
};

// Made on first use and kept to the end: its widgets must not outlive the
// application object in a static destructor.
Scene& TheScene() {
    static Scene* scene = new Scene;
    return *scene;
}

// Until the open-with submenu a pass asked for is filled: its worker has
// ended and the answer it handed to the main thread has run. False after a
// minute.
bool OpenWithCame() {
    if (!bench::ServeEventsUntil([] { return BackgroundThreadsRunning() == 0; }, 60000, 1)) return false;
    QCoreApplication::processEvents();
    return true;
}

void BM_EnablingPass(benchmark::State& state) {
    Scene& scene = TheScene();
    Menus::RunEnablingPass(); // the first pass walks the selection
    if (!OpenWithCame()) {
        state.SkipWithError("the open-with submenu was never filled");
        return;
    }
    for (auto _ : state) Menus::RunEnablingPass();
    state.counters["selected"] = double(scene.folder->Selection()->Count());
}
BENCHMARK(BM_EnablingPass)->Unit(benchmark::kMicrosecond);

void BM_EnablingPassNewSelection(benchmark::State& state) {
    Scene& scene = TheScene();
    bool all = false;
    double submenu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        all = !all;
        if (all) scene.folder->SelectAll();
        else scene.folder->SetSelect(1, false);
        state.ResumeTiming();
        QElapsedTimer filled;
        filled.start();
        Menus::RunEnablingPass();
        state.PauseTiming();
        // Each pass meets the state a window's next pass does: no worker of
        // an earlier pass still reading on the benchmark's cores.
        const bool came = OpenWithCame();
        submenu += double(filled.nsecsElapsed()) * 1e-6;
        if (!came) {
            state.SkipWithError("the open-with submenu was never filled");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["submenu_ms"] = submenu / double(state.iterations());
    scene.folder->SelectAll();
}
BENCHMARK(BM_EnablingPassNewSelection)->Unit(benchmark::kMicrosecond);

// The facts alone: what both steps read, once, without touching an item.
void BM_BareFacts(benchmark::State& state) {
    Scene& scene = TheScene();
    for (auto _ : state) {
        ViewerInterface& viewer = *scene.viewer;
        const ViewerWindowStatusRef window = viewer.Status();
        const ViewerStatusRef tab = window->GetStatus();
        const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
        bool facts = clip && clip->hasImage();
        const KavioFolderRef folder = viewer.Folder();
        const KavioFolder::ContentsRef items = folder->Items();
        std::vector<uint32_t> selectedAt;
        for (size_t i = 0; i < items->size(); ++i) {
            if ((*items)[i]->IsSelected()) selectedAt.push_back(uint32_t(i));
        }
        facts ^= !selectedAt.empty();
        facts ^= folder->Exists();
        facts ^= folder->Count() != 0;
        facts ^= FileAction::IsItemLocked(folder->GetFolderItem());
        bool back = false, forward = false;
        viewer.History_Enable(back, forward);
        facts ^= MC::ActiveLanguage() == QLatin1String("en");
        facts ^= WindowList::FrontToBack().isEmpty();
        facts ^= SystemKeyState()->OptionDown();
        benchmark::DoNotOptimize(facts);
        benchmark::DoNotOptimize(tab);
    }
}
BENCHMARK(BM_BareFacts)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) { return kavio::bench::RunInScratchHome(argc, argv); }
