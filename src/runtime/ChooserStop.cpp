/*
 * Adds an optional extra button that ends its dialog.
 */
#include "runtime/ChooserStop.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>

namespace kavio {

void ChooserStop::AddTo(QDialogButtonBox& buttons, QDialog& dialog) const {
    if (caption.isEmpty()) return;
    QPushButton* stop = buttons.addButton(caption, QDialogButtonBox::ResetRole);
    stop->setAutoDefault(false);
    // Copies `pressed`, so the button does not depend on this object's lifetime; the dialog must
    // outlive the click, and as context it ends the connection.
    QObject::connect(stop, &QPushButton::clicked, &dialog, [&dialog, pressed = pressed] {
        if (pressed) pressed();
        dialog.reject();
    });
}

} // namespace kavio
