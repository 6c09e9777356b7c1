// FolderViewerToolBar: the toolbar of a folder window, a ToolBarView that
// attaches to the one shared item store (FolderViewerMng::ToolBarDB), styles
// the labels the window places on it from the theme's "app.folderView.tool"
// ("textColor", "textFont", "textSize"; an empty font or a size of 0 leaves
// that part of the label's font; a caption wider than its label is drawn
// smaller, see FittingFont), and opens a chosen item: an existing
// folder a folder window can show goes to the window's own controller once
// the window has handed it over (SetInterface), anything else (a file, a
// ".pickup" file, a folder before the controller) to the application's
// open-document entry. A chosen item whose target is gone does nothing.
//
// When the bar opens it raises Open to its window first, whose handler sets
// the margins (the folder window: 257 left, 165 right), then collects its
// child controls (ChildConts), styles the labels among them, attaches to the
// store and draws.
//
// The bar holds its controller and a weak list of its children. Main thread
// only. Errors of the controller, the folder model or the application pass to
// the caller; a registry store that is no ToolBarDB is logged and the bar
// stays without store.
#pragma once

#include "folderview/toolbar/ToolBarView.h"
#include "viewers/ViewerInterfaceIF.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

namespace kavio {

class FolderViewerToolBar : public ToolBarView {
    Q_OBJECT

public:
    static constexpr const char* kStylePackage = "app.folderView.tool";

    explicit FolderViewerToolBar(QWidget* parent = nullptr);
    ~FolderViewerToolBar() override;

    // The controller of the bar's window; the previous one is released.
    void SetInterface(const ViewerRef& viewer);
    const ViewerRef& ViewerSelfInterface() const { return viewer_; }
    int64_t LastPaintedWidth() const { return lastPaintedWidth_; }
    // The bar's child controls, collected when the bar opened.
    const QList<QPointer<QWidget>>& ChildConts() const { return childConts_; }

Q_SIGNALS:
    // Raised to the window when the bar opens, before anything else.
    void Open();

protected:
    void Event_Open() override;
    void Event_Paint(QPainter& g) override;
    void Event_ItemSelected(const KavioFileRef& target, const FolderItem& file, const FileStat& facts) override;

private:
    void StyleLabels();

    ViewerRef viewer_;
    int64_t lastPaintedWidth_ = 0;
    QList<QPointer<QWidget>> childConts_;
};

} // namespace kavio
