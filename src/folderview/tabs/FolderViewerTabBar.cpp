/*
 * Gives a tab bar its themed parts while the base class runs it. The base bar obtains its tabs,
 * add button and separator through the factories here, and its background through the paint step.
 * Tabs and button receive this bar as their owner argument, whereas the separator gets its colours
 * and line width copied from the style.
 */
#include "folderview/tabs/FolderViewerTabBar.h"

#include "folderview/tabs/FolderViewerAddTabItem.h"
#include "folderview/tabs/FolderViewerTabItem.h"
#include "folderview/tabs/MivoTabSepBar.h"
#include "style/KavioStyle.h"
#include "style/KavioStyleGraphics.h"

#include <QtGui/QPainter>
#include <algorithm>

namespace kavio {

FolderViewerTabBar::FolderViewerTabBar(QWidget* parent) : MivoTabBar(parent) {}

// Defined here because the header only forward-declares KavioStyleGraphics, and unique_ptr needs
// the complete type to delete it.
FolderViewerTabBar::~FolderViewerTabBar() = default;

MivoTabItemRef FolderViewerTabBar::NewTabItem() { return std::make_shared<FolderViewerTabItem>(this); }

MivoTabItemRef FolderViewerTabBar::NewAddTabItem() { return std::make_shared<FolderViewerAddTabItem>(this); }

std::unique_ptr<MivoTabSepBar> FolderViewerTabBar::NewSepBar() {
    auto sep = std::make_unique<MivoTabSepBar>();
    const KavioStyleRef style = KavioStyle::StyleForPackage(QStringLiteral("app.folderView.tab.bar"));
    sep->BackgroundColor = style->PropColor(QStringLiteral("fillColor")).ToQColor();
    const QColor line = style->PropColor(QStringLiteral("lineColor")).ToQColor();
    sep->BarTopColor = line;
    sep->BarBottomColor = line;
    // Clamped in 64 bits before narrowing, so a huge theme value cannot wrap around: 100 becomes
    // 64 and -5 becomes -1.
    sep->TopLineWidth = int(std::clamp<int64_t>(style->PropInteger(QStringLiteral("lineWidth")), -1, 64));
    // BottomLineWidth stays 0: the strip has no bottom line.
    return sep;
}

KavioStyleGraphics& FolderViewerTabBar::StyleGraphics() {
    if (!SG) SG = std::make_unique<KavioStyleGraphics>(QStringLiteral("app.folderView.tab"));
    return *SG;
}

bool FolderViewerTabBar::Event_PaintBackground(QPainter& g) {
    StyleGraphics().FillRect(g, 0, 0, width(), height());
    return true;
}

} // namespace kavio
