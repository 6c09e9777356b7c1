#include "folderview/commands/quicklook/KavioQuickLookMng.h"

#include "folderview/commands/quicklook/QuickLookWindow.h"

#include <QtCore/QFile>
#include <QtCore/QPointer>

namespace kavio::KavioQuickLookMng {

namespace {

// The preview window; it deletes itself when closed.
QPointer<QuickLookWindow>& Window() {
    static QPointer<QuickLookWindow> window;
    return window;
}

} // namespace

void Init() { Hide(); }

namespace {

// A new preview window, the shown one ended first (one preview at a time),
// given its item by `set` and shown at once, loading.
template <class Set>
void ShowNew(Set set) {
    Hide();
    QPointer<QuickLookWindow>& window = Window();
    window = new QuickLookWindow();
    set(*window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void Show(const FolderItem& item) {
    if (item.IsNull()) return;
    ShowNew([&item](QuickLookWindow& window) { window.SetItem(item); });
}

void Show(const KavioFileRef& file) {
    if (!file || file->LastKnownItem().IsNull()) return;
    ShowNew([&file](QuickLookWindow& window) { window.SetFile(file); });
}

void Show(const QString& path) {
    if (path.isEmpty()) {
        Hide();
        return;
    }
    Show(FolderItem::FromNativeBytes(QFile::encodeName(path)));
}

void Hide() {
    QPointer<QuickLookWindow>& window = Window();
    if (!window) return;
    QuickLookWindow* shown = window.data();
    window = nullptr;
    shown->close(); // deletes itself
}

bool IsShown() {
    const QPointer<QuickLookWindow>& window = Window();
    return window && window->isVisible();
}

FolderItem ShownItem() { return IsShown() ? Window()->Item() : FolderItem(); }

void TerminateKavioQuickLookMng() { Hide(); }

} // namespace kavio::KavioQuickLookMng
