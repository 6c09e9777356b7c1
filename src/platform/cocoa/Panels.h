// The save panel and the alert of the developer test windows: a save panel
// is Qt's file dialog asking for a file name, an alert goes through the
// program's message dialogs (ModMessage), so tests answer both with scripts.
// Main thread only.
#pragma once

#include "platform/cocoa/Foundation.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <functional>
#include <optional>

namespace kavio::CocoaLibMod {

class NSSavePanel {
public:
    // The answers of runModal.
    static constexpr int64_t kModalResponseCancel = 0;
    static constexpr int64_t kModalResponseOK = 1;

    static NSSavePanel savePanel() { return NSSavePanel(); }

    QString nameFieldStringValue() const { return name_; }
    void setNameFieldStringValue(const QString& name) { name_ = name; }

    // Asks the user where to save, offering the name field's text:
    // kModalResponseOK when a file was chosen (URL() gives it, the name field
    // its name), kModalResponseCancel when the user cancelled.
    int64_t runModal();
    // The chosen file; nullopt before a confirmed runModal.
    std::optional<NSURL> URL() const { return url_; }

    // Controls shown below the panel's own (the panel does not own them:
    // they are handed back, hidden and without a parent, when it closes).
    void setAccessoryView(QWidget* view) { accessory_ = view; }
    QWidget* accessoryView() const { return accessory_.data(); }

    // What asks the user: takes the suggested name, gives the chosen path or
    // nullopt for Cancel. The default shows the program's own chooser
    // (FileChooser, which lists folders on a worker); SetRunner
    // returns the previous one, an empty function restores the default.
    using Runner = std::function<std::optional<QString>(const QString& suggestedName)>;
    static Runner SetRunner(Runner runner);

private:
    QString name_;
    std::optional<NSURL> url_;
    QPointer<QWidget> accessory_;
};

class NSAlert {
public:
    // The answers of runModal: the default button, the alternate button, the
    // other button, and no answer at all (the dialog could not be shown).
    static constexpr int64_t kAlertDefaultReturn = 1;
    static constexpr int64_t kAlertAlternateReturn = 0;
    static constexpr int64_t kAlertOtherReturn = -1;
    static constexpr int64_t kAlertErrorReturn = -2;

    // An empty default button caption shows MC::OK(); empty alternate and
    // other captions hide those buttons. The informative text is shown as it
    // is (no format directives are read from it).
    NSAlert(const QString& messageText, const QString& defaultButton, const QString& alternateButton,
            const QString& otherButton, const QString& informativeText);

    // Controls shown between the texts and the buttons (not owned: handed
    // back to their old parent when the alert closes). A prompter other than
    // the Qt dialogs (a test's script) is asked the question without them.
    void setAccessoryView(QWidget* view) { accessory_ = view; }
    QWidget* accessoryView() const { return accessory_.data(); }

    // Shows the alert modally and gives the pressed button's answer.
    int64_t runModal();

private:
    int64_t RunWithAccessory(const QString& action);

    QString message_, defaultButton_, alternateButton_, otherButton_, informative_;
    QPointer<QWidget> accessory_;
};

} // namespace kavio::CocoaLibMod
