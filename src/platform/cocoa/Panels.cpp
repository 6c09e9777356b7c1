#include "platform/cocoa/Panels.h"

#include "core/errors/ModMessage.h"
#include "messages/MC.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <mutex>

namespace kavio::CocoaLibMod {

namespace {

std::mutex g_runnerMutex;
NSSavePanel::Runner g_runner;

std::optional<QString> QtSaveDialog(const QString& suggestedName) {
    const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggestedName);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

} // namespace

NSSavePanel::Runner NSSavePanel::SetRunner(Runner runner) {
    std::lock_guard lock(g_runnerMutex);
    Runner old = std::move(g_runner);
    g_runner = std::move(runner);
    return old;
}

int64_t NSSavePanel::runModal() {
    Runner runner;
    {
        std::lock_guard lock(g_runnerMutex);
        runner = g_runner;
    }
    const std::optional<QString> path = runner ? runner(name_) : QtSaveDialog(name_);
    if (!path || path->isEmpty()) return kModalResponseCancel;
    url_ = NSURL::fileURLWithPath(*path);
    const QByteArray bytes = url_->FileSystemPathBytes();
    name_ = QFile::decodeName(bytes.mid(bytes.lastIndexOf('/') + 1));
    return kModalResponseOK;
}

NSAlert::NSAlert(const QString& messageText, const QString& defaultButton, const QString& alternateButton,
                 const QString& otherButton, const QString& informativeText)
    : message_(messageText), defaultButton_(defaultButton), alternateButton_(alternateButton),
      otherButton_(otherButton), informative_(informativeText) {}

int64_t NSAlert::runModal() {
    const QString action = defaultButton_.isEmpty() ? MC::OK() : defaultButton_;
    switch (ModMessage::Msg_ShowMessage_3_Button(message_, informative_, action, alternateButton_, otherButton_, 0)) {
    case MessageButton::Action: return kAlertDefaultReturn;
    case MessageButton::Cancel: return kAlertAlternateReturn;
    case MessageButton::Alternate: return kAlertOtherReturn;
    case MessageButton::None: break;
    }
    return kAlertErrorReturn;
}

} // namespace kavio::CocoaLibMod
