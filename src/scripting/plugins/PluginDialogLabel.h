// PluginDialogLabel: a label of the plug-in authoring dialogs (the element
// editor and its type selector), placed at its designed rectangle. `points`
// 0 keeps the system font as it is; a size below the system's usual 12 makes
// the font that many points smaller (a hint line). Main thread only.
#pragma once

#include "runtime/PlainText.h"

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtWidgets/QLabel>
#include <algorithm>

namespace kavio {

inline QLabel* PluginDialogLabel(QWidget* parent, const QString& text, const QRect& rect, int points,
                                 Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto* label = PlainText::NewLabel(text, parent);
    if (points > 0 && points < 12) {
        QFont font = label->font();
        font.setPointSizeF(std::max(6.0, font.pointSizeF() - (12 - points)));
        label->setFont(font);
    }
    label->setAlignment(alignment);
    label->setGeometry(rect);
    return label;
}

} // namespace kavio
