// ViewerOptionalFuncsInterface::ViewerOFICallbacks: the target of the one-shot
// "ContentsChanged" listeners that the new-folder and paste commands leave on
// a folder. Once the folder has reloaded, the callback looks the new item up
// by name in the folder its controller shows then, selects it alone and
// brings it into view; after a new folder it also opens the rename sheet on
// it. An item not (yet) in the folder is not looked for again.
//
// Ownership: the folder's event queue holds the MivoCallback, the callback
// holds this object strongly, and this object holds the controller strongly,
// so a waiting listener keeps the controller alive while the folder lives.
// Main thread only (the folder fires "ContentsChanged" there). Errors of the
// controller and the rename sheet pass to the folder's event queue.
#pragma once

#include "core/threads/MivoCallback.h"
#include "folderview/commands/ViewerInterface.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace kavio::ViewerOptionalFuncsInterface {

class ViewerOFICallbacks : public QObject {
    Q_OBJECT

public:
    explicit ViewerOFICallbacks(ViewerInterfaceRef viewer);

    ViewerInterfaceRef VIF;

    Q_INVOKABLE void PasteImg(const QString& name);
    Q_INVOKABLE void CreateFolder(const QString& name);

    // A callback on a new ViewerOFICallbacks for the viewer, calling the
    // named body with the item's name; it holds its target strongly.
    static MivoCallbackRef CreateCallback_PasteImg(const ViewerInterfaceRef& viewer, const QString& name);
    static MivoCallbackRef CreateCallback_CreateFolder(const ViewerInterfaceRef& viewer, const QString& name);

private:
    // Selects the item of this name alone; its number, 0 when there is none.
    int PrSelectByName(const QString& name);
};

} // namespace kavio::ViewerOptionalFuncsInterface
