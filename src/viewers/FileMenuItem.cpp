/*
 * Ties a menu entry to a file-system item and carries out its choice in two steps. Event_Action
 * counts the choice and starts a background thread, which finds out whether the item is there and
 * is a folder. The answer is posted to the main thread, where the count falls and Choose opens the
 * item.
 */
#include "viewers/FileMenuItem.h"

#include "core/errors/ErrMng.h"
#include "core/threads/BackgroundThread.h"
#include "core/threads/MainThreadCallbackExecutor.h"
#include "model/KavioFolderMng.h"
#include "platform/files/AliasMng.h"
#include "platform/files/BasicFileInfo.h"
#include "viewers/FolderViewerMng.h"
#include "viewers/KavioViewersMng.h"

namespace kavio {

namespace FVM = FolderViewerMng;

FileMenuItem::FileMenuItem(QObject* parent) : MenuItem(parent) {
    Event_EnableMenu();
}

FileMenuItem::FileMenuItem(const FolderItem& item, QObject* parent) : FileMenuItem(parent) {
    if (!IsPresent(item)) {
        setVisible(false);
        // Leaves tag_ nil, so the item stays disabled as the delegated constructor set it.
        return;
    }
    SetCaption(item.DisplayName());
    setVisible(true);
    tag_ = item;
    // Needed again: the delegated constructor ran it while tag_ was still nil.
    Event_EnableMenu();
}

FileMenuItem::FileMenuItem(const FolderItem& item, KnownPresent, QObject* parent) : FileMenuItem(parent) {
    SetCaption(item.DisplayName());
    setVisible(true);
    tag_ = item;
    Event_EnableMenu();
}

bool FileMenuItem::IsPresent(const FolderItem& item) {
    if (item.IsNull()) return false;
    return !BasicFileInfo::CheckBasicalFileErr(item) || item == FVM::ViewerMng_Computerfolder();
}

namespace {

int g_choicesUnderWay = 0; // main thread

// Carries out a choice whose item was looked at.
void Choose(const FolderItem& item, bool folder) {
    bool shown = false;
    if (folder) {
        if (const ViewerRef front = FVM::GetFrontViewer()) {
            const int64_t before = FVM::ViewerMng_CountViewer();
            shown = front->Open(KavioFolderMng::NewKavioFolderForWindow(item));
            // False after the viewer opened the folder in a new window of
            // its own: that window is this choice's window.
            if (!shown && FVM::ViewerMng_CountViewer() > before) shown = true;
        }
    }
    if (!shown) KavioViewersMng::OpenFolderItem(item);
}

} // namespace

int FileMenuItem::ChoicesUnderWay() { return g_choicesUnderWay; }

bool FileMenuItem::Event_Action() {
    ++g_choicesUnderWay;
    // The thread gets copies of the item and its bookmark, so it does not depend on this menu item
    // still existing.
    StartDetachedBackgroundThread("kavio-menu-pick", [tag = tag_, record = AR] {
        FolderItem item = tag;
        bool folder = false;
        try {
            if (!IsPresent(item) && !record.isEmpty()) item = AliasMng::ResolveAlias(record, false);
            folder = IsPresent(item) && FVM::ViewerMng_IsFolderCanOpenViewer(item);
        } catch (const std::exception& e) {
            // Execution goes on to the Post with folder false, so the count still falls and
            // OpenFolderItem gets the item.
            ErrMng::LogError(QStringLiteral("FileMenuItem"), e);
        }
        MainThreadCallbackExecutor::Post([item, folder] {
            // Comes before Choose, so an error thrown there cannot leave the choice counted.
            --g_choicesUnderWay;
            Choose(item, folder);
        });
    });
    return true;
}

void FileMenuItem::Event_EnableMenu() { setEnabled(!tag_.IsNull()); }

} // namespace kavio
