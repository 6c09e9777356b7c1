#include "core/errors/ScriptedPrompter.h"

namespace kavio {

void ScriptedPrompter::AnswerMessage(MessageButton button) {
    AnswerMessage([button](const MessageRequest&) { return button; });
}

void ScriptedPrompter::AnswerMessage(MessageScript script) {
    std::lock_guard lock(mutex_);
    messageScripts_.push_back(std::move(script));
}

void ScriptedPrompter::AnswerInput(const QString& text) {
    AnswerInput([text](const InputRequest&) { return InputAnswer{true, text}; });
}

void ScriptedPrompter::AnswerInputDefault() {
    AnswerInput([](const InputRequest& r) { return InputAnswer{true, r.defaultValue}; });
}

void ScriptedPrompter::AnswerInputCancel() {
    AnswerInput([](const InputRequest&) { return InputAnswer{false, QString()}; });
}

void ScriptedPrompter::AnswerInput(InputScript script) {
    std::lock_guard lock(mutex_);
    inputScripts_.push_back(std::move(script));
}

std::vector<MessageRequest> ScriptedPrompter::Messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

QStringList ScriptedPrompter::MessageTexts() const {
    std::lock_guard lock(mutex_);
    QStringList texts;
    for (const MessageRequest& request : messages_) texts << request.message;
    return texts;
}

std::vector<InputRequest> ScriptedPrompter::Inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

int ScriptedPrompter::Unanswered() const {
    std::lock_guard lock(mutex_);
    return unanswered_;
}

int ScriptedPrompter::Pending() const {
    std::lock_guard lock(mutex_);
    return int(messageScripts_.size() + inputScripts_.size());
}

MessageButton ScriptedPrompter::ShowMessage(const MessageRequest& request) {
    MessageScript script;
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(request);
        if (messageScripts_.empty()) {
            ++unanswered_;
            return MessageButton::Cancel;
        }
        script = std::move(messageScripts_.front());
        messageScripts_.pop_front();
    }
    return script(request);
}

InputAnswer ScriptedPrompter::AskValue(const InputRequest& request) {
    InputScript script;
    {
        std::lock_guard lock(mutex_);
        inputs_.push_back(request);
        if (inputScripts_.empty()) {
            ++unanswered_;
            return InputAnswer{false, QString()};
        }
        script = std::move(inputScripts_.front());
        inputScripts_.pop_front();
    }
    return script(request);
}

} // namespace kavio
