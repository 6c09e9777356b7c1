// KavioPanelBaseIF: the one way the folder window drives the panel of its
// current tab, thumbnail grid or single picture. The window hands the panel
// its folder, icon size, first visible item and controller, asks it for the
// visible range and its column and row counts, forwards its keys, positions
// the control ViewObject answers and asks it to redraw.
//
// The window's order when it brings a panel up to date: GetImgSize (and
// ChangeSize with the tab's icon size when they differ); GetXCount and
// ViewRange; FirstNum, and FirstNum set to the first item of the row that
// holds the tab's first index when it differs; GetXCount and GetYCount for
// its scroll bar; CrFolder, and SetFolder with the tab's folder when that is
// another object; Redraw.
//
// Item numbers are 1-based. Main thread only; what an operation raises is
// said by the implementing panel.
#pragma once

#include "core/geometry/Coordinates.h"
#include "model/KavioFolder.h"
#include "runtime/Picture.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QString>
#include <cstdint>

class QWidget;

namespace kavio {

class KavioPanelBaseIF {
public:
    virtual ~KavioPanelBaseIF() = default;

    // The icon size in points the panel draws its items at.
    virtual void ChangeSize(int64_t size) = 0;
    virtual void ClosePanel() = 0;
    // The number of items of the folder shown; 0 without a folder.
    virtual int64_t Count() = 0;
    // The folder shown; never nullptr (a panel without folder answers an
    // empty one).
    virtual KavioFolderRef CrFolder() = 0;
    virtual int64_t GetImgSize() = 0;
    // Columns and rows of the grid as the window's scroll bar counts them.
    virtual int64_t GetXCount() = 0;
    virtual int64_t GetYCount() = 0;
    // A key character (KeyTranslator); true when the panel used it.
    virtual bool PostKeyEvent(const QString& key) = 0;
    // The whole control is painted anew at the next update.
    virtual void Redraw() = 0;
    virtual void SetFolder(const KavioFolderRef& folder) = 0;
    // The items the panel counts as visible: first number and count.
    virtual Coordinates::sRange ViewRange() = 0;
    virtual ViewerRef ViewerSelfInterface() = 0;
    virtual void SetViewerSelfInterface(const ViewerRef& viewer) = 0;
    // The item the window wants shown first, stored as given.
    virtual int64_t FirstNum() = 0;
    virtual void SetFirstNum(int64_t num) = 0;
    // The control itself, for the window to place and show.
    virtual QWidget* ViewObject() = 0;
    // The picture the panel shows, for the window's status; nullptr when none.
    virtual Picture GetPreview() = 0;
};

} // namespace kavio
