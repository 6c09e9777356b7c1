// ScriptedPrompter: a prompter with prepared answers, for tests of every
// command that asks the user something. Answers are used in the order they
// were added; every question is recorded. A question without a prepared
// answer gets Cancel (the input dialog: Cancel, empty text) and is counted.
//
//   auto p = std::make_shared<ScriptedPrompter>();
//   ModMessage::ScopedPrompter scope(p);
//   p->AnswerMessage(MessageButton::Action);
//   p->AnswerInputDefault();          // OK with the default value
//   ... run the command ...
//   EXPECT_EQ(p->Messages().size(), 1u);
#pragma once

#include "core/errors/Prompter.h"

#include <QtCore/QStringList>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace kavio {

class ScriptedPrompter : public Prompter {
public:
    using MessageScript = std::function<MessageButton(const MessageRequest&)>;
    using InputScript = std::function<InputAnswer(const InputRequest&)>;

    void AnswerMessage(MessageButton button);
    // The answer is computed when the question comes (it may also throw, as
    // a dialog that cannot be shown).
    void AnswerMessage(MessageScript script);
    // OK with text typed into the field.
    void AnswerInput(const QString& text);
    // OK with the default value left unchanged.
    void AnswerInputDefault();
    // Cancel.
    void AnswerInputCancel();
    void AnswerInput(InputScript script);

    std::vector<MessageRequest> Messages() const;
    // The messages' texts, in the order they were asked.
    QStringList MessageTexts() const;
    std::vector<InputRequest> Inputs() const;
    // Questions that came without a prepared answer.
    int Unanswered() const;
    // Prepared answers not used yet.
    int Pending() const;

    MessageButton ShowMessage(const MessageRequest& request) override;
    InputAnswer AskValue(const InputRequest& request) override;

private:
    mutable std::mutex mutex_;
    std::deque<MessageScript> messageScripts_;
    std::deque<InputScript> inputScripts_;
    std::vector<MessageRequest> messages_;
    std::vector<InputRequest> inputs_;
    int unanswered_ = 0;
};

} // namespace kavio
