// KavioApplication: the quit path: the windows with unsaved work asked, the
// picture viewers asked to close, the managers' saves, their end and the
// wait for quit locks.
#include "app/shell/KavioApplication.h"

#include "app/shell/AppManagers.h"
#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/prefs/SettingsSaveRound.h"
#include "folderview/window/ViewerBaseWindow.h"
#include "runtime/AppQuitting.h"
#include "scripting/ScriptRuns.h"
#include "tasks/AppQuitLocker.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/PictureViewerAccess.h"
#include "widgets/windows/UnsavedWork.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QWidget>

namespace kavio {

namespace {

const QString kSenderApp = QStringLiteral("App");
const QString kSenderQuit = QStringLiteral("KavioApp");
constexpr double kQuitWaitLimitMs = 8000;
constexpr int kQuitPollMs = 10;

// Waits the milliseconds in a local event loop: work handed to the main
// thread (the workers that hold quit locks may wait for it) goes on.
void WaitInLocalLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

bool KavioApplication::Event_CancelClose() {
    if (!PrIsInited) return false;
    LogMng::AddToLog(kSenderApp, QStringLiteral("アプリケーションの終了が要求されました"));
    const auto cancelled = [] {
        LogMng::AddToLog(kSenderApp, QStringLiteral("アプリケーションの終了はユーザーによってキャンセルされました"));
        return true;
    };
    // The windows that only ask come first: a Cancel there leaves every
    // window open, where a picture viewer asked closes.
    if (!UnsavedWorkWindows::AskAllBeforeQuit()) return cancelled();
    if (const AppManagers::ViewerCloser close = AppManagers::PictureViewerCloser()) {
        for (int64_t index = PictureViewerAccess::CountViewer() - 1; index >= 0; --index) {
            if (!close(index)) return cancelled();
        }
    }
    LogMng::AddToLog(kSenderApp, QStringLiteral("アプリケーションの終了要求を受理しました"));
    // A settings or list file that cannot be written (a full disk) is left
    // as it was; the user hears of all of them once, when the quit ends.
    saveRound_ = std::make_unique<SettingsSaveRound>();
    SaveKavio();
    return false;
}

void KavioApplication::SaveKavio() {
    LogMng::AddToLog(kSenderApp, QStringLiteral("各モジュールに設定保存を要求します"));
    // Each save on its own: one that fails loses neither the later ones nor
    // the preference file.
    const QString guard = QStringLiteral("App.SaveKavio:");
    for (const char* step : AppManagers::kSaveSteps) {
        const QString name = QString::fromLatin1(step);
        RunGuardedStep(guard + name, name);
    }
    LogMng::AddToLog(kSenderApp, QStringLiteral("設定をファイルに保存します"));
    RunGuardedStep(guard + QStringLiteral("SaveAppPref"), QStringLiteral("SaveAppPref"));
}

void KavioApplication::Event_Close() { QuitKavio(); }

void KavioApplication::QuitKavio() {
    // Scripts end first: one waiting in a box or running on the main thread
    // (the quit may come from inside it), a plug-in's on a worker whose task
    // holds a quit lock.
    ScriptRuns::EndAll();
    if (!PrIsInited) return;
    LogMng::AddToLog(kSenderQuit, QStringLiteral("終了手続きを開始します"));
    AppManagers::Run(QStringLiteral("TerminateKavioQuickLookMng"));
    AppManagers::Run(QStringLiteral("TerminateFolderViewerMng"));
    // Queued thumbnails are dropped; a PNG being decoded for one stops at
    // its next row, and a thumbnail a disk holds is not waited for.
    AppManagers::Run(QStringLiteral("ThumbnailService.Stop"));
    WaitForQuitLocks();
    saveRound_.reset();
    LogMng::AddToLog(kSenderQuit, QStringLiteral("終了手続きを完了しました"));
    LogMng::AddToLog(kSenderQuit, QStringLiteral("関連情報の破棄完了を待って終了します"));
}

void KavioApplication::WaitForQuitLocks() {
    if (AppQuitLocker::Count() < 1) return;
    const ClockFn clock = clock_ ? clock_ : SystemClock();
    const double start = clock();
    LogMng::AddToLog(kSenderQuit, QStringLiteral("終了を妨げている処理の完了を待っています..."));
    for (;;) {
        if (AppQuitLocker::Count() < 1) return;
        if ((clock() - start) / 1000 > kQuitWaitLimitMs) {
            LogMng::AddToLog(kSenderQuit, QStringLiteral("終了を妨げている処理が完了しないため、強制的に終了します"));
            return;
        }
        if (waitStep_)
            waitStep_(kQuitPollMs);
        else
            WaitInLocalLoop(kQuitPollMs);
    }
}

bool KavioApplication::RequestQuit() {
    // A quit asked for while one runs (a second signal, a window closed
    // during the wait) joins the one running.
    if (quitting_) return true;
    quitting_ = true;
    AppQuitting::SetQuitting(true);
    bool cancelled = false;
    try {
        cancelled = Event_CancelClose();
        if (!cancelled) Event_Close();
    } catch (const std::exception& e) {
        Event_UnhandledException(e);
    }
    if (cancelled) {
        quitting_ = false;
        AppQuitting::SetQuitting(false);
        return false;
    }
    if (exit_)
        exit_(0);
    else
        QApplication::exit(0);
    return true;
}

bool KavioApplication::IsDocumentWindow(QWidget* window) {
    if (!window) return false;
    if (qobject_cast<ViewerBaseWindow*>(window)) return true;
    FolderItem shown;
    const AppManagers::WindowFile pictureWindow = AppManagers::PictureWindowFile();
    return pictureWindow && pictureWindow(window, shown);
}

bool KavioApplication::IsLastDocumentWindow(QWidget* window) {
    if (!IsDocumentWindow(window)) return false;
    // A folder viewer whose window is still being made counts as well (a tab
    // torn off into a new window, before that window shows).
    for (int64_t i = 0; i < FolderViewerMng::ViewerMng_CountViewer(); ++i) {
        const ViewerRef viewer = FolderViewerMng::ViewerMng_GetViewerAtIndex(i);
        if (viewer && viewer->ViewerWindow() != window) return false;
    }
    for (QWidget* other : WindowList::Open())
        if (other != window && IsDocumentWindow(other)) return false;
    return true;
}

bool KavioApplication::ClosingWindow(QWidget* window) {
    if (quitting_ || !IsLastDocumentWindow(window)) return true;
    // The last folder or picture window: the settings are saved while it
    // still stands, so it is restored at the next start. A cancelled quit
    // keeps it open.
    return RequestQuit();
}

bool KavioApplication::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close || quitting_) return QApplication::eventFilter(watched, event);
    auto* window = qobject_cast<QWidget*>(watched);
    if (!window || !window->isWindow() || !window->isVisible()) return QApplication::eventFilter(watched, event);
    if (!ClosingWindow(window)) {
        event->ignore();
        return true;
    }
    return QApplication::eventFilter(watched, event);
}

} // namespace kavio
