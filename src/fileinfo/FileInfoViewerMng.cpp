#include "fileinfo/FileInfoViewerMng.h"

#include "core/errors/LogMng.h"
#include "core/prefs/AppPref.h"
#include "core/util/Helpers.h"
#include "fileinfo/WinInfoViewer.h"

#include <QtCore/QPointer>

namespace kavio::FileInfoViewerMng {

namespace {

const QString kFInfoMngSender = QStringLiteral("FInfoV");
const QString kFInfoMngVisibleKey = QStringLiteral("FInfoViewer:Visible");
const QString kFInfoMngPrefsKey = QStringLiteral("FInfoViewer:Prefs");

struct FInfoMngState {
    KavioFileRef target;
    QPointer<WinInfoViewer> window;
    // Set while the user's command shows the window: it comes forward.
    bool activate = false;
};

// Never destroyed: the target must not outlive the services it logs to at
// the end of the process.
FInfoMngState& FInfoMngTheState() {
    static FInfoMngState* const state = new FInfoMngState;
    return *state;
}

} // namespace

bool IsViewerClosed() {
    const QPointer<WinInfoViewer>& window = FInfoMngTheState().window;
    return !window || window->IsClosed();
}

WinInfoViewer* Viewer() { return IsViewerClosed() ? nullptr : FInfoMngTheState().window.data(); }

void InitFInfoViewer() {
    if (TypeExchanger::TCast_ChangeStrToBool(AppPref::AppPref_GetPref(kFInfoMngVisibleKey))) FInfoViewer_OpenNewViewer();
    LogMng::AddToLog(kFInfoMngSender, QStringLiteral("初期化が完了しました"));
}

void FInfoViewer_OpenNewViewer() {
    if (!IsViewerClosed()) return;
    auto* window = new WinInfoViewer;
    FInfoMngTheState().window = window;
    window->Init(AppPref::AppPref_GetPref(kFInfoMngPrefsKey));
}

void FInfoViewer_SetVisible(bool visible) {
    if (visible) {
        if (IsViewerClosed()) FInfoViewer_OpenNewViewer();
        FInfoViewer_SetTarget(FInfoMngTheState().target);
    } else if (!IsViewerClosed()) {
        FinfoViewer_CloseViewer();
    }
    const QString text = TypeExchanger::TCast_ChangeBoolToStr(visible);
    AppPref::AppPref_SetPref(kFInfoMngVisibleKey, text);
    LogMng::AddToLog(kFInfoMngSender, QStringLiteral("ファイル情報ウインドウの表示を") + text + QStringLiteral("にセットしました"));
}

void FInfoViewer_ShowFromCommand() {
    FInfoMngState& state = FInfoMngTheState();
    state.activate = true;
    struct Done {
        FInfoMngState& state;
        ~Done() { state.activate = false; }
    } done{state};
    FInfoViewer_SetVisible(true);
}

bool FInfoViewer_GetVisible() { return !IsViewerClosed(); }

void FInfoViewer_SetTarget(const KavioFileRef& file) {
    FInfoMngState& state = FInfoMngTheState();
    state.target = file;
    if (IsViewerClosed()) return;
    LogMng::AddToLog(kFInfoMngSender, QStringLiteral("ターゲットファイルを変更します"));
    WinInfoViewer* window = state.window;
    // Whether the file is there is the window's read to find (its disk may
    // not answer): a file found gone hides the window then.
    if (file) {
        window->SetInfo(file);
        if (IsViewerClosed()) return;
        if (state.activate)
            window->ComeForward();
        else if (!window->isVisible())
            window->show();
    } else {
        window->hide();
    }
}

KavioFileRef FInfoViewer_GetTarget() { return FInfoMngTheState().target; }

void FinfoViewer_CloseViewer() {
    if (IsViewerClosed()) return;
    FInfoMngState& state = FInfoMngTheState();
    WinInfoViewer* window = state.window;
    state.window = nullptr;
    // Marked first: the window's own close handling lets this close go on.
    window->SetClosing();
    window->close();
}

void FInfoViewer_SavePrefs(const QString& geometry) { AppPref::AppPref_SetPref(kFInfoMngPrefsKey, geometry); }

void Reset() {
    FInfoMngState& state = FInfoMngTheState();
    delete state.window.data();
    state.window = nullptr;
    state.target.reset();
}

} // namespace kavio::FileInfoViewerMng
