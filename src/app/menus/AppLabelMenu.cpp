/*
 * Gives the seven label items their final captions and icons. InitLabelMenu finds an item by
 * index, takes its name and colour from MacSysInfoMng and turns the colour into an icon through
 * LabelDot. The items must already be on the application's bar, where the File menu's table puts
 * them with placeholder captions.
 */
#include "app/menus/AppLabelMenu.h"

#include "core/util/MacSysInfoMng.h"
#include "picture/edit/MPicMng.h"
#include "runtime/RuntimeException.h"
#include "runtime/menus/Menus.h"

#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

namespace kavio::AppLabelMenu {

Picture LabelDot(const Color& color) {
    Picture picture = MPicMng::NewMPicture(16, 16, 32, 1, 1);
    QImage& image = picture->Image();
    // The mask: nothing shows but the circle filling the picture.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color.ToQColor());
    painter.drawEllipse(QRectF(0, 0, image.width(), image.height()));
    return picture;
}

void InitLabelMenu() {
    // Starts at 1 because index 0 of the same name is the "None" item, which keeps its caption and
    // gets no dot.
    for (int64_t index = 1; index <= 7; ++index) {
        MenuItem* item = Menus::ItemAs<MenuItem>(QStringLiteral("FileLabelItem"), index);
        if (!item) throw NilObjectException(QStringLiteral("FileLabelItem(%1)").arg(index));
        item->SetCaption(MacSysInfoMng::MacSys_GetLabelStrAtIndex(index));
        const Picture dot = LabelDot(MacSysInfoMng::MacSys_GetLabelColorAtIndex(index));
        // fromImage makes a pixmap of its own from the pixels, so the icon does not depend on dot.
        item->setIcon(QIcon(QPixmap::fromImage(dot->Image())));
    }
}

} // namespace kavio::AppLabelMenu
