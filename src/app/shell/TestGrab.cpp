#include "app/shell/TestGrab.h"

#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "folderview/window/ViewerContentsUpdater.h"
#include "folderview/panels/single/MivoImgViewEdit.h"
#include "model/KavioFolder.h"
#include "picture/viewer/WinPictureViewer.h"
#include "runtime/menus/MenuItem.h"
#include "runtime/menus/Menus.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerMng.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QMenuBar>

namespace kavio::TestGrab {

namespace {

constexpr int kTickMs = 100;
constexpr int kLimitMs = 60000;
// Ticks the window must stay complete before the picture: the last cells'
// repaints come after their previews.
constexpr int kSettleTicks = 5;

// The front folder window when its visible cells are all drawn as they will
// stay: with their previews, or once their preview tasks ended (a file that
// is not a picture shows its icon).
ViewerBaseWindow* CompleteFrontWindow() {
    const ViewerRef viewer = FolderViewerMng::GetFrontViewer();
    if (!viewer) return nullptr;
    auto* window = qobject_cast<ViewerBaseWindow*>(viewer->ViewerWindow());
    if (!window || !window->isVisible()) return nullptr;
    const ViewerContentsUpdater* updater = window->Updater();
    const KavioFolderRef folder = viewer->Folder();
    if (!updater || !folder || updater->IsLoading()) return nullptr;
    const MivoRange& range = updater->LastRange();
    const int count = folder->Count();
    if (count == 0 || range.EndPos < range.StartPos) return nullptr;
    // A finished task has drawn what its cell keeps: a preview, or for a file
    // that is no picture the icon its preview gave (or none at all).
    QSet<QByteArray> finished;
    for (const TLoadFilePreviewRef& task : updater->LastTasks())
        if (task && task->IsFinished()) finished.insert(task->ParamItem().PathBytes());
    for (int64_t n = std::max<int64_t>(1, range.StartPos); n <= std::min<int64_t>(count, range.EndPos); ++n) {
        const KavioFileRef file = folder->GetContentsAtNum(int(n));
        if (file && !file->IsPreviewLoaded() && !finished.contains(file->LastKnownItem().PathBytes()))
            return nullptr;
    }
    return window;
}

// The front picture window once its picture is on show.
WinPictureViewer* CompletePictureWindow() {
    const PictureViewerRef viewer = PictureViewerMng::GetFrontViewer();
    if (!viewer) return nullptr;
    auto* window = qobject_cast<WinPictureViewer*>(viewer->ViewerWindow());
    if (!window || !window->isVisible() || !window->MView()->Image()) return nullptr;
    return window;
}

void Save(QWidget* window, const QMenuBar* menuBar, const QString& path) {
    window->grab().toImage().save(path, "PNG");
    QFile report(path + QStringLiteral(".txt"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QString text = QStringLiteral("title=") + window->windowTitle() + QLatin1Char('\n');
    if (const ViewerRef viewer = qobject_cast<ViewerBaseWindow*>(window) ? FolderViewerMng::GetFrontViewer() : nullptr)
        if (const KavioFolderRef folder = viewer->Folder())
            text += QStringLiteral("folder=") + folder->GetFolderItem().NativePath() + QLatin1Char('\n');
    if (const auto* tabs = window->findChild<MivoTabBar*>())
        for (const MivoTabItemRef& tab : tabs->GetTabArr()) {
            // The title a folder tab draws: its folder's name, else its own.
            const auto* folderTab = dynamic_cast<const FolderViewerTabItem*>(tab.get());
            const KavioFileRef target = folderTab ? folderTab->TargetKF() : nullptr;
            text += QStringLiteral("tab=") + (target ? target->DisplayName() : tab->Title) + QLatin1Char('\n');
        }
    // The menu titles the window shows, and the members of the Picture
    // menu's plug-in list.
    if (const QMenuBar* bar = menuBar)
        for (const QAction* title : bar->actions()) text += QStringLiteral("menu=") + title->text() + QLatin1Char('\n');
    if (const MenuItem* plugins = Menus::Item(QStringLiteral("MPicPlugin")))
        for (int64_t i = 0; i < plugins->Count(); ++i)
            if (const MenuItem* item = plugins->Child(i); item && item->Index >= 1)
                text += QStringLiteral("plugin=") + item->Caption() + QLatin1Char('\n');
    report.write(text.toUtf8());
}

} // namespace

void StartIfAsked(std::function<void()> quit) {
    const QString path = qEnvironmentVariable("KAVIO_TEST_GRAB");
    if (path.isEmpty()) return;
    auto* timer = new QTimer(QCoreApplication::instance());
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto settled = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, settled, path, quit] {
        // A picture window opened from the documents goes first.
        WinPictureViewer* picture = CompletePictureWindow();
        ViewerBaseWindow* window = picture ? nullptr : CompleteFrontWindow();
        *settled = window || picture ? *settled + 1 : 0;
        if ((window || picture) && *settled >= kSettleTicks) {
            timer->stop();
            if (picture)
                Save(picture, picture->WindowMenuBar(), path);
            else
                Save(window, window->WindowMenuBar(), path);
            quit();
        } else if (clock->elapsed() > kLimitMs) {
            timer->stop();
            quit();
        }
    });
    timer->start(kTickMs);
}

} // namespace kavio::TestGrab
