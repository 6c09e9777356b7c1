// FolderViewerAddTabItem: the add-tab button of a folder window's tab bar. A
// MivoTabAddTabItem drawn with its own drawing object for
// "app.folderView.tab.inactive" (apart from the tabs' one, made on first need
// and shared by every folder window): the tab-shaped fill and border lines,
// and the theme's "addImg" picture (its white made transparent) in place of
// the plus sign when the theme has one; the picture is scaled into the
// button's 16 × 16 icon area by the default icon step.
//
// Main thread only. The constructor raises the picture factory's exception as
// the base button's does.
#pragma once

#include "folderview/tabs/MivoTabAddTabItem.h"

namespace kavio {

class KavioStyleGraphics;

class FolderViewerAddTabItem : public MivoTabAddTabItem {
    Q_OBJECT

public:
    explicit FolderViewerAddTabItem(MivoTabBar* bar);

    static KavioStyleGraphics& StyleGraphics();

protected:
    bool Event_PaintBackground(QPainter& g, QSize size) override;
    // With an Icon the title is emptied; the default step draws the icon.
    bool Event_PaintIcon(QPainter& g, const sRect& r) override;
};

} // namespace kavio
