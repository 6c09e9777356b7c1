// The prompter that shows real dialogs: the standard message box and WinAsk.
#include "core/errors/Prompter.h"
#include "core/errors/WinAsk.h"
#include "messages/MC.h"
#include "runtime/PlainText.h"
#include "runtime/RuntimeException.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace kavio {

namespace {

void RequireWidgets() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw UnsupportedOperationException(QStringLiteral("No dialog can be shown without a GUI application"));
    }
}

class QtDialogPrompter : public Prompter {
public:
    MessageButton ShowMessage(const MessageRequest& request) override {
        RequireWidgets();
        QMessageBox box;
        box.setWindowTitle(request.title.isEmpty() ? MC::Kavio() : PlainText::WindowTitle(request.title));
        box.setText(request.message);
        box.setInformativeText(request.explanation);
        // A message names files, quotes a script or a server: its texts are
        // shown as written.
        PlainText::MessageBox(box);
        switch (request.kind) {
        case 0: box.setIcon(QMessageBox::NoIcon); break;
        case 1: box.setIcon(QMessageBox::Information); break;
        case 2: box.setIcon(QMessageBox::Warning); break;
        case 3: box.setIcon(QMessageBox::Critical); break;
        case 4: box.setIcon(QMessageBox::Question); break;
        default: break; // the platform's default
        }
        QPushButton* action = box.addButton(request.action, QMessageBox::AcceptRole);
        QPushButton* cancel = nullptr;
        QPushButton* alternate = nullptr;
        if (!request.cancel.isEmpty()) cancel = box.addButton(request.cancel, QMessageBox::RejectRole);
        if (!request.alternate.isEmpty()) alternate = box.addButton(request.alternate, QMessageBox::DestructiveRole);
        box.setDefaultButton(action);
        if (request.escape == MessageButton::Alternate && alternate)
            box.setEscapeButton(alternate);
        else if (cancel)
            box.setEscapeButton(cancel);
        box.setWindowModality(Qt::ApplicationModal);
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        if (clicked == action) return MessageButton::Action;
        if (alternate && clicked == alternate) return MessageButton::Alternate;
        // The cancel button, or the dialog closed without a button.
        return MessageButton::Cancel;
    }

    InputAnswer AskValue(const InputRequest& request) override {
        RequireWidgets();
        WinAsk* w = WinAsk::Shared();
        w->SetFocus(request.defaultValue, request.prompt, request.unit, request.parent);
        InputAnswer answer{w->result() == QDialog::Accepted, w->EF1()->text()};
        // The next question makes a new window.
        delete w;
        return answer;
    }
};

} // namespace

std::shared_ptr<Prompter> QtPrompter() {
    static const std::shared_ptr<Prompter> prompter = std::make_shared<QtDialogPrompter>();
    return prompter;
}

} // namespace kavio
