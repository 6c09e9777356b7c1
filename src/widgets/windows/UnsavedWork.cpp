#include "widgets/windows/UnsavedWork.h"

#include "widgets/windows/WindowFront.h"
#include "widgets/windows/WindowList.h"

#include <QtCore/QPointer>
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
        if (!work->AskBeforeQuit()) return false;
    }
    return true;
}

} // namespace kavio::UnsavedWorkWindows
