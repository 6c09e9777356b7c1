#include "style/StylePackages.h"

#include "style/KavioStyleMng.h"

namespace kavio::StylePackages {

namespace {
using namespace KavioStyleMng;

// A drawing object's rectangle fill reads the pattern and falls back to the colour.
const PropertyUse kFillPatt{"fillPatt", TypePattern};
const PropertyUse kFillColor{"fillColor", TypeColor};
const PropertyUse kLineColor{"lineColor", TypeColor};
const PropertyUse kLineWidth{"lineWidth", TypeInteger};
const PropertyUse kTextColor{"textColor", TypeColor};
const PropertyUse kTextFont{"textFont", TypeString};
const PropertyUse kTextSize{"textSize", TypeInteger};
const PropertyUse kSelectColor{"selectColor", TypeColor};
const PropertyUse kIconTemplate{"iconTemplate", TypeTemplate};
const PropertyUse kCloseboxImg{"closeboxImg", TypePicture};
const PropertyUse kAddImg{"addImg", TypePicture};
} // namespace

const std::vector<PackageUse>& All() {
    static const std::vector<PackageUse> all = {
        // The style test window paints the widest path with drawing objects.
        {"app", {kFillColor, kLineColor, kLineWidth, kTextColor, kTextFont, kTextSize}},
        // The thumbnail grid: the panel's fill, its cells, the window's background.
        {"app.folderView.panel",
         {kFillPatt, kFillColor, kLineColor, kSelectColor, kTextColor, kTextFont, kTextSize, kIconTemplate}},
        {"app.folderView.panel.pickup",
         {kFillColor, kLineColor, kSelectColor, kTextColor, kTextFont, kTextSize, kIconTemplate}},
        {"app.folderView.dirList", {kFillColor, kTextColor, kTextFont, kTextSize}},
        {"app.folderView.preview", {kFillPatt, kFillColor}},
        {"app.folderView.preview.list", {kFillColor, kTextColor, kTextFont, kTextSize}},
        {"app.folderView.tool", {kFillPatt, kFillColor, kSelectColor, kTextColor, kTextFont, kTextSize}},
        {"app.folderView.sep", {kFillColor, kLineColor, kLineWidth}},
        {"app.folderView.tab", {kFillPatt, kFillColor}},
        {"app.folderView.tab.bar", {kFillColor, kLineColor, kLineWidth}},
        {"app.folderView.tab.active",
         {kFillPatt, kFillColor, kLineColor, kLineWidth, kTextColor, kTextFont, kTextSize, kCloseboxImg}},
        {"app.folderView.tab.inactive",
         {kFillPatt, kFillColor, kLineColor, kLineWidth, kTextColor, kTextFont, kTextSize, kCloseboxImg, kAddImg}},
        {"app.pictureView.tab", {kFillPatt, kFillColor}},
        {"app.pictureView.tab.bar", {kFillColor, kLineColor, kLineWidth}},
        // Picture tabs are drawn as rounded shapes: outline and fill, no pattern.
        {"app.pictureView.tab.active",
         {kFillColor, kLineColor, kLineWidth, kTextColor, kTextFont, kTextSize, kCloseboxImg}},
        {"app.pictureView.tab.inactive",
         {kFillColor, kLineColor, kLineWidth, kTextColor, kTextFont, kTextSize, kCloseboxImg}},
    };
    return all;
}

} // namespace kavio::StylePackages
