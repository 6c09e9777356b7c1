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

void Show(const FolderItem& item) {
    if (item.IsNull() || !item.Exists()) return;
    QPointer<QuickLookWindow>& window = Window();
    // One preview at a time: the shown one ends before the next starts.
    Hide();
    window = new QuickLookWindow();
    window->SetItem(item);
    window->show();
    window->raise();
    window->activateWindow();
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
