// PictureViewerMng: the picture viewers' module: the registry of open
// picture viewers (PictureViewerIF) with its lookups, opening a picture in
// the viewer that suits the settings, the shared background task manager of
// the picture edits, and reading a picture file for a picture tab.
//
// The registry holds its viewers strongly, in registration order, from the
// viewer's construction (RegistViewer) until its Close (UnRegistViewer),
// behind one re-entrant lock: Open holds it while it runs viewer code that
// enters it again. A thread that finds it taken logs "Wait for lock" under
// "PictureViewerMng" and waits. Lookups scan every viewer; when several
// match, the last registered wins. Paths compare exactly.
//
// New viewers come from the maker the picture viewer registers
// (SetViewerMaker); without one Open opens nothing and answers nullptr.
//
// Main thread, except GetViewerFromStatus (also the edits' worker),
// PostTask and OpenPicture (any thread).
#pragma once

#include "core/lists/FList.h"
#include "model/KavioFile.h"
#include "runtime/FolderItem.h"
#include "runtime/Picture.h"
#include "runtime/PictureCopyRequest.h"
#include "runtime/PictureFileReading.h"
#include "tasks/Task.h"
#include "viewers/PictureViewerAccess.h"
#include "viewers/PictureViewerIF.h"
#include "viewers/status/PictureViewerStatus.h"

#include <atomic>
#include <functional>
#include <memory>

class QWidget;

namespace kavio {
class TaskMng;
}

namespace kavio::PictureViewerMng {

// The picture in the file: upright by its EXIF orientation (the platform
// reader), or as stored when PictureViewerSettings::ShouldUseDefaultOpenAsPicture
// says so (read at each call). nullptr when the file is missing or cannot be
// read (logged). Raises NilObjectException for the nil item, and what the
// reader raises (a picture too large to make). The file is read by its
// item, so a name that is no UTF-8 opens too. Any thread; no lock.
Picture OpenPicture(const FolderItem& item);
// The same read the given way; PictureReading is the way the setting says
// now, which a tab keeps to read its file again the same way.
Picture OpenPicture(const FolderItem& item, PictureFileReading reading);
PictureFileReading PictureReading();
// The same read, with the copy the request asks for in `copy`, made from
// the same decode (OSLib::OpenAsPictureWithCopy): the zoomed copy a picture
// window draws from. A request without a size reads as above, but a JPEG
// or PNG cut short or damaged part-way gives what could be read (the rest
// filler), with `damaged` set (logged).
Picture OpenPicture(const FolderItem& item, PictureFileReading reading, const PictureCopyRequest& request,
                    Picture* copy, bool* damaged = nullptr);

// ---- making viewers
// Makes a new viewer showing the file (nullptr: one empty tab); the viewer
// registers itself. An empty maker removes it.
using ViewerMaker = std::function<PictureViewerRef(const KavioFileRef& file)>;
void SetViewerMaker(ViewerMaker maker);

// Makes the editor of a picture tab (PictureViewerStatus::GetEditor); the
// picture viewer registers it. An empty maker removes it.
using EditorMaker = std::function<PictureViewerEditorRef(const PictureViewerStatusRef& status)>;
void SetEditorMaker(EditorMaker maker);
// A new editor for the tab; nullptr without a maker.
PictureViewerEditorRef NewEditor(const PictureViewerStatusRef& status);

// ---- the registry
// Holds the registry lock for as long as it lives (re-entrant).
class RegistryLock {
public:
    RegistryLock();
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

// nullptr and a viewer registered already change nothing.
void RegistViewer(const PictureViewerRef& viewer);
// Removes that very viewer; nothing when it is not registered.
void UnRegistViewer(const PictureViewerIF* viewer);
int64_t CountViewer();
// nullptr below 0 or past the last viewer.
PictureViewerRef GetViewerAtIndex(int64_t index);
// The viewer with a tab showing the file (an existing one, its path equal
// byte for byte); nullptr for the nil item or when none does.
PictureViewerRef GetViewerFromFile(const FolderItem& item);
// The viewer of that very window; nullptr when none.
PictureViewerRef GetViewerFromWindow(const QWidget* window);
// The viewer one of whose tabs has this very status as its current one.
PictureViewerRef GetViewerFromStatus(const ItemStatusRef& status);
// The viewer of the front-most window that belongs to one; nullptr when
// no picture window is open.
PictureViewerRef GetFrontViewer();
// Makes the tab holding the status current, shows the viewer and redraws
// it. False, logged under "PVM", when no viewer holds it.
bool ActivateViewerForStatus(const ItemStatusRef& status);
// Rebuilds every viewer's window (theme change), logged under
// "PictureViewersMng".
void RefreshAllPictureViewer();

// Opens the file: the tab that shows it already (made current, redrawn,
// shown), else a new last tab of the front viewer (or of the last
// registered one with room) when tabs are on, shown through a posted call,
// else a new viewer. The viewer that shows it; nullptr for nullptr, without
// a maker, or when opening failed (nothing logged).
PictureViewerRef Open(const KavioFileRef& file);

// ---- saving a tab's picture
// Called on the main thread when a save has ended: the file written, or the
// nil item when nothing was.
using SaveEnded = std::function<void(const FolderItem& written)>;

// Queues the save of the tab's current picture over its file. False, quietly,
// for nullptr, a tab without a file, a locked picture (an edit runs) or no
// picture; the saver tells the user about a file it cannot write, and then,
// with fallBackToSaveAs, SavePictureAs answers instead. A file gone from its
// place that no move of this program explains (another program moved it,
// or it went to the trash) is not written anywhere by itself: with
// fallBackToSaveAs, SavePictureAs asks where; without, false. True when
// queued (or written under a new name). ended learns the end of the write;
// it is never called when false comes back, nor for a queued save dropped
// without running (it is let go then). A save written elsewhere (the saver
// asked for another place) makes that file the tab's. A queued save that
// wrote nothing says why and leads on (PictureViewerSaveFailed.h): a file
// another program replaced or rewrote since the picture was read asks Save
// As, Cancel or Overwrite; a failed write (a full disk, a read-only disk)
// or a format that cannot be written (GIF) is told, then Save As asks where
// (with fallBackToSaveAs); ended learns the end of what followed. Every
// write carries the metadata the picture's file held when it was read.
bool SavePicture(const PictureViewerStatusRef& status, bool fallBackToSaveAs, SaveEnded ended = {});
// Writes the tab's current picture at once to a file chosen in the save
// dialog, opened on the file's folder and name (for a file gone from its
// place: where it was last seen, in the nearest folder still there). The
// file written becomes the tab's and the picture counts as saved. False,
// quietly, for nullptr, a tab without a file, a locked picture or no
// picture, and when the dialog was cancelled or the write failed (told to
// the user). ended as for SavePicture.
bool SavePictureAs(const PictureViewerStatusRef& status, SaveEnded ended = {});

// ---- following the files this program moves
// Makes the picture windows follow what this program moves or renames
// (ItemMoves: the rename command, the batch renamer, copy and move, drag and
// drop): every tab whose file, or a folder holding it, moved holds the file
// at its new place from then on (its name shown, its saves written there).
// A file moved into a trash is not followed: its tab keeps the place it
// had, so that a save asks where rather than writing into the trash. The
// moves are applied on the main thread soon after they were told. Installs
// once; any thread.
void FollowItemMoves();
// Applies at once the moves told and not applied yet, redrawing the viewers
// whose tabs changed (a save looks before it writes). Main thread.
void FollowItemMovesNow();

// ---- background work
// The picture viewers' shared task manager: one worker at priority 5, its
// progress window on. Made on first call, never closed.
std::shared_ptr<TaskMng> Background();
// Queues the task on Background(), or hands it to the poster tests set.
void PostTask(const TaskRef& task);

// Opens the pictures one after another (Open) on the calling thread, with
// pending events served between them, then writes the entry
// "このメソッドはサポートされません。代わりにメインスレッドで実行します。"
// under "PictureViewerMng.OpenBackground" (it never runs in the
// background). The files come with their facts read (the dispatcher reads
// them on a worker): nothing is asked of the disk here. Main thread.
void OpenBackground(const QList<KavioFileRef>& pictures);

// The task OpenBackground runs: opens the listed pictures in order, nil
// entries passed over, until cancelled. An empty list cancels it at
// construction.
class TOpenPictureInDefaultViewer : public Task {
public:
    explicit TOpenPictureInDefaultViewer(QList<KavioFileRef> pictures);
    QString FullTypeName() const override { return QStringLiteral("PictureViewerMng.TOpenPictureInDefaultViewer"); }

protected:
    Variant RunTask(const Variant& param) override;
    void TaskCanceled() override { canceled_.store(true); }

private:
    QList<KavioFileRef> files_;
    std::atomic<bool> canceled_{false};
};

// The registry as the dispatcher and the menus reach it
// (PictureViewerAccess::SetRegistry).
PictureViewerRegistryRef AsRegistry();

// Tests: forgets every registered viewer.
namespace detail {
void ClearRegistry();
// Tests: PostTask hands every task to the poster instead of the worker (an
// empty one restores the worker).
void SetTaskPoster(std::function<void(const TaskRef&)> poster);
}

} // namespace kavio::PictureViewerMng
