// ViewerInterfaceIF: the controller of one folder window as the viewer
// registry, the menus and the folder panels see it. The folder-window
// commands implement it (ViewerInterface) and register a factory at
// start-up; until then no folder window can be made. Tests register fakes.
//
// The controller owns its window state (ViewerWindowStatus) and its window.
// Every operation belongs to the main thread except Redraw, which a worker
// may call: the controller then hands the redraw to the main thread and
// returns at once. A controller is released on the main thread only.
// Errors of the state objects and of the window pass to the caller, except
// in Redraw, which logs them.
#pragma once

#include "model/KavioFolder.h"
#include "runtime/Object.h"
#include "runtime/Variant.h"
#include "viewers/status/ViewerWindowStatus.h"

#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace kavio {

class ViewerInterfaceIF;
using ViewerRef = std::shared_ptr<ViewerInterfaceIF>;

class ViewerInterfaceIF : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("ViewerInterface"); }

    // Shows the folder in the current tab as a new history entry and redraws;
    // true. When the Option (Alt) key's state differs from
    // FolderViewerMng::ViewerMng_ShouldOpenInNewWindow and this viewer
    // already shows an existing folder, opens the folder in a new viewer
    // instead and answers false, this viewer unchanged.
    virtual bool Open(const KavioFolderRef& folder) = 0;
    // Leaves the registry first, then cancels the viewer's background work,
    // closes the window unless it is closed, and clears the tab table. True.
    virtual bool Close() = 0;
    // The current tab's folder; an empty folder object when there is none.
    virtual KavioFolderRef Folder() = 0;
    // Redraws the window from the status; `full` also redraws the panels.
    // Any thread (see above). A subclass brings Redraw() in with a
    // using-declaration.
    virtual void Redraw(bool full) = 0;
    void Redraw() { Redraw(false); }
    // The window's state as a dictionary (ViewerWindowStatus::ArchiveAsDict);
    // `withTabs` includes the tab table.
    virtual DictionaryRef GetArchiveViewer(bool withTabs) = 0;
    // Restores such a state (nullptr keeps the new window's state), gives the
    // current tab the home folder when it shows none, and redraws. True when
    // the window exists and is not closed.
    virtual bool SetArchiveViewer(const DictionaryRef& state) = 0;
    // Shows the window when there is one. Always false.
    virtual bool Show() = 0;
    // The folder window; nullptr once closed.
    virtual QWidget* ViewerWindow() = 0;
    // Builds a new window on the same state and registration, redrawn fully;
    // nothing when the window is closed.
    virtual void Reflesh() = 0;
    // The window state. Never nullptr.
    virtual ViewerWindowStatusRef Status() = 0;
    // True when there is no window or it is closed.
    virtual bool IsClosed() = 0;

    // --- what the folder panels ask of their window's controller (main
    // thread unless said otherwise). Item numbers are 1-based.
    // Selects item n of the current folder: without `extend` the rest of the
    // selection goes first unless the item is selected already; with
    // `extend` a selected item is deselected; `focus` brings a newly
    // selected item into view (FocusAtNum). True when the selection changed.
    virtual bool SelectAtNum(int64_t n, bool extend, bool focus) = 0;
    // The selected items of the current folder.
    virtual KFListRef Selection() = 0;
    // Moves the current entry's first visible index by whole rows so that
    // item n is visible; true when it moved. No redraw.
    virtual bool FocusAtNum(int64_t n) = 0;
    // Repaints the item's cell when the current folder holds that very
    // object. Any thread: off the main thread it hands itself over.
    virtual void RequestFileViewRedraw(KavioFileRef file) = 0;
    // One step back or forward in the current tab's history, with a full
    // redraw.
    virtual bool History_Back() = 0;
    virtual bool History_Prev() = 0;
    // Whether the current tab's history can go back and forward.
    virtual void History_Enable(bool& back, bool& forward) const = 0;
    // Queues the task on the viewer's own task manager. 0.
    virtual int64_t PostTask(const TaskRef& task) = 0;
    // Whether the current folder changed on disk.
    virtual bool Update() = 0;
};

// How new controllers are made: the folder-window commands register the maker
// at start-up. A made controller has built its window and registered itself
// (FolderViewerMng::ViewerMng_ViewerRegisterSelf); it shows nothing yet.
// Main thread only.
namespace ViewerFactory {
using Maker = std::function<ViewerRef()>;
// An empty function removes the maker.
void SetMaker(Maker maker);
bool HasMaker();
// A new controller; nullptr, with an error log line, when no maker is
// registered. Errors of the maker pass to the caller.
ViewerRef Make();
} // namespace ViewerFactory

} // namespace kavio
