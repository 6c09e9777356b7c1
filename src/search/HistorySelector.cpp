/*
 * Trims the shared history, runs the go-to-folder dialog modally over it as a sheet or a window of
 * its own, and hands back the folder its controller holds once exec returns.
 */
#include "core/util/MacSysInfoMng.h"
#include "search/HistorySearch.h"
#include "search/WinHisSearch.h"
#include "search/WinHisSearchSheet.h"

namespace kavio::HistorySearch {

namespace {
// The go-to-folder dialog lists at most this many of the newest folders.
constexpr int64_t kSelectorHistoryLimit = 1001;
} // namespace

FolderItem OpenSelector(const QString& /*text*/, QWidget* window, const FolderItem& baseFolder) {
    const std::shared_ptr<FolderHistory> history = Shared();
    history->InitHistorySearch();
    history->CutTo(kSelectorHistoryLimit);
    if (window && MacSysInfoMng::MacSys_IsRunningOnMacOSX()) {
        WinHisSearchSheet sheet(window);
        sheet.Controller().BaseDir = baseFolder;
        sheet.exec();
        // Copied out before Event_Close, so the answer does not depend on what closing does to the
        // controller.
        const FolderItem result = sheet.Controller().Result;
        sheet.Event_Close();
        return result;
    }
    WinHisSearch dialog;
    dialog.exec();
    return dialog.Controller().Result;
}

} // namespace kavio::HistorySearch
