// PictureFilterMenu: a menu item standing for one saved filter file, as the
// Picture menu's list of saved filters holds them (its template item derives
// from it). The file is read once, by SetFolderItem: a file that gives a
// filter (size 1 or more) shows the item with the file's display name; a
// missing file, one that does not open, or one whose size field is below 1
// or above the largest size leaves the item without a filter, hidden.
//
// In every enabling pass the item disables itself, runs EnableMenuEvent (the
// share of a subclass), stays enabled only when it was enabled by then and
// holds a filter, and is visible exactly when it holds one: the template,
// which holds none, never shows. Windows with an editable picture enable the
// items in their own pass afterwards.
//
// GetFilter answers the held filter object itself; the filter task copies
// it, so tasks started from one item never share a running filter.
//
// Main thread only. Nothing is reported: a file that gives no filter only
// hides the item.
#pragma once

#include "picture/edit/PictureFilter.h"
#include "runtime/FolderItem.h"
#include "runtime/menus/MenuItem.h"

namespace kavio {

class PictureFilterMenu : public MenuItem {
    Q_OBJECT
public:
    explicit PictureFilterMenu(QObject* parent = nullptr);

    void SetFolderItem(const FolderItem& file);
    PictureFilterRef GetFilter() const { return filter_; }

    void EnableMenu() override;

protected:
    // The item's own enabling event, for subclasses; nothing by default.
    virtual void EnableMenuEvent() {}

private:
    PictureFilterRef filter_;
};

} // namespace kavio
