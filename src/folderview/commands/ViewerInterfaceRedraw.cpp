// ViewerInterface: the redraw hand-off to the main thread, the current
// folder, selection, focus and the visible range.
#include "folderview/commands/ViewerInterface.h"

#include "core/errors/ErrMng.h"
#include "core/errors/LogMng.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "core/threads/MivoCallback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kavio {

namespace {

const QString kSender = QStringLiteral("ViewerInterface");

// A 1-based item number as the folder takes it; out-of-range numbers stay
// out of range.
int ItemNumber(int64_t index) {
    return int(std::clamp<int64_t>(index, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Clears the flag when the full redraw ends, also by an exception.
class RedrawFlag {
public:
    explicit RedrawFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RedrawFlag() { flag_ = false; }
    RedrawFlag(const RedrawFlag&) = delete;
    RedrawFlag& operator=(const RedrawFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

void ViewerInterface::PrPostToMainThread(const char* method, const Variant& arg) {
    // Weak only: a request from a worker never keeps a closed viewer alive.
    MainThreadCallbackExecutor::Execute(MivoCallback::New(this, QString::fromLatin1(method), {arg}, true));
}

void ViewerInterface::Redraw(bool full) {
    if (!MainThreadCallbackExecutor::IsMainThread()) {
        ErrMng::LogError(kSender, QStringLiteral("バックグラウンドタスクから再描画が要求されました。メインスレッドに処理を依頼します"));
        PrPostToMainThread("Redraw", Variant(full));
        return;
    }
    try {
        ViewerBaseWindowIF* view = PrLiveView();
        if (!view || view->IsClosed()) return;
        view->ViewerStatusChanged(status_);
        if (!full) return;
        if (isRedrawNow_) ErrMng::LogError(kSender, QStringLiteral("再描画要求がネストしています"));
        const RedrawFlag running(isRedrawNow_);
        view->ViewerRedrawRequired(status_);
    } catch (const std::exception& e) {
        LogMng::AddToLog(kSender, ErrMng::FullTypeName(e) + QLatin1Char(';') + ErrMng::MessageOf(e));
        ErrMng::LogError(kSender, QStringLiteral("再描画に失敗しました"));
    } catch (...) {
        ErrMng::LogError(kSender, QStringLiteral("再描画に失敗しました"));
    }
}

void ViewerInterface::RequestFileViewRedraw(kavio::KavioFileRef file) {
    if (!MainThreadCallbackExecutor::IsMainThread()) {
        PrPostToMainThread("RequestFileViewRedraw", Variant(ObjectRef(file)));
        return;
    }
    ViewerBaseWindowIF* view = PrLiveView();
    if (!view || view->IsClosed()) return;
    const int index = Folder()->GetItemNum(file);
    if (index < 1) return; // no longer in the folder shown
    view->RequestFileViewRedraw(index);
}

KavioFolderRef ViewerInterface::Folder() { return status_->GetFolder(); }

bool ViewerInterface::Update() { return Folder()->Update(); }

bool ViewerInterface::SelectAtNum(int64_t index, bool extend, bool focus) {
    const KavioFolderRef folder = Folder();
    const int num = ItemNumber(index);
    const KavioFileRef item = folder->GetContentsAtNum(num);
    const bool selected = item && item->IsSelected();
    bool changed = false;
    if (!extend && !selected) {
        folder->SelectNone();
        changed = true;
    }
    if (!item) return changed;
    if (!selected) {
        folder->SetSelect(num, true);
        if (focus) FocusAtNum(index);
        return true;
    }
    if (extend) {
        folder->SetSelect(num, false);
        return true;
    }
    return changed;
}

KFListRef ViewerInterface::Selection() { return Folder()->Selection(); }

bool ViewerInterface::FocusAtNum(int64_t index) {
    const MivoRange range = GetRange();
    const Coordinates::sSize view = GetViewCount();
    if (view.w < 1) return false; // no grid laid out: nothing to scroll by
    const int64_t last = int64_t(Folder()->Count()) - 1;
    const int64_t row = int64_t(std::ceil(double(index) / double(view.w))) - 1;
    int64_t first = 0;
    if (index < range.StartPos) {
        first = row * view.w; // the item's row becomes the first one shown
    } else if (index > range.EndPos) {
        first = (row + 1 - view.h) * view.w; // ... or the last one shown
    } else {
        return false;
    }
    const ViewerStatusRef entry = status_->GetStatus();
    if (!entry) return false;
    entry->FirstIndex = std::max<int64_t>(0, std::min(first, last));
    return true;
}

MivoRange ViewerInterface::GetRange() {
    ViewerBaseWindowIF* view = PrLiveView();
    return MivoRange(view ? view->RequestViewRange() : Coordinates::sRange{0, 0});
}

Coordinates::sSize ViewerInterface::GetViewCount() {
    ViewerBaseWindowIF* view = PrLiveView();
    return view ? view->RequestViewCount() : Coordinates::sSize{0, 0};
}

} // namespace kavio
