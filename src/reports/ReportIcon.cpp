/*
 * Supplies the pieces the report windows have in common: a 64 by 64 picture, labels at fixed
 * places and the switch between editing and sending. The functions keep no state; a window passes
 * in its own widgets.
 */
#include "reports/ReportIcon.h"

#include "model/bundle/BundlePictures.h"
#include "picture/edit/MPicMng.h"
#include "runtime/Picture.h"
#include "runtime/PlainText.h"

#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

namespace kavio {

QImage ReportIconPicture() {
    const Picture picture = MPicMng::NewMPicture(64, 64, 32, 1, 1);
    QImage& image = picture->Image();
    // Filled first, so the grey shows through transparent parts of the icon and remains as a plain
    // square when there is no icon.
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    // The package's icon stands for the program: ours comes with its data.
    if (const Picture icon = KavioAppIcon()) {
        QPainter p(&image);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRect(0, 0, 64, 64), icon->Image());
    }
    return image;
}

QLabel* ReportLabel(QWidget* parent, const QString& text, const QRect& place, int pixels, bool bold) {
    auto* label = PlainText::NewLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setGeometry(place);
    // The height decides: a place 30 high stays on one line, one of 31 wraps.
    label->setWordWrap(place.height() > 30);
    return label;
}

void ShowSending(QLabel* note, const QList<QWidget*>& controls, bool sending) {
    // Ending the sending state enables every other control in the list, including one that was
    // disabled beforehand.
    note->setVisible(sending);
    for (QWidget* control : controls) {
        if (auto* area = qobject_cast<QPlainTextEdit*>(control))
            area->setReadOnly(sending);
        else if (auto* field = qobject_cast<QLineEdit*>(control))
            field->setReadOnly(sending);
        else
            control->setEnabled(!sending);
    }
}

} // namespace kavio
