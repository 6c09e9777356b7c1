// FolderViewerItemContext: the context menu of a folder window's thumbnail
// grid. CreateMenu fills the menu the window shows with the entries that fit
// the viewer's folder, selection, history and clipboard; DoAction runs the
// chosen entry through the folder-window commands (ViewerCommandHooks) or
// the viewer. Each entry built here carries its Command in QAction::data(),
// and DoAction dispatches by that id, never by caption, so two entries that
// happen to read alike never run each other's command.
//
// The open-with submenu comes from the file operations, which register an
// OpenWithFiller at start-up; until then the submenu and its default-
// application entry are left out. Their entries open their files through
// their own actions and carry no Command.
//
// Main thread only. CreateMenu never fails towards its caller (a failure is
// logged as "ERROR" under "FolderViewerItemContext"; what was appended
// stays); DoAction passes a command's failure on.
#pragma once

#include "core/input/KeyState.h"
#include "runtime/FolderItem.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace kavio {

// Appends captioned entries and separators to a menu.
class ContextualMenu {
public:
    explicit ContextualMenu(QMenu* base) : Base(base) {}
    // A new entry with that caption and `data` as its QAction::data().
    QAction* AddRow(const QString& caption, const QVariant& data = QVariant());
    void AddSeparator();
    QMenu* MenuBase() const { return Base; }

protected:
    QMenu* Base;
};

namespace FolderViewerItemContext {

// The entries' commands (their numbers are their places in the menu).
enum class Command : int {
    Back = 1,
    Prev = 2,
    Open = 4,
    OpenInNewTab = 7,
    EditName = 9,
    ShowInFinder = 10,
    ShowOrg = 11,
    Duplicate = 12,
    MoveToTrash = 13,
    RemovePickup = 14,
    NewFolder = 16,
    NewPickup = 17,
    CopyImg = 19,
    CopyPath = 20,
    CopyFileName = 21,
    ToJPEG = 23,
    ToTIFF = 24,
    ToPNG = 25,
    PrintImg = 27,
    PrintList = 28,
    PasteImg = 30,
    PasteImgSpecial = 31,
};

// Fills `item` with one entry per application that opens every file (the
// default application first); with `clear`, removes its entries first.
using OpenWithFiller = std::function<void(QMenu& item, const QList<FolderItem>& files, bool clear)>;
// An empty function removes the filler.
void SetOpenWithFiller(OpenWithFiller filler);

// Appends the entries for the viewer's present situation to `base`;
// nothing for a null viewer. The Option (Alt) key is read from `keys`
// (the system's when null).
void CreateMenu(QMenu* base, const ViewerRef& viewer, std::shared_ptr<const KeyState> keys = nullptr);
// The Command an entry carries; 0 for another entry.
int CommandOf(const QAction* item);
// Runs the entry's command; nothing for a null viewer or item, a current
// folder that no longer exists, or an entry without Command.
void DoAction(const QAction* item, const ViewerRef& viewer);

} // namespace FolderViewerItemContext
} // namespace kavio

Q_DECLARE_METATYPE(kavio::FolderViewerItemContext::Command)
