// PictureViewerIF: one picture window as the picture-viewer registry sees it
// (PictureViewerMng). The picture viewer implements it
// (PictureViewerInterface) and registers its maker with
// PictureViewerMng::SetViewerMaker at start-up; tests register fakes.
//
// A viewer owns its window status (PictureWindowStatus: geometry and a tab
// table of PictureViewerStatus histories) and its window. Every operation
// belongs to the main thread except Redraw, which hands itself to the main
// thread when called elsewhere. Errors pass to the caller except in Redraw
// and Files.
#pragma once

#include "model/KavioFile.h"
#include "runtime/Object.h"
#include "viewers/status/PictureWindowStatus.h"

#include <memory>
#include <vector>

class QWidget;

namespace kavio {

class PictureViewerIF;
using PictureViewerRef = std::shared_ptr<PictureViewerIF>;

class PictureViewerIF : public Object {
public:
    QString FullTypeName() const override { return QStringLiteral("PictureViewerInterface"); }

    // Closes the viewer. With askUser the window asks once for all tabs and
    // then each tab, the last first; the first refusal keeps the tabs left
    // and answers false. Without, it closes at once: unregistered, window
    // closed, tab table cleared. True when closed.
    virtual bool Close(bool askUser) = 0;
    // Applies the status to the window (full: also the full redraw).
    virtual void Redraw(bool full) = 0;
    void Redraw() { Redraw(false); }
    // A new last tab showing the file (nullptr: the home folder), made
    // current; redrawn, not shown. True.
    virtual bool OpenTab(const KavioFileRef& file) = 0;
    // Shows the window when there is one. Always false.
    virtual bool Show() = 0;
    // A new window on the same status (theme change); nothing when closed.
    virtual void Reflesh() = 0;
    // The window status. Never nullptr.
    virtual PictureWindowStatusRef Status() const = 0;
    // The window; nullptr once closed.
    virtual QWidget* ViewerWindow() const = 0;
    // No window, or it is closed.
    virtual bool IsClosed() const = 0;
    // The current tab's file; an empty file object when it shows none.
    virtual KavioFileRef File() const = 0;
    // The file of every tab, in tab order (tabs without one left out).
    virtual std::vector<KavioFileRef> Files() const = 0;
};

} // namespace kavio
