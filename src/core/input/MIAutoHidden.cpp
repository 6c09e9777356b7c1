/*
 * The constructor's text serves twice, as caption and as DefaultText, so that EnableMenu can undo
 * a retitling before it hides the item.
 */
#include "core/input/MIAutoHidden.h"

namespace kavio {

MIAutoHidden::MIAutoHidden(const QString& text, QObject* parent) : MenuItem(parent), DefaultText(text) {
    SetCaption(text);
}

void MIAutoHidden::EnableMenu() {
    if (!DefaultText.isEmpty()) SetCaption(DefaultText);
    setVisible(false);
}

bool MIAutoHidden::IsEventImplemented(const QString& eventName) const {
    return eventName.compare(QLatin1String("EnableMenu"), Qt::CaseInsensitive) == 0;
}

} // namespace kavio
