#include "runtime/ChooserStop.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

namespace kavio {

void ChooserStop::AddTo(QFileDialog& dialog) const {
    if (caption.isEmpty()) return;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    if (!buttons) return;
    QPushButton* stop = buttons->addButton(caption, QDialogButtonBox::ResetRole);
    stop->setAutoDefault(false);
    QObject::connect(stop, &QPushButton::clicked, &dialog, [&dialog, pressed = pressed] {
        if (pressed) pressed();
        dialog.reject();
    });
}

} // namespace kavio
