/*
 * Dresses the add-tab button in the inactive tab's style: the constructor prepares the icon once,
 * and the paint steps use it with one drawing object shared by all these buttons.
 */
#include "folderview/tabs/FolderViewerAddTabItem.h"

#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/tabs/TabPainting.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"

#include <memory>

namespace kavio {

FolderViewerAddTabItem::FolderViewerAddTabItem(MivoTabBar* bar) : MivoTabAddTabItem(bar) {
    // The base has made the plus sign; the theme's picture replaces it.
    const KavioStyleRef style = StyleGraphics().Style();
    const Picture img = style ? style->PropImg(QStringLiteral("addImg")) : Picture();
    if (!img) return;
    // A deep copy, so that clearing the white changes this button's pixels and not those of the
    // style's picture.
    QImage image = img->Image().copy();
    TabPainting::MakeWhiteTransparent(image);
    Icon = PictureObject::FromImage(image, img->HorizontalResolution(), img->VerticalResolution());
}

KavioStyleGraphics& FolderViewerAddTabItem::StyleGraphics() {
    static std::unique_ptr<KavioStyleGraphics> SG;
    if (!SG) SG = std::make_unique<KavioStyleGraphics>(QStringLiteral("app.folderView.tab.inactive"));
    return *SG;
}

bool FolderViewerAddTabItem::Event_PaintBackground(QPainter& g, QSize size) {
    PaintStyledTabShape(StyleGraphics(), g, size);
    return true;
}

bool FolderViewerAddTabItem::Event_PaintIcon(QPainter&, const sRect&) {
    // Emptied before the default step runs, so the icon isn't joined by the title's text.
    if (Icon) Title.clear();
    return false;
}

} // namespace kavio
