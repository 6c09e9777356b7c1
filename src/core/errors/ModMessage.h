// ModMessage: the modal dialogs through which the program talks to the user:
// a message or yes/no question, a choice among three buttons, and a one-line
// text input. Every operation blocks its caller until the user answered; from
// a worker thread the dialog is shown on the main thread while the worker
// waits.
//
// Kinds choose the icon: 0 none, 1 note, 2 caution, 3 stop, 4 question; any
// other value leaves the platform's default.
#pragma once

#include "core/errors/Prompter.h"

#include <QtCore/QString>
#include <memory>

class QWidget;

namespace kavio::ModMessage {

// A message with the action button (always shown, the default button) and a
// cancel button (hidden when its caption is empty). True when the action
// button was pressed. A failure is reported through ErrMng::Error
// ("ShowMsg:" + message) and gives false.
bool Msg_ShowMessage(const QString& message, const QString& explanation, const QString& actionCaption,
                     const QString& cancelCaption, int kind);

// A choice among action, cancel and alternate buttons (cancel and alternate
// hidden when their captions are empty). Returns the caption of the pressed
// button, or an empty string after a failure (reported as "ShowMsg_3:" +
// message). Equal captions cannot be told apart: use
// Msg_ShowMessage_3_Button then.
QString Msg_ShowMessage_3(const QString& message, const QString& explanation, const QString& actionCaption,
                          const QString& cancelCaption, const QString& alternateCaption, int kind);

// The same dialog, answering with the pressed button itself; None after a
// failure (reported as "ShowMsg_3:" + message).
MessageButton Msg_ShowMessage_3_Button(const QString& message, const QString& explanation,
                                       const QString& actionCaption, const QString& cancelCaption,
                                       const QString& alternateCaption, int kind);

// The dialog of a whole request (its title and icon included), answering
// with the pressed button; None after a failure (reported as "ShowMsg:" +
// message).
MessageButton Msg_ShowRequest(const MessageRequest& request);

// Asks for one line of text with the default value selected. parent: show as
// a sheet on that window, or application-modally when null. Returns the text
// of the field, or an empty string after Cancel. Failures travel on to the
// caller.
QString Msg_GetUserInputValue(const QString& defaultValue, const QString& prompt, const QString& unit,
                              QWidget* parent);

// The prompter every dialog goes through. Set returns the previous one; null
// restores the Qt dialogs.
std::shared_ptr<Prompter> SetPrompter(std::shared_ptr<Prompter> prompter);
std::shared_ptr<Prompter> CurrentPrompter();

// Installs a prompter for the lifetime of the object (tests).
class ScopedPrompter {
public:
    explicit ScopedPrompter(std::shared_ptr<Prompter> prompter) : old_(SetPrompter(std::move(prompter))) {}
    ~ScopedPrompter() { SetPrompter(old_); }
    ScopedPrompter(const ScopedPrompter&) = delete;
    ScopedPrompter& operator=(const ScopedPrompter&) = delete;

private:
    std::shared_ptr<Prompter> old_;
};

} // namespace kavio::ModMessage
