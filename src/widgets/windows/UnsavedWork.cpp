#include "widgets/windows/UnsavedWork.h"

#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace kavio::UnsavedWorkWindows {

bool AskAllBeforeQuit() {
    // A question runs an event loop: a window may go meanwhile.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : WindowList::Open()) windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        auto* work = dynamic_cast<UnsavedWork*>(window.data());
        if (!work || !work->HoldsUnsavedWork()) continue;
        WindowFront::ShowInFront(window);
        if (!work->AskBeforeQuit()) {
            // Cancel: the window that asked stays in front, with its work.
            // The question's end gives the keys back to the modal dialog
            // (when one runs), which may stand over the window: it is
            // brought forward again once that is done.
            if (window) {
                WindowFront::ShowInFront(window);
                QTimer::singleShot(0, window, [window] { WindowFront::ShowInFront(window); });
            }
            return false;
        }
    }
    return true;
}

} // namespace kavio::UnsavedWorkWindows
