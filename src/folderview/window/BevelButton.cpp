/*
 * Turns Qt's click and show events into the button's own signals, and keeps the given picture
 * beside the icon made from it.
 */
#include "folderview/window/BevelButton.h"

#include <QtGui/QPixmap>

namespace kavio {

BevelButton::BevelButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Qt toggles a checkable button before it emits clicked, so Action handlers read the new
    // Value(); SetValue raises no Action.
    connect(this, &QToolButton::clicked, this, [this] { Q_EMIT Action(); });
}

void BevelButton::SetIcon(const Picture& picture) {
    picture_ = picture;
    if (!picture) {
        setIcon(QIcon());
        return;
    }
    setIcon(QIcon(QPixmap::fromImage(picture->Image())));
    setIconSize(picture->Image().size());
}

void BevelButton::showEvent(QShowEvent* event) {
    QToolButton::showEvent(event);
    if (opened_) return;
    opened_ = true;
    Q_EMIT Open();
}

} // namespace kavio
