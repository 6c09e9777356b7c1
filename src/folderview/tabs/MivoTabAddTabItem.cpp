/*
 * Draws the plus button and turns a press on it into a new tab at the end of its bar. The
 * constructor sets the sizes that AreaIcon later centres with.
 */
#include "folderview/tabs/MivoTabAddTabItem.h"

#include "core/geometry/GraphicsUtil.h"
#include "folderview/tabs/MivoTabBar.h"
#include "folderview/tabs/TabPainting.h"
#include "picture/edit/MPicMng.h"

#include <QtGui/QPainter>
#include <cmath>

namespace kavio {

MivoTabAddTabItem::MivoTabAddTabItem(MivoTabBar* bar) : MivoTabItem(bar) {
    Icon = PlusPicture(BorderColor);
    Title.clear();
    IconSize = 16;
    HasCloseBox = false;
    Width = 20;
}

Picture MivoTabAddTabItem::PlusPicture(const QColor& colour) {
    Picture plus = MPicMng::NewMPicture(16, 16, 32, 1, 1);
    {
        // The inner block ends the painter before the image's pixels are changed below.
        QPainter g(&plus->Image());
        GraphicsUtil::DrawPenLine(g, 5, 8, 11, 8, 2, colour);
        GraphicsUtil::DrawPenLine(g, 8, 5, 8, 11, 2, colour);
    }
    TabPainting::MakeWhiteTransparent(plus->Image());
    return plus;
}

bool MivoTabAddTabItem::MouseDown(int64_t x, int64_t y) {
    const int a = AreaAt(x, y);
    MivoTabBar* bar = Parent();
    // Index -1 is out of range, which InsertNewTab takes as "append".
    if (bar && a >= kAreaItem) bar->InsertNewTab(true, -1);
    return false;
}

Coordinates::sRect MivoTabAddTabItem::AreaIcon() const {
    // With Width 20 and IconSize 16, x is trunc(2 - 1) = 1.
    return {int64_t(std::trunc((Width - IconSize) * 0.5 - 1)), int64_t(std::trunc((Height - IconSize) * 0.5 - 1)),
            IconSize, IconSize};
}

} // namespace kavio
