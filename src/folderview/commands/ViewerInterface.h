// ViewerInterface: the controller of one folder window. It owns the window's
// state (ViewerWindowStatus: geometry, bars and the tabs, each a back/forward
// history of ViewerStatus entries), the window (made through
// ViewerWindowFactory) and, from the first PostTask on, the viewer's own task
// manager (one worker, priority 5). Every change of tabs, histories or
// selection goes through it, after which it (or its caller) asks the window to
// redraw from the state.
//
// Life: New makes the state and the window, binds the window (Init) and
// registers the controller with FolderViewerMng; the creator then calls Open
// or SetArchiveViewer. Close leaves the registry, cancels and drops the task
// manager, lets go of the window and closes it, and resets the tab table; the
// object lives on while something holds it, without window.
//
// Threads: Redraw and RequestFileViewRedraw may be called on any thread; off
// the main thread they post themselves to the main thread (weakly held: a
// controller gone by then is not called) and return at once. Everything else,
// and the last release of the controller, belongs to the main thread.
//
// Errors: nothing here catches except Redraw, which logs "再描画に失敗しました"
// under "ViewerInterface"; errors of the state, the registry, the window and
// the task manager reach the caller. A nil folder given to Open raises
// NilObjectException.
#pragma once

#include "core/geometry/MivoRange.h"
#include "core/input/KeyState.h"
#include "model/KFList.h"
#include "folderview/commands/ViewerBaseWindowIF.h"
#include "model/KavioFolder.h"
#include "tasks/Task.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <cstdint>
#include <memory>

namespace kavio {

class TaskMng;
class ViewerInterface;
using ViewerInterfaceRef = std::shared_ptr<ViewerInterface>;

class ViewerInterface : public QObject, public ViewerInterfaceIF {
    Q_OBJECT
    struct Private {};

public:
    // A new controller with its window bound and registered (see above).
    // Without a registered window maker the controller has no window (logged)
    // and behaves as a closed one. Errors of the window pass to the caller.
    static ViewerInterfaceRef New();
    explicit ViewerInterface(Private);
    // Writes "VIF Closed" under "VIF" to the developer log; a window still
    // held goes with deleteLater.
    ~ViewerInterface() override;

    // Makes FolderViewerMng's new controllers ViewerInterfaces (start-up).
    // The maker answers nullptr, logged, while no window maker is registered.
    static void RegisterMaker();

    // The probe of the Option (Alt) key that Open's new-window rule reads;
    // SystemKeyState() unless replaced. nullptr restores the system's.
    void SetKeyState(std::shared_ptr<const KeyState> keys);
    // That probe, for the commands that read the Option key too.
    std::shared_ptr<const KeyState> Keys() const { return keys_; }

    // --- state and tabs (main thread)
    bool Open(const KavioFolderRef& folder) override;
    // Appends a tab on the folder (nullptr: the home folder) and makes it
    // current; redraws. True.
    bool OpenTab(const KavioFolderRef& folder);
    // Closes a tab (negative: the current one) and redraws fully; false,
    // nothing changed, for the only tab or an index past the last.
    bool CloseTab(int64_t index);
    // One step to the older (Back) or newer (Prev) entry of the current tab,
    // staying at the ends, then a full redraw. Always false.
    bool History_Back() override;
    bool History_Prev() override;
    // Whether the current tab has an older (back) and a newer (forward) entry.
    void History_Enable(bool& back, bool& forward) const override;
    DictionaryRef GetArchiveViewer(bool withTable) override;
    bool SetArchiveViewer(const DictionaryRef& archive) override;
    ViewerWindowStatusRef Status() override { return status_; }

    // --- window life (main thread)
    bool Close() override;
    bool Show() override;
    QWidget* ViewerWindow() override;
    // The window as the controller sees it; nullptr once closed.
    ViewerBaseWindowIF* View() const;
    bool IsClosed() override;
    void Reflesh() override;
    // Queues a task on the viewer's own manager (made on first use). 0.
    int64_t PostTask(const TaskRef& task) override;
    // The viewer's task manager; nullptr before the first PostTask and after
    // Close.
    std::shared_ptr<TaskMng> Background() const { return background_; }

    // --- redraw (any thread) and the current folder (main thread)
    using ViewerInterfaceIF::Redraw;
    Q_INVOKABLE void Redraw(bool full) override;
    // Repaints the item's cell when the current folder holds that very object.
    Q_INVOKABLE void RequestFileViewRedraw(kavio::KavioFileRef file) override;
    bool IsRedrawNow() const { return isRedrawNow_; }
    KavioFolderRef Folder() override;
    // Asks the current folder whether it changed on disk (KavioFile::Update).
    bool Update() override;

    // --- selection and scrolling (main thread). Numbers are 1-based.
    // Selects the item; without `extend` the rest of the selection goes
    // first unless the item is selected already; with `extend` a selected
    // item is deselected; `focus` scrolls a newly selected item into view.
    // True when the selection changed.
    bool SelectAtNum(int64_t index, bool extend, bool focus) override;
    KFListRef Selection() override;
    // Moves the current entry's FirstIndex so that the item is visible; true
    // when it moved. No redraw. False, nothing changed, while the window
    // reports no columns.
    bool FocusAtNum(int64_t index) override;
    // The visible items; (0, -1) without window.
    MivoRange GetRange();
    // The grid's columns and visible rows; (0, 0) without window.
    Coordinates::sSize GetViewCount();

private:
    // Makes a window and binds it (nothing without a window maker).
    void PrMakeWindow();
    // The window while it exists, closed or not; nullptr without.
    ViewerBaseWindowIF* PrLiveView() const;
    // Forgets the window and hands it to deleteLater; the window itself.
    QWidget* PrDetachView();
    // Posts the named method with one argument to the main thread.
    void PrPostToMainThread(const char* method, const Variant& arg);
    // A 16 x 16 picture of the folder's icon on white.
    static Picture PrFolderIcon(KavioFolder& folder);

    ViewerWindowStatusRef status_;
    ViewerBaseWindowIF* view_ = nullptr;
    QPointer<QWidget> viewWidget_;
    std::shared_ptr<TaskMng> background_;
    std::shared_ptr<const KeyState> keys_;
    bool isRedrawNow_ = false;
};

} // namespace kavio
