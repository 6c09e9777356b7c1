// MivoTabDragWindow: what a tab bar needs of the floating window that carries
// a dragged tab (MivoTabDragging), and the factory through which the bar
// makes one per drag.
//
// The bar makes a window when a press on a tab has been pulled past the drag
// threshold, calls StartDrag once with the dragged item, and keeps no
// reference to the window afterwards. From then on the window decides
// everything: it follows the drag by watching the source bar's own mouse
// events (install an event filter on item->Parent(); Qt keeps sending the
// moves and the release to the pressed bar wherever the pointer goes),
// reorders the tab through the bar's TabReorder and ends with TabTearoff.
// The bar's own release only shows the item again and ends the press, after
// the window's filter has seen it; an owner that closes the source window in
// answer to TabTearoff must do so with deleteLater.
//
// Ownership: the window the factory makes owns itself (it is deleted when its
// drag ends); the bar never deletes it. A factory may answer nullptr (no
// window can be shown); the bar then logs it and the press goes on as a drag
// without a floating picture.
//
// The factory is registered once for the whole program at start-up; a bar may
// be given its own (tests hand in a fake that records the call). Main thread
// only.
#pragma once

#include <functional>

namespace kavio {

class MivoTabBar;
class MivoTabItem;

class MivoTabDragWindow {
public:
    virtual ~MivoTabDragWindow() = default;
    // Starts carrying item (a tab or a system item of its Parent() bar).
    virtual void StartDrag(MivoTabItem* item) = 0;
};

// Makes the window for one drag out of source.
using MivoTabDragFactory = std::function<MivoTabDragWindow*(MivoTabBar& source)>;

// The program's factory; an empty function unregisters it.
void RegisterTabDragFactory(MivoTabDragFactory factory);
// The registered factory, or an empty function while none is.
MivoTabDragFactory RegisteredTabDragFactory();

} // namespace kavio
