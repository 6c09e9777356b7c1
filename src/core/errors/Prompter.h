// Prompter: the small interface behind every modal question of the program.
// ModMessage asks through the installed prompter; the real one shows Qt
// dialogs, tests install a ScriptedPrompter with prepared answers.
// A prompter is always called on the main thread.
#pragma once

#include <QtCore/QString>
#include <memory>

class QWidget;

namespace kavio {

// The button that closed a message dialog. None: no answer (the dialog could
// not be shown, or the program is quitting).
enum class MessageButton { None = 0, Action = 1, Cancel = 2, Alternate = 3 };

// A message dialog with up to three buttons. An empty cancel or alternate
// caption hides that button; the action button always shows.
struct MessageRequest {
    QString message;
    QString explanation;
    QString action;
    QString cancel;
    QString alternate;
    // 0 no icon, 1 note, 2 caution, 3 stop, 4 question; other values keep
    // the platform's default icon.
    int kind = 0;
    // The window's title; empty: the product name.
    QString title;
    // What Escape and the window's close button answer: Cancel (the cancel
    // button when shown) or Alternate (the alternate button when shown).
    MessageButton escape = MessageButton::Cancel;
};

// A one-line text input with a prompt and a unit label.
struct InputRequest {
    QString defaultValue;
    QString prompt;
    QString unit;
    // Shown as a sheet on this window when set, else application-modally.
    QWidget* parent = nullptr;
};

struct InputAnswer {
    bool accepted = false; // OK (true) or Cancel (false)
    QString text;          // the field's text when the dialog closed
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Shows the message modally and returns the pressed button.
    virtual MessageButton ShowMessage(const MessageRequest& request) = 0;
    // Shows the input dialog modally and returns its answer.
    virtual InputAnswer AskValue(const InputRequest& request) = 0;
};

// The prompter that shows Qt dialogs.
std::shared_ptr<Prompter> QtPrompter();

} // namespace kavio
