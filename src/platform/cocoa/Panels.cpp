/*
 * Runs a modal save panel and a modal alert and reduces their outcomes to numeric answers. The
 * save panel asks either a replaceable runner, shared by all panels under a mutex, or the
 * program's file chooser, and then updates its URL and name from the answer. The alert normally
 * goes through ModMessage; with an accessory and the Qt prompter it builds its own message box,
 * borrowing the accessory while the box is open.
 */
#include "platform/cocoa/Panels.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"
#include "runtime/FileChooser.h"
#include "runtime/PlainText.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <mutex>

namespace kavio::CocoaLibMod {

namespace {

std::mutex g_runnerMutex;
NSSavePanel::Runner g_runner;

// The program's own chooser (its folders listed on a worker), with the
// caller's controls below its fields.
std::optional<QString> ShowSaveChooser(const QString& suggestedName, QWidget* accessory) {
    FileChooser chooser;
    chooser.mode = FileChooser::Mode::Save;
    chooser.name = suggestedName;
    chooser.accessory = accessory;
    const FolderItem chosen = chooser.Run();
    if (chosen.IsNull()) return std::nullopt;
    return chosen.NativePath();
}

} // namespace

NSSavePanel::Runner NSSavePanel::SetRunner(Runner runner) {
    // The old runner is moved out before the new one goes in, so a caller can restore it later by
    // passing it back.
    std::lock_guard lock(g_runnerMutex);
    Runner old = std::move(g_runner);
    g_runner = std::move(runner);
    return old;
}

int64_t NSSavePanel::runModal() {
    Runner runner;
    {
        // The runner is copied under the lock and called after its release. Calling it while
        // locked would deadlock if it used SetRunner, as std::mutex is not recursive.
        std::lock_guard lock(g_runnerMutex);
        runner = g_runner;
    }
    const std::optional<QString> path = runner ? runner(name_) : ShowSaveChooser(name_, accessory_.data());
    // An empty path counts as Cancel. The URL and name of an earlier confirmed run then stay in
    // place.
    if (!path || path->isEmpty()) return kModalResponseCancel;
    url_ = NSURL::fileURLWithPath(*path);
    const QByteArray bytes = url_->FileSystemPathBytes();
    // Takes what follows the last slash: in "/tmp/a.txt" it is at index 4, so mid(5) gives
    // "a.txt". Without a slash the index is -1 and the whole path is the name.
    name_ = QFile::decodeName(bytes.mid(bytes.lastIndexOf('/') + 1));
    return kModalResponseOK;
}

NSAlert::NSAlert(const QString& messageText, const QString& defaultButton, const QString& alternateButton,
                 const QString& otherButton, const QString& informativeText)
    : message_(messageText), defaultButton_(defaultButton), alternateButton_(alternateButton),
      otherButton_(otherButton), informative_(informativeText) {}

int64_t NSAlert::runModal() {
    const QString action = defaultButton_.isEmpty() ? MC::OK() : defaultButton_;
    if (accessory_ && ModMessage::CurrentPrompter() == QtPrompter()) return RunWithAccessory(action);
    // The dialog's names differ from the alert's: its Cancel button carries the alternate caption
    // and its Alternate button the other caption.
    switch (ModMessage::Msg_ShowMessage_3_Button(message_, informative_, action, alternateButton_, otherButton_, 0)) {
    case MessageButton::Action: return kAlertDefaultReturn;
    case MessageButton::Cancel: return kAlertAlternateReturn;
    case MessageButton::Alternate: return kAlertOtherReturn;
    case MessageButton::None: break;
    }
    return kAlertErrorReturn;
}

int64_t NSAlert::RunWithAccessory(const QString& action) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(MC::Kavio());
    box.setText(message_);
    box.setInformativeText(informative_);
    PlainText::MessageBox(box);
    QAbstractButton* def = box.addButton(action, QMessageBox::AcceptRole);
    QAbstractButton* alt = alternateButton_.isEmpty() ? nullptr : box.addButton(alternateButton_, QMessageBox::RejectRole);
    QAbstractButton* other = otherButton_.isEmpty() ? nullptr : box.addButton(otherButton_, QMessageBox::DestructiveRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(def));
    QWidget* view = accessory_.data();
    QWidget* oldParent = view->parentWidget();
    // The accessory keeps the size of its frame (a plain view has no size
    // of its own for the layout to give it).
    const QSize oldMinimum = view->minimumSize();
    view->setMinimumSize(view->size());
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // Above the row of buttons, the last row of the box's grid.
        const int buttonsRow = grid->rowCount() - 1;
        // Moves the buttons down one row to make room: with 4 rows they go from row 3 to row 4 and
        // the view takes row 3. takeAt hands over the layout item, and addItem gives it back to
        // the grid.
        QLayoutItem* buttons = grid->itemAtPosition(buttonsRow, 0);
        int index = buttons ? grid->indexOf(buttons) : -1;
        QLayoutItem* taken = index >= 0 ? grid->takeAt(index) : nullptr;
        grid->addWidget(view, buttonsRow, 0, 1, grid->columnCount());
        if (taken) grid->addItem(taken, buttonsRow + 1, 0, 1, grid->columnCount());
        view->show();
    }
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // The accessory may have been destroyed while the box was open, so the QPointer is asked
    // again. It must leave the box before the function ends, because the box deletes its children.
    if (accessory_) {
        accessory_->hide();
        accessory_->setParent(oldParent);
        accessory_->setMinimumSize(oldMinimum);
    }
    if (clicked == def) return kAlertDefaultReturn;
    // Without a caption alt and other are null, and so is clicked when no button was pressed; the
    // check keeps two nulls from matching.
    if (clicked && clicked == alt) return kAlertAlternateReturn;
    if (clicked && clicked == other) return kAlertOtherReturn;
    return kAlertErrorReturn;
}

} // namespace kavio::CocoaLibMod
