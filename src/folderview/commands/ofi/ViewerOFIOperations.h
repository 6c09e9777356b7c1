// ViewerOFIOperations: the folder-window commands as one table of
// operations, the way the folder window's menu handlers reach them. The
// default table holds the commands of ViewerOptionalFuncsInterface; tests
// put a recorder in its place.
//
// Entries of parts above the commands (the renamer, and the makers of the
// Core Image filter task and the graphics plug-in task) are empty until
// those parts fill them at start-up. An empty entry is a command that is not there: Call logs
// "<name>: not available, nothing done" under "ViewerOptionalFuncsInterface"
// and answers "not done" (false, nullptr or the nil item), and the folder
// window keeps its menu items disabled (IsThere).
//
// Main thread only: the table is read and filled on the main thread, like
// the commands it holds. Errors of an operation pass to the caller.
#pragma once

#include "folderview/commands/ViewerInterface.h"
#include "runtime/FolderItem.h"

#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace kavio {
class MivoImgEditor;
class PicEditTask;
namespace ZbCoreImage {
class ZbCIFilter;
}
} // namespace kavio

namespace kavio::ViewerOFIOperations {

using Viewer = ViewerInterfaceRef;
using PicEditTaskRef = std::shared_ptr<PicEditTask>;
using CIFilterRef = std::shared_ptr<ZbCoreImage::ZbCIFilter>;

struct Table {
    // --- commands of the command layer
    std::function<bool(const Viewer&, bool withSettings)> PasteImg;
    std::function<void(const Viewer&)> AddtoFavorite;
    std::function<bool(const Viewer&)> DelFromPickup;
    std::function<void(const Viewer&)> ShowInFinder;
    std::function<void(const Viewer&, int64_t labelNumber)> SetLabel;
    std::function<bool(const Viewer&)> CreateFolder;
    std::function<void(const Viewer&, bool inNewTabs)> Open;
    std::function<void(const Viewer&)> QuickLook;
    std::function<void(const Viewer&)> ShowRoot;
    std::function<bool(const Viewer&)> TrashAll;
    std::function<bool(const Viewer&)> Duplicate;
    std::function<bool(const Viewer&)> CreateIcon;
    std::function<void(const Viewer&)> SlideShow;
    std::function<void(const Viewer&)> SetViewerAsDefault;
    std::function<void()> Info_Open;
    std::function<void()> Info_Close;
    // The folder chosen in the go-to-folder dialog; the nil item when cancelled.
    std::function<FolderItem(const Viewer&)> GoFolder;

    // --- commands of later parts (empty until filled)
    // Converts the selected pictures to the format of a Mac type code ("JPEG",
    // "TIFF", "PNGf"); true when conversions were posted.
    std::function<bool(const Viewer&, const QString& macType)> ExchangeTo;
    std::function<void(const Viewer&)> CreateHTML;
    std::function<void(const Viewer&)> ExportPicture;
    std::function<void(const Viewer&)> PrintSelection;
    std::function<void(const Viewer&)> PrintKavioFolder;
    std::function<void(const Viewer&)> OpenRenamer;
    // Applies the edit to the selected pictures (its settings dialog first
    // when asked); true when posted.
    std::function<bool(const Viewer&, const PicEditTaskRef& task, bool settingFirst)> PostPicEditTask;
    // The edit task of a Core Image filter previewed in the editor (nullptr:
    // the thumbnail grid is shown).
    std::function<PicEditTaskRef(MivoImgEditor* editor, const CIFilterRef& filter)> NewCoreImageFilterTask;
    // The edit task of the graphics plug-in of the chosen MPicPluginItem.
    std::function<PicEditTaskRef(int64_t itemIndex)> NewPluginTask;
};

// The table the handlers call. Later parts fill their entries here.
Table& Current();
// The table of the commands as they are now (the later parts' entries empty).
Table Defaults();
// Current() back to Defaults() (tests).
void Reset();

// Whether the entry holds an operation.
template <class F>
bool IsThere(const std::function<F>& entry) {
    return bool(entry);
}

// Logs the missing operation (see the file comment).
void LogMissing(const char* name);

// Runs the entry; when it is empty, logs it and answers R{} (not done).
template <class R, class... P, class... A>
R Call(const std::function<R(P...)>& entry, const char* name, A&&... args) {
    if (!entry) {
        LogMissing(name);
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    return entry(std::forward<A>(args)...);
}

} // namespace kavio::ViewerOFIOperations
